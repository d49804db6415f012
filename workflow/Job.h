#pragma once

// What one conversion is to do: the choices a user makes in the wizard's five
// steps, with times already turned into byte offsets of the prepared 8 kHz
// 16-bit mono data (16000 bytes per second). The window, the command-line
// converter and the tests give the conversion engines one of these.

#include "ConversionState.h"
#include "LevelRules.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sonaris {

// A section of a prepared source; an unset end is the end of the source,
// limited to the longest section the target (or channel 1) allows.
struct Selection {
    uint32_t begin = 0;
    std::optional<uint32_t> end;
};

// Levels are peaks in dB below full scale, −8 … −28 in steps of 2, as the
// level sliders of step 4 offer them (slider step = dB / 2).
inline constexpr int LoudestLevelDb = 2 * LevelRules::HighestLevel;
inline constexpr int QuietestLevelDb = 2 * LevelRules::LowestLevel;
inline constexpr int DefaultLevelDb = 2 * LevelRules::DefaultLevel;
inline constexpr int DefaultReductionPercent = LevelRules::DefaultReduction;

struct ChannelSettings {
    std::string source;
    Selection selection;
    int levelDb = DefaultLevelDb;
};

struct Job {
    TargetType target = TargetType::Moh;
    ChannelSettings channel1;
    // Set when a second source is mixed in as channel 2.
    std::optional<ChannelSettings> channel2;
    // Delay of channel 2 against channel 1, bytes of prepared data.
    uint32_t delay2 = 0;
    // How far channel 1 is lowered while channel 2 sounds, 0 … 100 in tens.
    int reductionPercent = DefaultReductionPercent;
    // The file to write.
    std::string output;
};

} // namespace sonaris
