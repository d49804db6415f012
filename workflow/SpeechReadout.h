#pragma once

// What the levels step shows beside a channel's level slider: the speech
// level and peak its section will have at the slider's position, in words
// too, and the position that brings the speech nearest the level usual for
// telephone prompts. The section is measured once; each position only
// shifts the figures by the gain the level adjustment would apply there.

#include "wave/Level.h"
#include "wave/SpeechLevel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sonaris {

// Telephone prompts are usually at −26 dBov, give or take 3 dB.
inline constexpr double UsualSpeechLevel = -26.0;
inline constexpr double UsualSpeechRange = 3.0;
// Below this, mobile networks' voice activity detection may take music on
// hold for silence and send comfort noise instead.
inline constexpr double ComfortNoiseLevel = -45.0;
// A telephone line passes little below this.
inline constexpr double LineLowestHz = 300.0;
// From this share of its power below LineLowestHz on, music sounds quieter
// on the line than its meter says.
inline constexpr double MuchBassShare = 0.5;

struct SectionSpeech {
    // As the level adjustment measures the section.
    LevelMeasure level;
    // Of the section as it is.
    SpeechLevel speech;
    // The share of the section's power below LineLowestHz (0 … 1).
    double bassShare = 0.0;
};

// Measures 8 kHz samples.
SectionSpeech MeasureSection(const int16_t* samples, size_t count);
// Measures a section file, an 8 kHz 16-bit mono WAVE; nothing when it cannot
// be read.
std::optional<SectionSpeech> MeasureSectionFile(const std::string& path);

enum class SpeechVerdict { Quiet, Usual, Loud };
SpeechVerdict VerdictFor(double speechDbov);

struct LevelReadout {
    // None when the section has no speech level, or no level is set at
    // this position (a section too quiet to be raised).
    std::optional<double> speechDbov;
    double peakDbfs = 0.0;
};

// The figures at slider position `position` (−14 … −4, the peak at twice
// that in dB).
LevelReadout ReadoutAt(const SectionSpeech& section, int32_t position);

// The slider position whose speech level is nearest UsualSpeechLevel, from
// `lowest` to `highest` (the top of the slider is the peak limit); the
// louder of two equally near. `current` when there is no speech level.
int32_t PositionForUsualLevel(const SectionSpeech& section, int32_t lowest, int32_t highest, int32_t current);

// Channel 1's speech level while channel 2 sounds, lowered by
// `reductionPercent` as the mixing lowers it; none when it is silenced.
std::optional<double> LoweredLevel(double speechDbov, int reductionPercent);

// Where the speech of a prepared recording begins and ends, in the whole
// seconds of the trimming sliders, rounded outwards so that no syllable is
// cut: from the second the first speech falls in to the end of the second
// the last speech falls in, at most `lastSecond`.
struct SpeechSpan {
    uint32_t beginSeconds = 0;
    uint32_t endSeconds = 0;
};
std::optional<SpeechSpan> SpeechSpanOf(const SpeechLevel& level, uint32_t lastSecond);

} // namespace sonaris
