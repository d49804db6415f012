// The speech level meter on signals whose answers are known.

#include "wave/SpeechLevel.h"

#include "tests/support/PlainKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>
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

// The meter as defined, sample by sample and in the plain order of
// operations: what the block formulation must match.
class ReferenceMeter {
public:
    explicit ReferenceMeter(uint32_t rate)
        : rate_(rate),
          decay_(rate == 0 ? 0.0 : std::exp(-1.0 / (SpeechLevelMeter::EnvelopeSeconds * rate))),
          hangover_(static_cast<uint64_t>(std::llround(SpeechLevelMeter::HangoverSeconds * rate))),
          tenth_(std::max<uint64_t>(1, (rate + 5) / 10))
    {
    }

    void Add(const std::vector<int16_t>& samples)
    {
        for (const int16_t sample : samples) {
            const int32_t magnitude = std::abs(int32_t{sample});
            peak_ = std::max(peak_, magnitude);
            const auto square = static_cast<uint64_t>(magnitude) * static_cast<uint64_t>(magnitude);
            power_ += square;
            e1_ = decay_ * e1_ + (1.0 - decay_) * magnitude;
            e2_ = decay_ * e2_ + (1.0 - decay_) * e1_;
            const int reached = std::min(16, static_cast<int>(std::bit_width(static_cast<uint32_t>(e2_))));
            // Runs begin at thresholds newly reached and end at those left.
            for (int j = reached_; j < reached; ++j) {
                Threshold& t = thresholds[static_cast<size_t>(j)];
                if (t.seen)
                    t.active += std::min(count_ - t.last - 1, hangover_);
                else
                    t.first = count_;
                t.seen = true;
                t.runStart = count_;
            }
            for (int j = reached; j < reached_; ++j) {
                Threshold& t = thresholds[static_cast<size_t>(j)];
                t.active += count_ - t.runStart;
                t.last = count_ - 1;
            }
            reached_ = reached;
            ++count_;
            tenthPower_ += square;
            if (count_ % tenth_ == 0) {
                tenths_.push_back(tenthPower_);
                tenthPower_ = 0;
                if (tenths_.size() >= 5) {
                    uint64_t window = 0;
                    for (size_t k = tenths_.size() - 5; k < tenths_.size(); ++k)
                        window += tenths_[k];
                    quietest_ = std::min(quietest_, window);
                }
            }
        }
    }

    struct Threshold {
        uint64_t active = 0;
        bool seen = false;
        uint64_t first = 0;
        uint64_t runStart = 0;
        uint64_t last = 0;
    };

    // Every threshold's runs as if the signal ended here.
    std::array<Threshold, 16> Ended() const
    {
        std::array<Threshold, 16> ended = thresholds;
        for (int j = 0; j < 16; ++j) {
            Threshold& t = ended[static_cast<size_t>(j)];
            if (j < reached_) {
                t.active += count_ - t.runStart;
                t.last = count_ - 1;
            }
            if (t.seen)
                t.active += std::min(count_ - 1 - t.last, hangover_);
        }
        return ended;
    }

    SpeechLevel Result() const
    {
        SpeechLevel level;
        level.rate = rate_;
        level.samples = count_;
        level.peak = peak_;
        if (peak_ == 0)
            return level;
        auto db = [](double power) { return 10.0 * std::log10(power / (32768.0 * 32768.0)); };
        level.peakDbfs = 20.0 * std::log10(peak_ / 32768.0);
        const auto power = static_cast<double>(power_);
        level.longTermDbov = db(power / static_cast<double>(count_));
        if (tenths_.size() >= 5 && quietest_ > 0)
            level.noiseFloorDbfs = db(static_cast<double>(quietest_) / static_cast<double>(5 * tenth_));
        const std::array<Threshold, 16> ended = Ended();
        auto levelAt = [&](int j) { return db(power / static_cast<double>(ended[static_cast<size_t>(j)].active)); };
        auto excessAt = [&](int j) { return levelAt(j) - 20.0 * std::log10(std::ldexp(1.0, j) / 32768.0); };
        auto active = [&](int j) { return ended[static_cast<size_t>(j)].active != 0; };
        int j = 0;
        while (j < 16 && active(j) && excessAt(j) > SpeechLevelMeter::MarginDb)
            ++j;
        if (j == 0 && !active(0))
            return level;
        int edge = 0;
        if (j == 0) {
            level.activeDbov = levelAt(0);
        } else if (j == 16 || !active(j)) {
            level.activeDbov = levelAt(j - 1);
            edge = j - 1;
        } else {
            const double above = excessAt(j - 1);
            const double below = excessAt(j);
            level.activeDbov =
                levelAt(j - 1) + (above - SpeechLevelMeter::MarginDb) / (above - below) * (levelAt(j) - levelAt(j - 1));
            edge = j - 1;
        }
        level.activity = std::min(1.0, std::pow(10.0, (*level.longTermDbov - *level.activeDbov) / 10.0));
        level.leadSamples = ended[static_cast<size_t>(edge)].first;
        level.tailSamples = count_ - 1 - ended[static_cast<size_t>(edge)].last;
        return level;
    }

    std::array<Threshold, 16> thresholds{};

private:
    uint32_t rate_;
    double decay_;
    uint64_t hangover_;
    uint64_t tenth_;
    double e1_ = 0.0;
    double e2_ = 0.0;
    int reached_ = 0;
    uint64_t count_ = 0;
    uint64_t power_ = 0;
    int32_t peak_ = 0;
    uint64_t tenthPower_ = 0;
    std::vector<uint64_t> tenths_;
    uint64_t quietest_ = UINT64_MAX;
};

// Signals for holding the meter against the reference: speech-like bursts
// over pauses of every kind (digital silence, a steady magnitude that is a
// power of two, where the envelope creeps up to a threshold from below or
// down to it from above and never crosses it, low noise), noise and tones
// at many levels, fades through every threshold, clicks, full scale, and
// lengths that leave a block unfinished.
struct Signal {
    std::string name;
    uint32_t rate;
    std::vector<int16_t> samples;
};

// Noise shaped by a syllable rhythm of `hz`, at `dbov`, `seconds` long, each
// pause after `speech` seconds of a `period` filled by `pause`.
std::vector<int16_t> SpeechLike(uint32_t rate, double seconds, double dbov, unsigned seed, double speech, double period,
                                const std::function<int16_t(size_t)>& pause, double hz = 4.0)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 32768.0 * std::pow(10.0, dbov / 20.0));
    std::vector<int16_t> out(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double syllable = std::max(0.0, std::sin(2.0 * std::numbers::pi * hz * t));
        out[i] = std::fmod(t, period) >= speech
                     ? pause(i)
                     : static_cast<int16_t>(std::clamp(std::lrint(syllable * normal(random)), -32768L, 32767L));
    }
    return out;
}

std::vector<Signal> Signals()
{
    std::vector<Signal> signals;
    auto zero = [](size_t) { return int16_t{0}; };
    auto steady = [](int16_t value) { return [value](size_t) { return value; }; };
    for (const uint32_t rate : {8000U, 16000U, 44100U, 48000U}) {
        const std::string at = " at " + std::to_string(rate) + " Hz";
        signals.push_back({"speech over digital silence" + at, rate, SpeechLike(rate, 6.0, -20.0, 1, 3.8, 5.0, zero)});
        signals.push_back(
            {"speech over a steady -4" + at, rate, SpeechLike(rate, 6.0, -24.0, 2, 1.3, 2.5, steady(-4))});
    }
    // Speech faint enough for the threshold the level is found at to be the
    // pauses' magnitude.
    signals.push_back({"faint speech over a steady -4", 8000, SpeechLike(8000, 8.0, -62.0, 3, 1.0, 2.0, steady(-4))});
    signals.push_back({"faint speech over a steady 1", 16000, SpeechLike(16000, 8.0, -74.0, 15, 1.2, 2.0, steady(1))});
    signals.push_back({"faint speech over a steady 2", 48000, SpeechLike(48000, 6.0, -68.0, 16, 0.7, 1.5, steady(2))});
    // Pauses at the very threshold the level is found from, the envelope
    // coming down to it at the end of a syllable, or up to it after a
    // moment of silence: held within a few units of the last place of that
    // power of two for a second, it must stay on its side as the sample by
    // sample evaluation does (one place past it moves the level by 0.7 dB).
    signals.push_back(
        {"faint speech ending on a steady -4", 44100, SpeechLike(44100, 8.0, -52.0, 3, 0.875, 2.5, steady(-4))});
    signals.push_back(
        {"faint speech ending on a steady 64", 22050, SpeechLike(22050, 8.0, -28.0, 3, 0.875, 2.5, steady(64))});
    signals.push_back(
        {"faint speech, silence, then a steady -4", 32000, SpeechLike(32000, 8.0, -56.0, 3, 1.0, 2.5, [](size_t i) {
             return static_cast<int16_t>(std::fmod(static_cast<double>(i) / 32000.0, 2.5) < 1.3 ? 0 : -4);
         })});
    signals.push_back(
        {"loud speech over a steady -32768", 8000, SpeechLike(8000, 5.0, -8.0, 4, 1.5, 2.5, steady(-32768))});
    signals.push_back({"speech over 2048 and 2047", 8000, SpeechLike(8000, 6.0, -20.0, 5, 1.0, 3.0, [](size_t i) {
                           return static_cast<int16_t>(i % 2 == 0 ? 2048 : -2047);
                       })});
    signals.push_back({"speech over noise of one step", 8000, SpeechLike(8000, 6.0, -26.0, 6, 2.0, 3.0, [](size_t i) {
                           return static_cast<int16_t>(static_cast<int>((i * 2654435761U) >> 30) - 2);
                       })});
    signals.push_back({"fast syllables", 48000, SpeechLike(48000, 4.0, -18.0, 7, 1.7, 2.0, zero, 11.0)});
    {
        // A steady power of two from the start: the envelope creeps up to
        // the threshold and stays just below it.
        Signal creep{"a steady 64 from silence, then 1024", 8000, std::vector<int16_t>(5 * 8000, 64)};
        creep.samples.insert(creep.samples.end(), 5 * 8000, -1024);
        signals.push_back(std::move(creep));
    }
    {
        // Digital silence long enough for the envelope to fade below every
        // number, then speech again.
        Signal fade{"speech, 40 s of digital silence, speech", 8000, SpeechLike(8000, 2.0, -22.0, 8, 2.0, 9.0, zero)};
        fade.samples.resize(fade.samples.size() + 40 * 8000, 0);
        const std::vector<int16_t> again = SpeechLike(8000, 2.0, -30.0, 9, 2.0, 9.0, zero);
        fade.samples.insert(fade.samples.end(), again.begin(), again.end());
        signals.push_back(std::move(fade));
    }
    {
        // A tone fading from full scale to nothing, through every threshold.
        Signal fade{"a tone fading 96 dB", 16000, {}};
        for (size_t i = 0; i < 8 * 16000; ++i) {
            const double t = static_cast<double>(i) / 16000.0;
            fade.samples.push_back(static_cast<int16_t>(
                std::lrint(32767.0 * std::pow(10.0, -12.0 * t / 20.0) * std::sin(2.0 * std::numbers::pi * 310.0 * t))));
        }
        signals.push_back(std::move(fade));
    }
    for (const double dbov : {-75.0, -45.0, -15.0, -3.0}) {
        Signal noise{"white noise at " + std::to_string(dbov) + " dBov", 8000, {}};
        AppendNoise(noise.samples, 3.0, dbov, 10);
        signals.push_back(std::move(noise));
    }
    {
        Signal uniform{"samples uniform over the whole scale", 48000, {}};
        std::mt19937 random(11);
        for (size_t i = 0; i < 48000; ++i)
            uniform.samples.push_back(static_cast<int16_t>(static_cast<int32_t>(random() % 65536) - 32768));
        signals.push_back(std::move(uniform));
    }
    {
        Signal clicks{"clicks in silence", 8000, std::vector<int16_t>(4 * 8000, 0)};
        std::mt19937 random(12);
        for (int k = 0; k < 40; ++k)
            clicks.samples[random() % clicks.samples.size()] = static_cast<int16_t>(random() % 2 == 0 ? 32767 : -30000);
        signals.push_back(std::move(clicks));
    }
    {
        Signal square{"square waves of full scale and of 16384", 8000, {}};
        for (int i = 0; i < 3 * 8000; ++i)
            square.samples.push_back(i / 8 % 2 == 0 ? int16_t{32767} : int16_t{-32768});
        for (int i = 0; i < 3 * 8000; ++i)
            square.samples.push_back(i / 5 % 2 == 0 ? int16_t{16384} : int16_t{-16384});
        signals.push_back(std::move(square));
    }
    for (const size_t length : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{4095}, size_t{4113}}) {
        Signal brief{std::to_string(length) + " loud samples", 8000, {}};
        AppendTone(brief.samples, static_cast<double>(length) / kRate, -6.0, 700.0);
        brief.samples.resize(length, 20000);
        signals.push_back(std::move(brief));
    }
    return signals;
}

void ExpectLevelNear(const std::optional<double>& value, const std::optional<double>& expected, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(value.has_value(), expected.has_value());
    if (value) {
        EXPECT_NEAR(*value, *expected, 1e-9);
    }
}

SpeechLevel MeasureAt(uint32_t rate, const std::vector<int16_t>& samples)
{
    SpeechLevelMeter meter(rate);
    meter.Add(samples.data(), samples.size());
    return meter.Result();
}

// The meter finds the same runs as the sample by sample definition, with
// either kernels: the same counts, and levels within 1e-9 dB.
TEST(SpeechLevel, AgreesWithTheDefinition)
{
    for (const Signal& signal : Signals()) {
        SCOPED_TRACE(signal.name);
        ReferenceMeter reference(signal.rate);
        reference.Add(signal.samples);
        const SpeechLevel expected = reference.Result();
        for (const bool plainKernels : {false, true}) {
            SCOPED_TRACE(plainKernels ? "plain kernels" : "kernels in use");
            std::optional<test::PlainKernelsInUse> plain;
            if (plainKernels)
                plain.emplace();
            const SpeechLevel level = MeasureAt(signal.rate, signal.samples);
            EXPECT_EQ(level.samples, expected.samples);
            EXPECT_EQ(level.peak, expected.peak);
            EXPECT_EQ(level.leadSamples, expected.leadSamples);
            EXPECT_EQ(level.tailSamples, expected.tailSamples);
            ExpectLevelNear(level.peakDbfs, expected.peakDbfs, "peak");
            ExpectLevelNear(level.longTermDbov, expected.longTermDbov, "long-term level");
            ExpectLevelNear(level.activeDbov, expected.activeDbov, "active level");
            ExpectLevelNear(level.activity, expected.activity, "activity");
            ExpectLevelNear(level.noiseFloorDbfs, expected.noiseFloorDbfs, "noise floor");
        }
    }
}

// Whatever the pieces, and whichever kernels: the very same bits.
TEST(SpeechLevel, SameBitsWhateverThePiecesAndKernels)
{
    std::mt19937 random(13);
    for (const Signal& signal : Signals()) {
        SCOPED_TRACE(signal.name);
        const SpeechLevel whole = MeasureAt(signal.rate, signal.samples);
        SpeechLevelMeter meter(signal.rate);
        for (size_t at = 0; at < signal.samples.size();) {
            const size_t piece = std::min<size_t>(signal.samples.size() - at, random() % 5000);
            meter.Add(signal.samples.data() + at, piece);
            at += piece;
        }
        SpeechLevel plain;
        {
            const test::PlainKernelsInUse plainKernels;
            plain = MeasureAt(signal.rate, signal.samples);
        }
        const std::array<std::pair<const char*, SpeechLevel>, 2> others{
            {{"in pieces", meter.Result()}, {"plain kernels", plain}}};
        for (const auto& [how, other] : others) {
            SCOPED_TRACE(how);
            EXPECT_EQ(other.peak, whole.peak);
            EXPECT_EQ(other.longTermDbov, whole.longTermDbov);
            EXPECT_EQ(other.activeDbov, whole.activeDbov);
            EXPECT_EQ(other.activity, whole.activity);
            EXPECT_EQ(other.leadSamples, whole.leadSamples);
            EXPECT_EQ(other.tailSamples, whole.tailSamples);
            EXPECT_EQ(other.noiseFloorDbfs, whole.noiseFloorDbfs);
        }
    }
}

// The vector loop of the block sums gives the plain loop's bits, over
// every magnitude, -32768 included.
TEST(SpeechLevel, BlockSumsOfBothLoopsAreTheSame)
{
    std::vector<int16_t> samples(64 * SpeechLevelMeter::Block);
    std::mt19937 random(17);
    for (int16_t& sample : samples)
        sample = static_cast<int16_t>(static_cast<int32_t>(random() % 65536) - 32768);
    samples[5] = -32768;
    samples[6] = 32767;
    for (const uint32_t rate : {8000U, 22050U, 48000U}) {
        const SpeechLevelMeter meter(rate);
        const size_t blocks = samples.size() / SpeechLevelMeter::Block;
        std::vector<double> plain(2 * blocks);
        std::vector<double> vector(2 * blocks);
        meter.BlockSums(samples.data(), blocks, true, plain.data());
        meter.BlockSums(samples.data(), blocks, false, vector.data());
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(std::bit_cast<uint64_t>(vector[i]), std::bit_cast<uint64_t>(plain[i])) << rate << " Hz, " << i;
    }
}

// The levels in the middle of a signal, as the window's readout asks for
// them while the recording comes in: a result does not disturb what follows.
TEST(SpeechLevel, ResultsOnTheWay)
{
    const std::vector<int16_t> signal = SpeechLike(8000, 6.0, -20.0, 14, 1.3, 2.5, [](size_t) { return int16_t{-4}; });
    SpeechLevelMeter meter(8000);
    ReferenceMeter reference(8000);
    for (size_t at = 0; at < signal.size(); at += 3001) {
        const std::vector<int16_t> piece(signal.begin() + static_cast<std::ptrdiff_t>(at),
                                         signal.begin() +
                                             static_cast<std::ptrdiff_t>(std::min(signal.size(), at + 3001)));
        meter.Add(piece.data(), piece.size());
        reference.Add(piece);
        const SpeechLevel level = meter.Result();
        const SpeechLevel expected = reference.Result();
        EXPECT_EQ(level.leadSamples, expected.leadSamples);
        EXPECT_EQ(level.tailSamples, expected.tailSamples);
        ExpectLevelNear(level.activeDbov, expected.activeDbov, "active level");
    }
}

} // namespace
} // namespace sonaris
