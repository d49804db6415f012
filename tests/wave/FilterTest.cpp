// Filter: coefficient design, the direct-form FIR over the data body, the
// clamping of overflowing results and the copied headers. The messages every
// writing operation shares are in DestinationTest.cpp.

#include "wave/Filter.h"
#include "tests/support/WaveAssertions.h"
#include "tests/support/WaveBuilder.h"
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

// One filter as the tests hand it to Filter: f1 and f2 in Hz, with f2 = 0 for no upper edge, and
// window on for a value other than 0. An order of N means N + 1 taps, so order 0 still has its
// centre tap.
struct Setting {
    const char* name;
    uint32_t rate;
    uint32_t f1;
    uint32_t f2;
    uint32_t order;
    int window;
};

// The three filters of the preparation pipeline at their rates, and one with
// the window switched on.
constexpr Setting kPre16k{"pre filter at 16000 Hz", 16000, 3600, 0, 20, 0};
constexpr Setting kPre44k{"pre filter at 44100 Hz", 44100, 3600, 0, 20, 0};
constexpr Setting kPre48k{"pre filter at 48000 Hz", 48000, 3600, 0, 20, 0};
constexpr Setting kPost{"post filter at 8000 Hz", 8000, 3200, 0, 10, 0};
// The one setting in this list with both edges set, which makes it a band-stop: it takes the other
// branch for the centre tap.
constexpr Setting kExtra{"extra filter at 8000 Hz", 8000, 1050, 1900, 5, 0};
constexpr Setting kWindowed{"windowed low-pass at 16000 Hz", 16000, 3600, 0, 20, 1};
constexpr Setting kAllSettings[] = {kPre16k, kPre44k, kPre48k, kPost, kExtra, kWindowed};

// The test for 0 avoids 0 / 0. With f2 = 0 the argument is 0 for every tap, and a NaN there would
// survive the multiplication by w2 = 0 and spoil the whole filter.
double Sinc(double x) { return x == 0.0 ? 1.0 : std::sin(x) / x; }

// The design rule written out plainly: centre tap, then twice the ideal tap
// at each distance, optionally tapered by a sinc window.
std::vector<double> Coefficients(const Setting& s)
{
    constexpr double pi = 3.141592653589793;
    constexpr double twoPi = 6.283185307179586;
    const double w1 = static_cast<double>(s.f1) / static_cast<double>(s.rate);
    const double w2 = static_cast<double>(s.f2) / static_cast<double>(s.rate);
    std::vector<double> h(s.order + 1);
    // Without f2 this is a low-pass. Otherwise the centre tap is 1 + 2 * w1 - 2 * w2: 1050 and
    // 1900 Hz at 8000 Hz give 1 + 0.2625 - 0.475 = 0.7875, and f1 = 0 with f2 = 300 gives a
    // high-pass with 0.925.
    h[0] = w2 == 0.0 ? 2.0 * w1 : (1.0 + 2.0 * w1) - 2.0 * w2;
    for (uint32_t i = 1; i <= s.order; ++i) {
        const double di = static_cast<double>(i);
        // The grouping of the products matters: floating-point multiplication is not associative,
        // and FollowsDesignRuleBitForBit compares without tolerance. For 3600 Hz at 16000 Hz, tap
        // 1 is 4 * 0.225 * Sinc(1.4137), about 0.6288.
        h[i] = 4.0 * (w1 * Sinc((twoPi * di) * w1) - w2 * Sinc((twoPi * di) * w2));
        // Order 0 never gets here, so the division by the order cannot meet a zero. At the last
        // tap the argument is pi, which shrinks that tap to practically nothing.
        if (s.window != 0)
            h[i] *= Sinc((pi * di) / static_cast<double>(s.order));
    }
    return h;
}

// The plain direct form: per sample the history moves one place, the new
// sample goes to x[0], and x[0]h[0] + x[1]h[1] + ... is summed from 0.0 in
// this order. Returns the sums before truncation.
std::vector<double> DirectForm(const std::vector<int16_t>& input, const std::vector<double>& h)
{
    // The history starts as silence and lives for the whole input, so this reference has no blocks
    // and no borders. It needs at least one tap, as Coefficients gives even for order 0.
    std::vector<double> x(h.size(), 0.0);
    std::vector<double> sums;
    sums.reserve(input.size());
    for (int16_t s : input) {
        // Runs from the oldest place to the newest so that each value is copied before it is
        // overwritten; the other direction would spread x[0] over the whole history. With a single
        // tap the loop does nothing.
        for (size_t k = x.size() - 1; k >= 1; --k)
            x[k] = x[k - 1];
        x[0] = s;
        double y = 0.0;
        for (size_t k = 0; k < x.size(); ++k)
            y += x[k] * h[k];
        sums.push_back(y);
    }
    return sums;
}

// Cuts toward zero: 4500.9 becomes 4500 and -0.9 becomes 0. It does not clamp: 40000.0 would come
// out as -25536, so it gives the expected sample only for sums within the 16-bit range.
int16_t Truncate(double y) { return static_cast<int16_t>(static_cast<int32_t>(y)); }

std::vector<int16_t> Truncated(const std::vector<double>& sums)
{
    std::vector<int16_t> out;
    out.reserve(sums.size());
    for (double y : sums)
        out.push_back(Truncate(y));
    return out;
}

// Works on the sums before truncation, where an overflow still shows. An empty list gives 0.
double LargestMagnitude(const std::vector<double>& values)
{
    double largest = 0.0;
    for (double v : values)
        largest = std::max(largest, std::abs(v));
    return largest;
}

// The phase starts at 0 and values are rounded to the nearest integer. The peak must not exceed
// 32767, or the cast would no longer keep the sample's value.
std::vector<int16_t> Sine(size_t count, double frequency, uint32_t rate, double peak)
{
    std::vector<int16_t> samples(count);
    for (size_t n = 0; n < count; ++n)
        samples[n] = static_cast<int16_t>(
            std::lround(peak * std::sin(6.283185307179586 * frequency * static_cast<double>(n) / rate)));
    return samples;
}

// Averages only the samples from `from` on, which must be less than the sample count, or the
// division is by zero. The sum is a double because the squares of a long tone outgrow 32 bits.
double Rms(const std::vector<int16_t>& samples, size_t from)
{
    double sum = 0.0;
    for (size_t n = from; n < samples.size(); ++n)
        sum += static_cast<double>(samples[n]) * samples[n];
    return std::sqrt(sum / static_cast<double>(samples.size() - from));
}

// The filter call with the setting's parameters.
WaveOperation FilterCall(const Setting& s)
{
    // The setting is captured by value, so the returned call does not depend on the caller's
    // reference staying alive.
    return [s](WaveFile& w, const std::string& d) { return w.Filter(d, s.f1, s.f2, s.order, s.window); };
}

// Filters a plain mono file of `samples` and returns the output samples.
std::vector<int16_t> FilterSamples(const std::vector<int16_t>& samples, const Setting& s)
{
    // The samples start at byte 44: 12 bytes of RIFF header, 8 + 16 of format chunk and 8 of data
    // header.
    return SamplesOf(RunOperation(PcmFile(1, s.rate, samples), FilterCall(s)), 44);
}

} // namespace

// ---- Coefficient design ------------------------------------------------------

TEST(FilterDesign, PreFilterAt16kHzHasCentreTap045AndUnityDcGain)
{
    std::vector<double> h(21);
    DesignFilter(h.data(), 3600, 0, 16000, 20, false);
    EXPECT_DOUBLE_EQ(3600.0 / 16000.0, 0.225);
    EXPECT_DOUBLE_EQ(h[0], 0.45);
    double dcGain = 0.0;
    for (double c : h)
        dcGain += c;
    // The sum of the taps is the gain for a constant signal. A deviation of 0.3 dB allows sums
    // from about 0.966 to 1.035.
    EXPECT_LT(std::abs(20.0 * std::log10(dcGain)), 0.3);
}

TEST(FilterDesign, ExtraFilterAt8kHzHasCentreTap07875)
{
    std::vector<double> h(6);
    DesignFilter(h.data(), 1050, 1900, 8000, 5, false);
    EXPECT_DOUBLE_EQ(h[0], 0.7875);
}

TEST(FilterDesign, FollowsDesignRuleBitForBit)
{
    // Beyond the pipeline's filters these reach the remaining branches: the window together with
    // two edges, f1 = 0, and order 0, where only the centre tap is left and the window must change
    // nothing.
    const Setting cases[] = {kPre16k,
                             kPre44k,
                             kPre48k,
                             kPost,
                             kExtra,
                             kWindowed,
                             {"windowed band-stop", 8000, 1050, 1900, 5, 1},
                             {"high-pass", 8000, 0, 300, 12, 0},
                             {"order 0", 16000, 3600, 0, 0, 0},
                             {"order 0 with window", 8000, 1050, 1900, 0, 1}};
    for (const Setting& s : cases) {
        SCOPED_TRACE(s.name);
        std::vector<double> h(s.order + 1);
        DesignFilter(h.data(), s.f1, s.f2, s.rate, s.order, s.window != 0);
        // Compares the doubles exactly, so a reordered but mathematically equal formula on either
        // side can fail here.
        EXPECT_EQ(h, Coefficients(s));
    }
}

TEST(FilterDesign, WindowScalesEveryTapButTheCentreBySincOfPiIOverN)
{
    for (Setting s : {kWindowed, Setting{"windowed band-stop", 8000, 1050, 1900, 5, 1}}) {
        SCOPED_TRACE(s.name);
        std::vector<double> windowed(s.order + 1);
        std::vector<double> plain(s.order + 1);
        DesignFilter(windowed.data(), s.f1, s.f2, s.rate, s.order, true);
        DesignFilter(plain.data(), s.f1, s.f2, s.rate, s.order, false);
        EXPECT_EQ(windowed[0], plain[0]);
        for (uint32_t i = 1; i <= s.order; ++i)
            EXPECT_EQ(windowed[i], plain[i] * Sinc((3.141592653589793 * i) / s.order)) << "tap " << i;
        EXPECT_NE(windowed, plain);
    }
}

// ---- Filtering the data body -------------------------------------------------

TEST(Filter, ImpulseGivesTruncatedCoefficientsThenZeros)
{
    for (const Setting& s : kAllSettings) {
        SCOPED_TRACE(s.name);
        // 40 samples outlast the longest filter here, which has 21 taps, so the end of the output
        // also shows that the impulse leaves the history.
        std::vector<int16_t> impulse(40, 0);
        // The impulse makes each tap visible in turn: for the pre filter at 16000 Hz the output
        // begins 4500, 6287, from taps of 0.45 and about 0.6288.
        impulse[0] = 10000;
        const std::vector<double> h = Coefficients(s);
        std::vector<int16_t> expected(40, 0);
        for (size_t k = 0; k < h.size(); ++k)
            expected[k] = Truncate(10000.0 * h[k]);
        EXPECT_TRUE(SameValues(FilterSamples(impulse, s), expected));
    }
}

TEST(Filter, OrderZeroScalesByCentreTap)
{
    const struct {
        Setting setting;
        double centreTap;
    } cases[] = {{{"low-pass of order 0", 16000, 3600, 0, 0, 0}, 0.45},
                 {{"band-stop of order 0", 8000, 1050, 1900, 0, 0}, 0.7875},
                 {{"band-stop of order 0 with window", 8000, 1050, 1900, 0, 1}, 0.7875}};
    // No clamping can interfere at any input level, since both centre taps are below 1: even
    // -32768 * 0.7875 is only about -25805.
    const std::vector<int16_t> input = Noise(3000, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.name);
        const double h0 = Coefficients(c.setting)[0];
        EXPECT_DOUBLE_EQ(h0, c.centreTap);
        std::vector<int16_t> expected;
        for (int16_t s : input)
            expected.push_back(Truncate(s * h0));
        EXPECT_TRUE(SameValues(FilterSamples(input, c.setting), expected));
    }
}

TEST(Filter, MatchesPlainDirectFormOnNoiseAcrossSeveralBlocks)
{
    // 25000 samples: 50000 bytes, more than three blocks of 15360 bytes.
    uint32_t seed = 100;
    for (const Setting& s : kAllSettings) {
        SCOPED_TRACE(s.name);
        const std::vector<int16_t> input = Noise(25000, ++seed, 12000);
        const std::vector<double> sums = DirectForm(input, Coefficients(s));
        // Truncated does not clamp while Filter does, so louder noise would make the two differ
        // for a reason this test is not about.
        ASSERT_LT(LargestMagnitude(sums), 32767.0) << "the level must stay clear of clamping";
        EXPECT_TRUE(SameValues(FilterSamples(input, s), Truncated(sums)));
    }
}

TEST(Filter, OutputDoesNotDependOnBlockBorders)
{
    const std::vector<int16_t> input = Noise(24000, 3, 12000);
    // An output sample depends only on its own and the 20 earlier input samples, so filtering the
    // first part alone must give the first part of the whole output. A history lost or shifted
    // between blocks would show after the border.
    const std::vector<int16_t> whole = FilterSamples(input, kPre48k);
    // 7680 samples fill one block exactly; 7681 cross the border by one sample.
    for (size_t length : {size_t{5000}, size_t{7680}, size_t{7681}, size_t{15361}}) {
        SCOPED_TRACE(length);
        const std::vector<int16_t> head(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(length));
        const std::vector<int16_t> expected(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_TRUE(SameValues(FilterSamples(head, kPre48k), expected));
    }
}

TEST(Filter, ClampsOverflowingToneInsteadOfWrapping)
{
    // A tone near the top of the pass band, where the unwindowed pre filter
    // gains about 3.5 dB, at -2 dBFS: the filtered peaks pass full scale.
    const std::vector<int16_t> input = Sine(4000, 3400.0, 16000, 26028.0);
    const std::vector<double> sums = DirectForm(input, Coefficients(kPre16k));
    const std::vector<int16_t> out = FilterSamples(input, kPre16k);
    ASSERT_EQ(out.size(), sums.size());

    size_t overflows = 0;
    size_t mismatches = 0;
    // Tells wrapping from other errors: a peak of about 38900 clamps to 32767, but wrapped to 16
    // bits it would be about -26600, with the opposite sign.
    size_t signFlips = 0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double y = sums[n];
        int16_t expected = 0;
        // Sums between 32767 and 32768 take this branch too, with the same result truncation would
        // give, so the exact place of the limit does not affect the expected value.
        if (y > 32767.0) {
            expected = 32767;
            ++overflows;
        } else if (y < -32768.0) {
            expected = -32768;
            ++overflows;
        } else {
            expected = Truncate(y);
        }
        // The counter advances only on a mismatch, because && skips the right side otherwise.
        // Every mismatch is counted, but only the first is printed.
        if (out[n] != expected && mismatches++ == 0)
            ADD_FAILURE() << "sample " << n << ": " << out[n] << " instead of " << expected << " (sum " << y << ")";
        if ((out[n] < 0 && expected > 0) || (out[n] > 0 && expected < 0))
            ++signFlips;
    }
    // Without enough overflows the comparison above would pass without having tested the clamping.
    EXPECT_GT(overflows, 100u) << "the tone must drive the filter beyond full scale";
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(signFlips, 0u);
}

TEST(Filter, PreFilterPassesConstantWithinPointThreeDb)
{
    const std::vector<int16_t> out = FilterSamples(std::vector<int16_t>(200, 10000), kPre16k);
    ASSERT_EQ(out.size(), 200u);
    // From sample N on, every tap sees the constant.
    for (size_t n = 20; n < out.size(); ++n)
        ASSERT_EQ(out[n], out[20]) << n;
    // For an input of 10000 the settled output may lie between about 9661 and 10351.
    EXPECT_LT(std::abs(20.0 * std::log10(out[20] / 10000.0)), 0.3);
}

TEST(Filter, ExtraFilterStopsAround1500HzAndPasses300Hz)
{
    const std::vector<int16_t> stopTone = Sine(8000, 1500.0, 8000, 10000.0);
    const std::vector<int16_t> passTone = Sine(8000, 300.0, 8000, 10000.0);
    // The first samples are skipped: there the history still holds silence.
    const double stopGain = 20.0 * std::log10(Rms(FilterSamples(stopTone, kExtra), 100) / Rms(stopTone, 100));
    const double passGain = 20.0 * std::log10(Rms(FilterSamples(passTone, kExtra), 100) / Rms(passTone, 100));
    // -20 dB means that less than a tenth of the tone's RMS is left. 1500 Hz lies between the
    // edges at 1050 and 1900 Hz, 300 Hz well below them.
    EXPECT_LT(stopGain, -20.0);
    EXPECT_LT(std::abs(passGain), 1.0);
}

TEST(Filter, CopiesHeadersStatesItsRiffSizeAndReadsNoFurtherThanTheBody)
{
    const std::vector<int16_t> input = Noise(1000, 9, 12000);
    // An 18-byte format, a RIFF size that does not match the file, and a
    // chunk behind the data that must not be taken for samples. The RIFF
    // size written is that of the file written.
    const Bytes source =
        WaveBuilder().Format(1, 1, 16000, 16, 18).Data(input).Chunk("LIST", Bytes(6, 0x7F)).RiffSize(123456).Build();
    const Bytes out = RunOperation(source, FilterCall(kPre16k));
    const size_t headers = 12 + 8 + 18 + 8;
    // 46 bytes of headers and 1000 samples, with nothing after them: the LIST chunk is not copied
    // either.
    ASSERT_EQ(out.size(), headers + 2000);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Bytes(source.begin(), source.begin() + 4));
    // Bytes 4 to 7 are left out of the comparison, as they hold the RIFF size, which differs from
    // the source's false one. The data size is compared and matches because the body is complete.
    EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + headers), Bytes(source.begin() + 8, source.begin() + headers));
    EXPECT_TRUE(StatesItsLength(out));
    EXPECT_TRUE(SameValues(SamplesOf(out, headers), Truncated(DirectForm(input, Coefficients(kPre16k)))));
}

TEST(Filter, OddBodyDropsTheLastByte)
{
    // 7680 samples fill a block of 15360 bytes, so there the spare byte is all that remains for
    // the next read. The other lengths leave it at the end of a partly filled block.
    for (size_t samples : {size_t{10}, size_t{7680}, size_t{9000}}) {
        SCOPED_TRACE(samples);
        const std::vector<int16_t> input = Noise(samples, 21, 12000);
        Bytes body = SampleBytes(input);
        body.push_back(0x9C);
        const Bytes out = RunOperation(WaveBuilder().Pcm(1, 8000).DataBytes(body).Build(), FilterCall(kPost));
        ASSERT_EQ(out.size(), 44 + 2 * samples);
        // Byte 40 holds the data size in a 44-byte header. For 10 samples the source states 21
        // bytes and the output must state 20.
        EXPECT_EQ(GetU32(out, 40), 2 * samples);
        EXPECT_TRUE(StatesItsLength(out));
        EXPECT_TRUE(SameValues(SamplesOf(out, 44), Truncated(DirectForm(input, Coefficients(kPost)))));
    }
}

TEST(Filter, BodyCutShortIsFilteredAndStatedAsItIs)
{
    const std::vector<int16_t> input = Noise(10000, 4, 12000);
    // The header still declares 20000 bytes, but only 12000 are in the file, which is 6000 of the
    // 10000 samples.
    const Bytes source = WaveBuilder().Pcm(1, 8000).Data(input).CutTo(44 + 12000).Build();
    const Bytes out = RunOperation(source, FilterCall(kPost));
    ASSERT_EQ(out.size(), 44u + 12000u);
    EXPECT_EQ(GetU32(out, 40), 12000u) << "the data header states the body written";
    EXPECT_TRUE(StatesItsLength(out));
    const std::vector<int16_t> head(input.begin(), input.begin() + 6000);
    EXPECT_TRUE(SameValues(SamplesOf(out, 44), Truncated(DirectForm(head, Coefficients(kPost)))));
}

TEST(Filter, LeavesOnlyIsOpenSoASecondCallNeedsAnotherAnalyse)
{
    TempDir dir;
    WriteFile(dir / "source.wav", PcmFile(1, 16000, Noise(500, 2, 12000)));
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, dir / "source.wav"));
    ASSERT_EQ(wave.Filter(dir / "first.wav", 3600, 0, 20, 0), 1) << wave.lastError;
    // A successful call takes back the permission Analyse gave, so the second call fails although
    // the file is still open.
    EXPECT_EQ(wave.allowedOps, IsOpen);
    EXPECT_EQ(wave.Filter(dir / "second.wav", 3600, 0, 20, 0), 0);
    EXPECT_EQ(wave.lastError, "Filter: Illegal function call (1)");
    int formatRead = 0;
    ASSERT_EQ(wave.Analyse(formatRead), 1);
    EXPECT_EQ(wave.Filter(dir / "third.wav", 3600, 0, 20, 0), 1) << wave.lastError;
    // Equal files show that the later run began at the start of the body again with a silent
    // history, not where the first one ended.
    EXPECT_EQ(ReadFile(dir / "third.wav"), ReadFile(dir / "first.wav"));
}
