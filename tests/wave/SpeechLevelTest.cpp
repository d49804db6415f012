// The speech level meter on signals whose answers are known.

#include "wave/SpeechLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace sonaris {
namespace {

constexpr uint32_t kRate = 8000;

// The amplitude of a sine at `dbov` (its power against a full-scale square).
double SineAmplitude(double dbov) { return 32768.0 * std::sqrt(2.0) * std::pow(10.0, dbov / 20.0); }

void AppendTone(std::vector<int16_t>& out, double seconds, double dbov, double hz = 1000.0)
{
    const double amplitude = SineAmplitude(dbov);
    const auto count = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < count; ++i)
        out.push_back(static_cast<int16_t>(
            std::lrint(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate))));
}

void AppendSilence(std::vector<int16_t>& out, double seconds)
{
    out.insert(out.end(), static_cast<size_t>(seconds * kRate), 0);
}

// Gaussian noise of the given power, from a fixed seed.
void AppendNoise(std::vector<int16_t>& out, double seconds, double dbov, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 32768.0 * std::pow(10.0, dbov / 20.0));
    for (size_t i = 0; i < static_cast<size_t>(seconds * kRate); ++i)
        out.push_back(static_cast<int16_t>(std::clamp(std::lrint(normal(random)), -32768L, 32767L)));
}

SpeechLevel Measure(const std::vector<int16_t>& samples)
{
    SpeechLevelMeter meter(kRate);
    meter.Add(samples.data(), samples.size());
    return meter.Result();
}

struct Case {
    const char* name;
    std::vector<int16_t> signal;
    double active;
    double activeTolerance;
    double activityLow;
    double activityHigh;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    {
        Case tone{"steady 1 kHz tone at -20 dBov: its power, all active", {}, -20.0, 0.05, 0.99, 1.0};
        AppendTone(tone.signal, 10.0, -20.0);
        cases.push_back(std::move(tone));
    }
    {
        // Every burst stays active for the envelope's decay and the 0.2 s
        // hangover after it: about 0.78 of each second.
        Case bursts{"0.5 s bursts with 0.5 s gaps: the hangover counts", {}, 0.0, 0.0, 0.75, 0.81};
        for (int i = 0; i < 10; ++i) {
            AppendTone(bursts.signal, 0.5, -20.0);
            AppendSilence(bursts.signal, 0.5);
        }
        // The whole signal's power over the active share.
        bursts.active = -20.0 + 10.0 * std::log10(0.5 / 0.78);
        bursts.activeTolerance = 0.2;
        cases.push_back(std::move(bursts));
    }
    {
        Case noise{"white noise at -30 dBov", {}, -30.0, 0.1, 0.99, 1.0};
        AppendNoise(noise.signal, 10.0, -30.0);
        cases.push_back(std::move(noise));
    }
    {
        // The envelope needs some 25 ms to rise to the threshold: that much
        // of a short prompt is not active, and its level comes out higher.
        Case prompt{"a 0.3 s prompt has a level", {}, -19.6, 0.1, 0.89, 0.94};
        AppendTone(prompt.signal, 0.3, -20.0);
        cases.push_back(std::move(prompt));
    }
    {
        Case square{"full-scale square wave: 0 dBov", {}, 0.0, 0.03, 0.99, 1.0};
        for (int i = 0; i < 5 * static_cast<int>(kRate); ++i)
            square.signal.push_back(i / 8 % 2 == 0 ? int16_t{32767} : int16_t{-32768});
        cases.push_back(std::move(square));
    }
    {
        Case quiet{"a tone near the bottom of the scale", {}, -70.0, 0.3, 0.99, 1.0};
        AppendTone(quiet.signal, 5.0, -70.0);
        cases.push_back(std::move(quiet));
    }
    return cases;
}

TEST(SpeechLevel, KnownSignals)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const SpeechLevel level = Measure(c.signal);
        ASSERT_TRUE(level.activeDbov.has_value());
        EXPECT_NEAR(*level.activeDbov, c.active, c.activeTolerance);
        ASSERT_TRUE(level.activity.has_value());
        EXPECT_GE(*level.activity, c.activityLow);
        EXPECT_LE(*level.activity, c.activityHigh);
        // The activity is the share of power the pauses do not dilute.
        EXPECT_NEAR(*level.longTermDbov - *level.activeDbov, 10.0 * std::log10(*level.activity), 1e-9);
    }
}

TEST(SpeechLevel, DigitalSilenceHasNoLevel)
{
    std::vector<int16_t> silence;
    AppendSilence(silence, 3.0);
    const SpeechLevel level = Measure(silence);
    EXPECT_EQ(level.samples, silence.size());
    EXPECT_EQ(level.peak, 0);
    EXPECT_FALSE(level.peakDbfs);
    EXPECT_FALSE(level.longTermDbov);
    EXPECT_FALSE(level.activeDbov);
    EXPECT_FALSE(level.activity);
    EXPECT_FALSE(level.leadSamples);
    EXPECT_FALSE(level.noiseFloorDbfs);
    EXPECT_FALSE(Measure({}).activeDbov);
}

TEST(SpeechLevel, PeaksInDbfs)
{
    const std::vector<std::pair<int16_t, double>> peaks{{-32768, 0.0}, {16384, -6.0206}, {1, -90.309}};
    for (const auto& [sample, dbfs] : peaks) {
        std::vector<int16_t> signal(100, 0);
        signal[50] = sample;
        const SpeechLevel level = Measure(signal);
        EXPECT_EQ(level.peak, std::abs(int32_t{sample}));
        ASSERT_TRUE(level.peakDbfs);
        EXPECT_NEAR(*level.peakDbfs, dbfs, 1e-3);
    }
}

// Speech between silences: the activity detector finds its edges, the noise
// floor is the quietest half second.
TEST(SpeechLevel, SilenceAroundTheSpeechAndNoiseFloor)
{
    std::vector<int16_t> signal;
    AppendNoise(signal, 1.0, -60.0, 1);
    AppendTone(signal, 2.0, -20.0);
    AppendNoise(signal, 1.5, -60.0, 2);
    const SpeechLevel level = Measure(signal);
    ASSERT_TRUE(level.leadSamples && level.tailSamples && level.noiseFloorDbfs);
    // The envelope takes a few hundredths of a second to rise and to fall.
    EXPECT_GE(level.Seconds(*level.leadSamples), 1.0);
    EXPECT_LT(level.Seconds(*level.leadSamples), 1.03);
    EXPECT_GT(level.Seconds(*level.tailSamples), 1.35);
    EXPECT_LE(level.Seconds(*level.tailSamples), 1.5);
    EXPECT_NEAR(*level.noiseFloorDbfs, -60.0, 0.5);
    // Shorter than half a second: no noise floor.
    std::vector<int16_t> brief;
    AppendNoise(brief, 0.45, -60.0);
    EXPECT_FALSE(Measure(brief).noiseFloorDbfs);
}

// The meter gives the same figures whatever the pieces the signal comes in.
TEST(SpeechLevel, PiecesDoNotMatter)
{
    std::vector<int16_t> signal;
    AppendNoise(signal, 0.7, -50.0);
    AppendTone(signal, 1.3, -24.0, 440.0);
    AppendSilence(signal, 0.4);
    AppendTone(signal, 0.9, -18.0, 300.0);
    const SpeechLevel whole = Measure(signal);
    std::mt19937 random(3);
    SpeechLevelMeter meter(kRate);
    for (size_t at = 0; at < signal.size();) {
        const size_t piece = std::min<size_t>(signal.size() - at, random() % 3000);
        meter.Add(signal.data() + at, piece);
        at += piece;
    }
    const SpeechLevel pieces = meter.Result();
    EXPECT_EQ(pieces.activeDbov, whole.activeDbov);
    EXPECT_EQ(pieces.activity, whole.activity);
    EXPECT_EQ(pieces.leadSamples, whole.leadSamples);
    EXPECT_EQ(pieces.tailSamples, whole.tailSamples);
    EXPECT_EQ(pieces.noiseFloorDbfs, whole.noiseFloorDbfs);
}

// A gain moves the active level by as much, as the levels step expects.
TEST(SpeechLevel, GainShiftsTheLevel)
{
    std::vector<int16_t> speechLike;
    for (int i = 0; i < 8; ++i) {
        AppendNoise(speechLike, 0.4, -22.0, static_cast<unsigned>(i));
        AppendSilence(speechLike, 0.3);
    }
    const SpeechLevel level = Measure(speechLike);
    std::vector<int16_t> halved(speechLike.size());
    std::transform(speechLike.begin(), speechLike.end(), halved.begin(),
                   [](int16_t s) { return static_cast<int16_t>(s / 2); });
    const SpeechLevel lower = Measure(halved);
    ASSERT_TRUE(level.activeDbov && lower.activeDbov);
    EXPECT_NEAR(*level.activeDbov - *lower.activeDbov, 6.02, 0.1);
}

} // namespace
} // namespace sonaris
