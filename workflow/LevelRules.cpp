/*
 * Bounds the level, reduction and delay choices; JudgeDelay builds on LongestDelayFor.
 */
#include "LevelRules.h"

#include "ConversionState.h"

#include <algorithm>

namespace sonaris::LevelRules {

int32_t ClampLevel(int32_t position) { return std::clamp(position, LowestLevel, HighestLevel); }

int32_t ReductionOf(int entry) { return entry >= 0 && entry < ReductionEntries ? 10 * entry : 100; }

int32_t LongestDelayFor(uint32_t length1, uint32_t length2)
{
    // Lengths drop to whole seconds before the signed subtraction: 47999 and 16000 bytes give 2 −
    // 1 = 1.
    return static_cast<int32_t>(length1 / BytesPerSecond) - static_cast<int32_t>(length2 / BytesPerSecond);
}

DelayVerdict JudgeDelay(int64_t seconds, uint32_t length1, uint32_t length2)
{
    if (seconds < 0 || seconds > LongestDelaySeconds)
        return DelayVerdict::OutsideField;
    // A negative limit makes even a delay of 0 TooLong.
    return seconds > LongestDelayFor(length1, length2) ? DelayVerdict::TooLong : DelayVerdict::Taken;
}

} // namespace sonaris::LevelRules
