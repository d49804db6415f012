// The levels step's readout: figures shifted by the gain of each slider
// position match the section as the level adjustment leaves it.

#include "workflow/SpeechReadout.h"

#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace sonaris {
namespace {

// Something like speech at 8 kHz: smoothed noise in syllables and pauses.
std::vector<int16_t> SpeechLike(double seconds, double deviation)
{
    std::mt19937 random(5);
    std::normal_distribution<double> normal(0.0, deviation);
    std::vector<int16_t> samples;
    double smooth = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(seconds * 8000); ++i) {
        smooth = 0.5 * smooth + 0.5 * normal(random);
        const double envelope = std::max(0.0, std::sin(2.0 * std::numbers::pi * 3.0 * i / 8000.0));
        samples.push_back(static_cast<int16_t>(std::clamp(std::lrint(smooth * envelope), -32768L, 32767L)));
    }
    return samples;
}

std::vector<int16_t> Sine(double hz, double seconds, double amplitude)
{
    std::vector<int16_t> samples;
    for (size_t i = 0; i < static_cast<size_t>(seconds * 8000); ++i)
        samples.push_back(
            static_cast<int16_t>(std::lrint(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / 8000.0))));
    return samples;
}

// The section after the level adjustment of `position`, measured anew.
SpeechLevel AfterLevel(const std::vector<int16_t>& samples, const SectionSpeech& section, int32_t position)
{
    const auto setting = LevelFor(section.level, -2 * position);
    std::vector<int16_t> levelled(samples.size());
    ApplyLevel(samples.data(), samples.size(), setting->dc, setting->gain, levelled.data());
    SpeechLevelMeter meter(8000);
    meter.Add(levelled.data(), levelled.size());
    return meter.Result();
}

TEST(SpeechReadout, EveryPositionAsTheLevelAdjustmentLeavesIt)
{
    for (const double deviation : {9000.0, 800.0}) {
        const std::vector<int16_t> samples = SpeechLike(6.0, deviation);
        const SectionSpeech section = MeasureSection(samples.data(), samples.size());
        for (int32_t position = -14; position <= -4; ++position) {
            SCOPED_TRACE(position);
            const LevelReadout readout = ReadoutAt(section, position);
            const SpeechLevel actual = AfterLevel(samples, section, position);
            ASSERT_TRUE(readout.speechDbov && actual.activeDbov);
            EXPECT_NEAR(*readout.speechDbov, *actual.activeDbov, 0.1);
            EXPECT_NEAR(readout.peakDbfs, *actual.peakDbfs, 0.1);
            // Under the table's peak by what whole 256ths of gain miss.
            EXPECT_LE(readout.peakDbfs, 2.0 * position + 0.001);
            EXPECT_GT(readout.peakDbfs, 2.0 * position - 0.2);
        }
    }
}

// The button's step: the nearest to −26 dBov of the steps the slider has,
// as a search over the section adjusted at each step finds it.
TEST(SpeechReadout, StepNearestTheUsualLevel)
{
    for (const double deviation : {12000.0, 6000.0, 3000.0, 1500.0}) {
        SCOPED_TRACE(deviation);
        const std::vector<int16_t> samples = SpeechLike(4.0, deviation);
        const SectionSpeech section = MeasureSection(samples.data(), samples.size());
        int32_t nearest = 0;
        double distance = 1e9;
        for (int32_t position = -14; position <= -4; ++position) {
            const double d = std::abs(*AfterLevel(samples, section, position).activeDbov - UsualSpeechLevel);
            if (d <= distance + 0.02) {
                nearest = position;
                distance = std::min(d, distance);
            }
        }
        const int32_t chosen = PositionForUsualLevel(section, -14, -4, -7);
        EXPECT_GE(chosen, -14);
        EXPECT_LE(chosen, -4);
        EXPECT_NEAR(*ReadoutAt(section, chosen).speechDbov, *AfterLevel(samples, section, nearest).activeDbov, 0.1);
    }
    // Silence keeps the position it has.
    const std::vector<int16_t> silence(8000, 0);
    EXPECT_EQ(PositionForUsualLevel(MeasureSection(silence.data(), silence.size()), -14, -4, -9), -9);
}

TEST(SpeechReadout, VerdictFromTheUsualBand)
{
    const std::pair<double, SpeechVerdict> cases[] = {
        {-40.0, SpeechVerdict::Quiet}, {-29.01, SpeechVerdict::Quiet}, {-29.0, SpeechVerdict::Usual},
        {-26.0, SpeechVerdict::Usual}, {-23.0, SpeechVerdict::Usual},  {-22.99, SpeechVerdict::Loud},
    };
    for (const auto& [level, verdict] : cases)
        EXPECT_EQ(VerdictFor(level), verdict) << level;
}

// The mixing multiplies channel 1 by (100 − reduction) / 200 while channel
// 2 sounds.
TEST(SpeechReadout, LoweredUnderChannel2)
{
    EXPECT_NEAR(*LoweredLevel(-20.0, 0), -26.02, 0.01);
    EXPECT_NEAR(*LoweredLevel(-20.0, 50), -32.04, 0.01);
    EXPECT_NEAR(*LoweredLevel(-20.0, 90), -46.02, 0.01);
    EXPECT_FALSE(LoweredLevel(-20.0, 100));
}

TEST(SpeechReadout, ShareOfBass)
{
    const std::vector<int16_t> bass = Sine(100.0, 2.0, 10000.0);
    const std::vector<int16_t> voice = Sine(1000.0, 2.0, 10000.0);
    EXPECT_GT(MeasureSection(bass.data(), bass.size()).bassShare, 0.9);
    EXPECT_LT(MeasureSection(voice.data(), voice.size()).bassShare, 0.05);
}

// The trimming suggestion: the seconds around the speech, rounded outwards.
TEST(SpeechReadout, SpanOfTheSpeechInWholeSeconds)
{
    std::vector<int16_t> samples(static_cast<size_t>(2.4 * 8000), 0);
    const std::vector<int16_t> speech = SpeechLike(3.0, 6000.0);
    samples.insert(samples.end(), speech.begin(), speech.end());
    samples.insert(samples.end(), static_cast<size_t>(1.3 * 8000), 0);
    const SectionSpeech section = MeasureSection(samples.data(), samples.size());
    // The syllables of SpeechLike start at its first sample; the speech
    // ends within 5.4 … 5.7 s, with the envelope's fall.
    const auto span = SpeechSpanOf(section.speech, 6);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->beginSeconds, 2u);
    EXPECT_EQ(span->endSeconds, 6u);
    EXPECT_EQ(SpeechSpanOf(section.speech, 5)->endSeconds, 5u);
    const std::vector<int16_t> silence(16000, 0);
    EXPECT_FALSE(SpeechSpanOf(MeasureSection(silence.data(), silence.size()).speech, 2));
}

TEST(SpeechReadout, SectionFileAsTheSamples)
{
    const std::vector<int16_t> samples = SpeechLike(3.0, 4000.0);
    test::TempDir dir;
    const std::string path = dir / "section.wav";
    test::WaveBuilder().Pcm(1, 8000).Data(samples).WriteTo(path);
    const auto fromFile = MeasureSectionFile(path);
    ASSERT_TRUE(fromFile);
    const SectionSpeech fromSamples = MeasureSection(samples.data(), samples.size());
    EXPECT_EQ(fromFile->speech.activeDbov, fromSamples.speech.activeDbov);
    EXPECT_EQ(fromFile->level.Peak(), fromSamples.level.Peak());
    EXPECT_EQ(fromFile->level.Offset(), fromSamples.level.Offset());
    EXPECT_FALSE(MeasureSectionFile(dir / "missing.wav"));
}

} // namespace
} // namespace sonaris
