#pragma once

// Which preparation phases run for a recording and a target, computed once:
// the wizard's chain of files runs one phase per tick by it, and the
// preparation in memory builds its streams from it.

#include "ConversionState.h"

#include <array>
#include <cstdint>

namespace sonaris {

// The phases in the order they run; the number is the phase of the step 3
// page (its status text is Status::FirstPhase + the number).
enum class Phase : int {
    ExtractChunks = 0,
    Mono = 1,
    AdjustLevel = 2,
    PreFilter = 3,
    EvenRate = 4,
    To8kHz = 5,
    PostFilter = 6,
    ExtraFilter = 7,
    Normalise = 8,
};
inline constexpr int PhaseCount = 9;

struct PhasePlan {
    std::array<bool, PhaseCount> runs{};

    bool Runs(Phase phase) const { return runs[static_cast<size_t>(phase)]; }
};

// The phases that prepare a 16-bit PCM recording of `channels` channels at
// `rate` samples per second, with chunks other than its format and data
// chunks or without, for `target`: the chunks extracted where there are any,
// stereo mixed to mono, the level adjusted and the pre-filter applied always,
// 22050 and 44100 Hz made 24000 and 48000 Hz, every rate but 8000 Hz
// converted to it and post-filtered, the extra filter where the target has
// it, and the prepared signal normalised.
PhasePlan PlanPhases(uint16_t channels, uint32_t rate, bool extraChunks, TargetType target);

} // namespace sonaris
