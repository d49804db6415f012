#pragma once

// Times on the command line and in messages. The prepared audio has 8000
// samples of 2 bytes per second, so a time is a byte offset into it:
// 2 × round(seconds × 8000), exact for any number of decimals.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonaris::convert {

inline constexpr uint32_t SamplesPerSecond = 8000;
inline constexpr uint32_t BytesPerSample = 2;

// The longest time there is: the last even byte count of 32 bits,
// 268435.455875 s.
inline constexpr uint32_t LongestTimeBytes = 0xFFFFFFFE;

struct TimeReading {
    std::optional<uint32_t> bytes;
    // A time in form, but longer than LongestTimeBytes.
    bool tooLarge = false;
};

// "12", "12.5", "0.000125", "1:30" (minutes), "1:02:03.5" (hours) to a byte
// offset; a half sample rounds up. Nothing for text that is not such a time,
// nor for a time beyond the range of a 32-bit byte count, which is told
// apart.
TimeReading ReadTime(std::string_view text);
inline std::optional<uint32_t> ParseTime(std::string_view text) { return ReadTime(text).bytes; }

// A byte offset as seconds for people: "85 s", "3.006 s", "0.000125 s".
std::string FormatTime(uint64_t bytes);

} // namespace sonaris::convert
