#pragma once

// The rules of the levels step, in one place for the page of step 4, the
// preview player and the conversion engines: the level sliders' range, the
// reduction list, the delay field's limits and its rule, and the settings a
// pass of the trimming step starts the levels step with.

#include <cstdint>

namespace sonaris {

namespace LevelRules {

// Slider positions of a channel's level, in 2 dB steps below full scale:
// −14 is −28 dB, −4 is −8 dB.
inline constexpr int32_t LowestLevel = -14;
inline constexpr int32_t HighestLevel = -4;
inline constexpr int32_t DefaultLevel = -7;

// Entries of the reduction list: entry n lowers channel 1 by 10 n %.
inline constexpr int ReductionEntries = 11;
inline constexpr int32_t DefaultReduction = 100;

// The delay field holds whole seconds, 0 … LongestDelaySeconds.
inline constexpr int32_t LongestDelaySeconds = 1200;

// A level slider's position, kept to its range.
int32_t ClampLevel(int32_t position);

// The percentage of reduction entry `entry`; an entry outside the list is
// 100 %.
int32_t ReductionOf(int entry);

// The longest delay the delay field takes for sections of `length1` and
// `length2` bytes: the difference of their whole seconds (negative when
// channel 2's section is the longer one).
int32_t LongestDelayFor(uint32_t length1, uint32_t length2);

enum class DelayVerdict {
    Taken,
    // Outside 0 … LongestDelaySeconds: the field does not hold it.
    OutsideField,
    // More than LongestDelayFor: channel 2 would get no room.
    TooLong,
};

// Whether the delay field takes `seconds` between sections of `length1` and
// `length2` bytes.
DelayVerdict JudgeDelay(int64_t seconds, uint32_t length1, uint32_t length2);

} // namespace LevelRules

} // namespace sonaris
