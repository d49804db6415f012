#pragma once

// A recording brought to a speech level instead of a peak: one gain, from
// its active speech level (P.56), on top of the setting that brings its peak
// to the chosen peak level. The peak level stays the ceiling: a recording
// that would need more is held there, and says how far short it stayed.

#include "wave/Level.h"

#include <optional>

namespace sonaris {

// Speech levels a recording can be brought to, in dBov.
inline constexpr double QuietestSpeechLevel = -50.0;
inline constexpr double LoudestSpeechLevel = -10.0;

struct SpeechGain {
    // The level adjustment to apply in place of the peak's.
    LevelSetting setting;
    // The active speech level the section gets, and how far it stays under
    // the target (0 when it reaches it).
    double levelDbov = 0.0;
    double shortDb = 0.0;
};

// The active speech level of a section after `setting` (gain × 256), from
// the level measured before it.
double LevelAfter(const LevelSetting& setting, double activeDbov);

// `atPeak` brings the section's peak to the chosen peak level; the section
// measured `activeDbov` before it. The gain is lowered until the speech
// stands at `targetDbov`, never raised above `atPeak`.
SpeechGain GainForSpeechLevel(const LevelSetting& atPeak, double activeDbov, double targetDbov);

} // namespace sonaris
