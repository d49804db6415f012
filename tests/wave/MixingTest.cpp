// Mixing: a second signal laid over the first from a delay on, with the first
// signal faded down before and up again after; headers and clamping. The
// messages it shares with every writing operation are in DestinationTest.cpp.

#include "tests/support/WaveAssertions.h"
#include "tests/support/WaveBuilder.h"
#include "tests/support/WaveBytes.h"
#include "wave/WaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// Length of a full fade in bytes: 8000 samples, one second of 8 kHz mono 16-bit sound.
constexpr uint32_t kFadeBytes = 16000;

// Truncates toward zero and clamps to the 16-bit range.
int16_t ToSample(double v)
{
    // The range checks come before the cast because converting an out-of-range double to int16_t
    // is undefined. A value between the limits loses its fraction: 32766.8 gives 32766.
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    return static_cast<int16_t>(std::trunc(v));
}

// The whole mix in one pass over the first signal, deciding the segment of
// each sample from its byte offset.
std::vector<int16_t> MixInOnePiece(const std::vector<int16_t>& s1, const std::vector<int16_t>& s2, uint32_t reduction,
                                   uint32_t delay)
{
    // Lengths and segment borders are in bytes, like the delay, so sample j lies at byte 2 * j.
    const auto D = static_cast<uint32_t>(2 * s1.size());
    const auto L = static_cast<uint32_t>(2 * s2.size());
    // The weight the first signal keeps under the overlay: 0.5 at reduction 0, 0.3 at 40 and 0 at
    // 100. g is the part the fades take away and give back.
    const double a = (100.0 - reduction) * 0.005;
    const double g = 1.0 - a;
    // A delay longer than one fade leaves the samples before the fade untouched: 32000 gives 16000
    // bytes copied and 16000 faded. A delay of 8000 gives no copied part and a fade of 8000.
    const uint32_t pre = delay > kFadeBytes ? delay - kFadeBytes : 0;
    const uint32_t fadeIn = delay > kFadeBytes ? kFadeBytes : delay;
    const uint32_t rest = D - L - delay; // wraps around when delay + L reaches D
    // A wrapped rest is huge and yields a full fade-out, which does no harm: with D 60000, L 40000
    // and delay 40000 the fade-out would start at byte 80000, past the last sample.
    const uint32_t fadeOut = rest > kFadeBytes ? kFadeBytes : rest;
    // The borders are 64 bits wide so that adding the overlay length and the fade-out to a late
    // start cannot wrap. pre + fadeIn is the delay again, so the overlay starts exactly there.
    const uint64_t fadeInStart = pre;
    const uint64_t overlayStart = fadeInStart + fadeIn;
    const uint64_t fadeOutStart = overlayStart + L;
    const uint64_t postStart = fadeOutStart + fadeOut;
    // Fade lengths in samples. Either can be 0, but then its segment is empty and the division by
    // it is not reached.
    const double nIn = fadeIn / 2;
    const double nOut = fadeOut / 2;

    std::vector<int16_t> out(s1.size());
    for (size_t j = 0; j < s1.size(); ++j) {
        const uint64_t at = 2 * j;
        const int16_t s = s1[j];
        if (at < fadeInStart) {
            out[j] = s;
        } else if (at < overlayStart) {
            const double k = static_cast<double>((at - fadeInStart) / 2);
            // The factor is exactly 1 at k = 0 and stops one step short of a at the last sample;
            // the overlay segment then continues with a itself. Keep the bracketing: another order
            // of operations can round differently, and truncation may turn that into a difference
            // of one.
            out[j] = ToSample(s * (1.0 - (g * k) / nIn));
        } else if (at < fadeOutStart) {
            const int16_t s2Sample = s2[(at - overlayStart) / 2];
            // The two weights add up to 1.1, not 1, so two loud signals can leave the 16-bit range
            // and need the clamp in ToSample.
            out[j] = ToSample(a * s + (1.1 - a) * s2Sample);
        } else if (at < postStart) {
            const double k = static_cast<double>((at - fadeOutStart) / 2);
            // The part still missing is truncated first and then subtracted, which is not the same
            // as truncating the faded sample. With s = 3, g = 1 and k at half the fade, t is 1 and
            // the output 2, whereas 3 * 0.5 truncated would give 1.
            const double t = std::trunc((s * (1.0 - k / nOut)) * g);
            out[j] = ToSample(s - t);
        } else {
            out[j] = s;
        }
    }
    return out;
}

// Mixing `overlay` with fixed settings into a first signal that is opened
// and analysed, as the mixing job does.
OperationUnderTest MixingCall(const Bytes& overlay, uint32_t reduction, uint32_t delay)
{
    // The lambda captures the overlay by value, so the pointer it passes on refers to its own copy
    // and stays valid after the argument is gone. The length goes in as bytes, not samples.
    return {"Mixing", 0, [overlay, reduction, delay](WaveFile& w, const std::string& d) {
                return w.Mixing(d, overlay.data(), static_cast<uint32_t>(overlay.size()), reduction, delay);
            }};
}

// Mixes plain 8 kHz signals and returns the output samples.
std::vector<int16_t> Mix(const std::vector<int16_t>& s1, const std::vector<int16_t>& s2, uint32_t reduction,
                         uint32_t delay)
{
    const Bytes first = PcmFile(1, 8000, s1);
    // The checks below use EXPECT because ASSERT cannot be used in a function that returns a
    // value. Mixing changes samples only, so the length and the 44 header bytes must equal those
    // of the source.
    const Bytes out = RunOperation(MixingCall(SampleBytes(s2), reduction, delay), first);
    EXPECT_EQ(out.size(), first.size());
    EXPECT_EQ(Head(out, 44), Head(first, 44));
    return SamplesOf(out, 44);
}

} // namespace

// ---- Segments and values -----------------------------------------------------

TEST(Mixing, WorkedCaseFadesAndOverlaysInTheirSegments)
{
    // R = 100, Dl = 32000, L = 48000, D = 160000 (all in bytes).
    const std::vector<int16_t> s1 = Noise(80000, 11, 20000);
    const std::vector<int16_t> s2 = Noise(24000, 12, 20000);
    // The rest after the overlay is 160000 - 48000 - 32000 = 80000 bytes, more than one fade, so
    // all five segments occur. The checks below test each one without relying on the reference
    // alone.
    const std::vector<int16_t> out = Mix(s1, s2, 100, 32000);
    ASSERT_EQ(out.size(), 80000u);
    EXPECT_TRUE(SameValues(out, MixInOnePiece(s1, s2, 100, 32000)));

    // Bytes 0 to 15999 unchanged, 96000 onwards unchanged.
    EXPECT_TRUE(SameValues(Slice(out, 0, 8000), Slice(s1, 0, 8000)));
    EXPECT_TRUE(SameValues(Slice(out, 48000, 80000), Slice(s1, 48000, 80000)));
    // Bytes 16000 to 31999: the factor falls from 1 towards 0.
    EXPECT_EQ(out[8000], s1[8000]);
    for (size_t j = 8000; j < 16000; ++j)
        ASSERT_LE(std::abs(out[j]), std::abs(s1[j])) << j;
    // At the last fade-in sample k is 7999 of 8000, which leaves 1/8000 of the signal. The bound
    // allows twice that plus one.
    EXPECT_LE(std::abs(out[15999]), std::abs(s1[15999]) / 4000 + 1);
    // Bytes 32000 to 79999: 1.1 times the second signal, truncated.
    std::vector<int16_t> overlay;
    // With reduction 100 the first signal has weight 0 here. 1.1 * 20000 is 22000, so the plain
    // cast needs no clamp.
    for (int16_t s : s2)
        overlay.push_back(static_cast<int16_t>(1.1 * s));
    EXPECT_TRUE(SameValues(Slice(out, 16000, 40000), overlay));
    // Bytes 80000 to 95999: the factor climbs from 0 back towards 1.
    EXPECT_EQ(out[40000], 0);
    // One step before the end of the fade-out only 1/8000 of the sample is still taken away.
    EXPECT_LE(std::abs(out[47999] - s1[47999]), std::abs(s1[47999]) / 4000 + 1);
}

TEST(Mixing, NoReductionKeepsHalfTheFirstSignalUnderTheOverlay)
{
    const std::vector<int16_t> s1 = Noise(30000, 13, 20000);
    const std::vector<int16_t> s2 = Noise(10000, 14, 20000);
    const std::vector<int16_t> out = Mix(s1, s2, 0, 20000);
    EXPECT_TRUE(SameValues(out, MixInOnePiece(s1, s2, 0, 20000)));
    // The overlay starts at sample 10000, byte 20000. Here a is 0.5, so the weights are 0.5 and
    // 0.6. Truncation moves a result by less than one, hence the tolerance of 1.0.
    for (size_t i = 0; i < s2.size(); ++i) {
        const double plain = 0.5 * s1[10000 + i] + 0.6 * s2[i];
        ASSERT_LE(std::abs(out[10000 + i] - plain), 1.0) << i;
    }
}

TEST(Mixing, ZeroDelayStartsTheOverlayAtTheFirstSample)
{
    const std::vector<int16_t> s1 = Noise(30000, 15, 20000);
    const std::vector<int16_t> s2 = Noise(10000, 16, 20000);
    const std::vector<int16_t> out = Mix(s1, s2, 40, 0);
    EXPECT_TRUE(SameValues(out, MixInOnePiece(s1, s2, 40, 0)));
    const double a = (100.0 - 40) * 0.005;
    EXPECT_EQ(out[0], static_cast<int16_t>(a * s1[0] + (1.1 - a) * s2[0]));
    // Sample 9999 is the last one under the overlay; the fade-out begins with the next.
    EXPECT_EQ(out[9999], static_cast<int16_t>(a * s1[9999] + (1.1 - a) * s2[9999]));
}

TEST(Mixing, ShortDelayFadesFromTheFirstSampleWithoutPreSegment)
{
    // Dl = 8000: the fade-in covers bytes 0 to 7999, that is 4000 samples.
    const std::vector<int16_t> s1 = Noise(30000, 17, 20000);
    const std::vector<int16_t> s2 = Noise(10000, 18, 20000);
    const std::vector<int16_t> out = Mix(s1, s2, 100, 8000);
    EXPECT_TRUE(SameValues(out, MixInOnePiece(s1, s2, 100, 8000)));
    EXPECT_EQ(out[0], s1[0]);
    // The whole fall from 1 to 0 is squeezed into 4000 samples rather than cut off halfway: k =
    // 2000 already gives half the signal.
    for (size_t k = 0; k < 4000; ++k)
        ASSERT_EQ(out[k], static_cast<int16_t>(s1[k] * (1.0 - (1.0 * static_cast<double>(k)) / 4000.0))) << k;
    EXPECT_EQ(out[4000], static_cast<int16_t>(1.1 * s2[0]));
}

TEST(Mixing, ShortRestFadesOutUpToTheEndWithoutPostSegment)
{
    // D - L - Dl = 10000: a fade-out of 5000 samples that ends with the data.
    const std::vector<int16_t> s1 = Noise(30000, 19, 20000);
    const std::vector<int16_t> s2 = Noise(10000, 20, 20000);
    const std::vector<int16_t> out = Mix(s1, s2, 100, 30000);
    EXPECT_TRUE(SameValues(out, MixInOnePiece(s1, s2, 100, 30000)));
    EXPECT_EQ(out[25000], 0);
    // The last sample of the fade-out, with 1/5000 still taken away: for s = 12000 that is 2.4,
    // truncated to 2, and the output is 11998.
    const double k = 4999;
    const int16_t s = s1[29999];
    EXPECT_EQ(out[29999], static_cast<int16_t>(s - static_cast<int16_t>((s * (1.0 - k / 5000.0)) * 1.0)));
}

TEST(Mixing, OverlayReachingTheEndIsCutWithoutFadeOut)
{
    const struct {
        const char* name;
        uint32_t delay;
        size_t overlaySamples;
    } cases[] = {{"overlay ends with the first signal", 40000, 10000},
                 {"overlay runs past the end", 40000, 20000},
                 {"overlay starts at the last sample", 59998, 3000}};
    // The first signal is 60000 bytes long. The overlays end at bytes 60000, 80000 and 65998, so
    // the second and third make the rest wrap around in the reference.
    const std::vector<int16_t> s1 = Noise(30000, 21, 20000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> s2 = Noise(c.overlaySamples, 22, 20000);
        const std::vector<int16_t> out = Mix(s1, s2, 100, c.delay);
        ASSERT_EQ(out.size(), s1.size());
        EXPECT_TRUE(SameValues(out, MixInOnePiece(s1, s2, 100, c.delay)));
        const size_t start = c.delay / 2;
        // The loop runs to the end of the first signal, so no fade-out may follow. The index into
        // s2 stays in range: 10000 samples are used in the first two cases and one in the third.
        for (size_t j = start; j < s1.size(); ++j)
            ASSERT_EQ(out[j], static_cast<int16_t>(1.1 * s2[j - start])) << j;
    }
}

TEST(Mixing, MatchesOnePieceRoutineWhateverTheBlockBorders)
{
    // Segments of up to tens of thousands of bytes, so that most of them
    // start and end inside a 15360-byte block and cross several borders.
    const struct {
        const char* name;
        size_t firstSamples;
        size_t overlaySamples;
        uint32_t reduction;
        // In bytes. 16002 leaves a single unfaded sample ahead of the fade-in. With D 60000 and L
        // 10000, delay 34000 leaves a rest of 16000 and 33998 one of 16002, a single sample after
        // the fade-out.
        uint32_t delay;
    } cases[] = {
        {"worked case", 80000, 24000, 100, 32000},
        {"long pre and post", 90000, 12000, 50, 50000},
        {"reduction 30", 40000, 9000, 30, 21000},
        {"reduction 0", 40000, 9000, 0, 21000},
        {"delay of exactly one fade", 30000, 5000, 100, 16000},
        {"delay one sample beyond a fade", 30000, 5000, 100, 16002},
        {"rest of exactly one fade", 30000, 5000, 70, 34000},
        {"rest one sample beyond a fade", 30000, 5000, 70, 33998},
        {"overlay longer than a block", 40000, 30000, 90, 2000},
        {"one-sample overlay", 20000, 1, 60, 17000},
    };
    // Raised before each use, so no two signals in the table share a seed.
    uint32_t seed = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> s1 = Noise(c.firstSamples, ++seed, 20000);
        const std::vector<int16_t> s2 = Noise(c.overlaySamples, ++seed, 20000);
        EXPECT_TRUE(SameValues(Mix(s1, s2, c.reduction, c.delay), MixInOnePiece(s1, s2, c.reduction, c.delay)));
    }
}

TEST(Mixing, ClampsLoudSumsInsteadOfWrapping)
{
    const struct {
        uint32_t reduction;
        int16_t first;
        int16_t second;
        // The truncated or clamped sum. At reduction 0, two samples of 32000 give 16000 + 19200 =
        // 35200, which would wrap to -30336. At reduction 100, 29788 gives 32766.8 and stays just
        // inside the range.
        int16_t expected;
    } cases[] = {
        {0, 32000, 32000, 32767}, {0, 30000, 30000, 32767},  {0, -32768, -32768, -32768},
        {0, 20000, 20000, 22000}, {100, 1234, 31000, 32767}, {100, -1234, -30000, -32768},
        {100, 0, 29788, 32766},   {100, 0, -32768, -32768},  {50, 32767, 32767, 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "R " << c.reduction << ", s1 " << c.first << ", s2 " << c.second);
        const std::vector<int16_t> s1(200, c.first);
        // Half as long as the first signal and without delay, so samples 0 to 99 lie under the
        // overlay and the other 100 are all fade-out, which the reference checks.
        const std::vector<int16_t> s2(100, c.second);
        const std::vector<int16_t> out = Mix(s1, s2, c.reduction, 0);
        EXPECT_TRUE(SameValues(Slice(out, 0, 100), std::vector<int16_t>(100, c.expected)));
        EXPECT_TRUE(SameValues(out, MixInOnePiece(s1, s2, c.reduction, 0)));
    }
}

TEST(Mixing, TakesOverlayFromGetDataOfEightKilohertzFile)
{
    TempDir dir;
    const std::vector<int16_t> s1 = Noise(40000, 31, 20000);
    const std::vector<int16_t> s2 = Noise(12000, 32, 20000);
    WriteFile(dir / "first.wav", PcmFile(1, 8000, s1));
    WriteFile(dir / "second.wav", PcmFile(1, 8000, s2));

    WaveFile second;
    ASSERT_TRUE(OpenAnalysed(second, dir / "second.wav"));
    const DataBuffer overlay = second.GetData(0, 0);
    ASSERT_TRUE(overlay) << second.lastError;
    // The size counts bytes, 2 for each of the 12000 samples, which is the unit Mixing takes.
    ASSERT_EQ(overlay.size, 24000u);

    WaveFile first;
    ASSERT_TRUE(OpenAnalysed(first, dir / "first.wav"));
    ASSERT_EQ(first.Mixing(dir / "mix.wav", overlay.data(), overlay.size, 60, 20000), 1) << first.lastError;
    const Bytes out = ReadFile(dir / "mix.wav");
    ASSERT_EQ(out.size(), 44u + 80000u);
    EXPECT_TRUE(SameValues(SamplesOf(out, 44), MixInOnePiece(s1, s2, 60, 20000)));
}

// ---- Headers and state -------------------------------------------------------

TEST(Mixing, KeepsHeadersAndLengthOfTheFirstSignal)
{
    const std::vector<int16_t> s1 = Noise(20000, 33, 20000);
    // An 18-byte format and a RIFF size that does not match the file: the
    // RIFF size written is that of the file written.
    const Bytes first = WaveBuilder().Format(1, 1, 8000, 16, 18).Data(s1).RiffSize(40100).Build();
    const std::vector<int16_t> s2 = Noise(5000, 34, 20000);
    const Bytes out = RunOperation(MixingCall(SampleBytes(s2), 80, 12000), first);
    // RIFF header, fmt chunk header, 18 format bytes and data chunk header make 46. Mix() assumes
    // 44, so this test calls RunOperation itself.
    const size_t headers = 12 + 8 + 18 + 8;
    ASSERT_EQ(out.size(), first.size());
    // Bytes 4 to 7 are left out of the comparison: they hold the RIFF size, which is stated as
    // 40100 in the source but must fit the 40046-byte file in the output.
    EXPECT_EQ(Head(out, 4), Head(first, 4));
    EXPECT_TRUE(StatesItsLength(out));
    EXPECT_EQ(Slice(out, 8, headers), Slice(first, 8, headers));
    EXPECT_TRUE(SameValues(SamplesOf(out, headers), MixInOnePiece(s1, s2, 80, 12000)));
}

TEST(Mixing, RefusesAFirstSignalThatIsNotEightKilohertzMonoPcm)
{
    // Its bytes would be mixed as if they were such samples: an A-law file,
    // 16 kHz, stereo, 8-bit, and a file opened without its format read.
    const Bytes overlay = SampleBytes(Noise(400, 37, 20000));
    const struct {
        const char* name;
        Bytes first;
        bool analyse;
    } cases[] = {
        {"A-law", WaveBuilder().Format(6, 1, 8000, 8, 18).DataBytes(Bytes(4000, 0xD5)).Build(), true},
        {"16 kHz", PcmFile(1, 16000, Noise(2000, 38)), true},
        {"stereo", PcmFile(2, 8000, Noise(2000, 38)), true},
        {"8-bit", WaveBuilder().Format(1, 1, 8000, 8).DataBytes(Bytes(4000, 0x80)).Build(), true},
        {"not analysed", PcmFile(1, 8000, Noise(2000, 38)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir / "first.wav", c.first);
        WaveFile wave;
        ASSERT_EQ(wave.Open(dir / "first.wav"), 1) << wave.lastError;
        int formatRead = 0;
        // The result is dropped on purpose, since the case is about what Mixing does afterwards,
        // whatever Analyse returns.
        if (c.analyse)
            static_cast<void>(wave.Analyse(formatRead));
        const uint32_t before = wave.allowedOps;
        // Overlay and delay would fit into each of these bodies, so the refusal can only come from
        // the format.
        EXPECT_EQ(wave.Mixing(dir / "mix.wav", overlay.data(), 800, 100, 400), 0);
        EXPECT_EQ(wave.lastError, "Mixing: Format is not supported (11)");
        EXPECT_EQ(wave.allowedOps, before);
        // The format is checked before the destination is created, unlike the level that is too
        // low in AdjustLevel, which leaves an empty file behind.
        EXPECT_FALSE(std::filesystem::exists(dir / "mix.wav"));
    }
}

TEST(Mixing, BodyThatEndsEarlyIsMixedAndStatedAsItIs)
{
    // 20000 bytes declared, 9001 held: 4500 samples are mixed and stated.
    const std::vector<int16_t> s1 = Noise(10000, 39, 20000);
    const std::vector<int16_t> s2 = Noise(1000, 40, 20000);
    // The odd last byte is half a sample and is dropped. The file is already short when it is
    // opened, unlike the sources in LevelTest.cpp that shrink after the analysis and make the
    // operation fail.
    const Bytes first = WaveBuilder().Pcm(1, 8000).Data(s1).CutTo(44 + 9001).Build();
    const Bytes out = RunOperation(MixingCall(SampleBytes(s2), 100, 4000), first);
    ASSERT_EQ(out.size(), 44u + 9000u);
    EXPECT_EQ(GetU32(out, 40), 9000u);
    EXPECT_TRUE(StatesItsLength(out));
    // The reference gets only the held samples because the segments depend on the length: D = 9000
    // leaves a rest of 3000 bytes to fade out in, where the declared 20000 would leave 14000.
    const std::vector<int16_t> held(s1.begin(), s1.begin() + 4500);
    EXPECT_TRUE(SameValues(SamplesOf(out, 44), MixInOnePiece(held, s2, 100, 4000)));
}

TEST(Mixing, LeavesAllowedOpsUnchanged)
{
    {
        TempDir dir;
        WriteFile(dir / "first.wav", PcmFile(1, 8000, Noise(20000, 35, 20000)));
        const Bytes overlay = SampleBytes(Noise(4000, 36, 20000));
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, dir / "first.wav"));
        // ConvertToMono and AdjustLevel leave only IsOpen set after a success. Mixing must keep
        // the flags, so that the object can go on without another Analyse.
        const uint32_t before = wave.allowedOps;
        EXPECT_EQ(wave.Mixing(dir / "mix1.wav", overlay.data(), 8000, 100, 20000), 1) << wave.lastError;
        EXPECT_EQ(wave.allowedOps, before);
        // Nothing was used up: the same object mixes again.
        EXPECT_EQ(wave.Mixing(dir / "mix2.wav", overlay.data(), 8000, 100, 20000), 1) << wave.lastError;
        EXPECT_EQ(wave.allowedOps, before);
        // Equal files show that the first run left no state behind, such as a read position, that
        // alters the second.
        EXPECT_EQ(ReadFile(dir / "mix1.wav"), ReadFile(dir / "mix2.wav"));
    }
}
