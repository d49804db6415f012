// Sample-rate conversion: the 12/11 interpolation to 24000 and 48000 Hz, the
// averaging down to 8000 Hz, their headers, short sources and the reading
// errors of the interpolation. The messages every writing operation shares
// are in DestinationTest.cpp.

#include "wave/Rate.h"
#include "tests/support/WaveAssertions.h"
#include "tests/support/WaveBuilder.h"
#include "tests/support/WaveBytes.h"
#include "wave/WaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// A `fmt ` body longer than 18 bytes whose extra bytes must come through unchanged.
Bytes LongFormatBody(uint32_t rate)
{
    // The body is 21 bytes: the 18 up to and including extraSize, then the 3 that extraSize
    // announces. Three different values in them let a lost, swapped or zeroed byte show in the
    // header comparison.
    Bytes body = FormatBody(1, 1, rate, 16, 21);
    body[16] = 3; // extraSize
    body[18] = 0x5A;
    body[19] = 0xA5;
    body[20] = 0x77;
    return body;
}

// The 12/11 interpolation written out from its definition over a whole body:
// the first sample is carried, then each group of 11 gives 12 samples,
// y0 = x0 and yj = x(j-1) + (xj - x(j-1)) * (12 - j) / 12.
Bytes EvenReference(const Bytes& body)
{
    Bytes out;
    // With fewer than 2 bytes there is no sample to carry, and size() - 2 would wrap round to a
    // huge unsigned group count.
    if (body.size() < 2)
        return out;
    const std::vector<int16_t> x = SamplesOf(body);
    // Whatever does not fill a group is left out: a body of 23 bytes has 21 after the carried
    // sample, so it gives 0 groups, while 24 bytes give 1.
    const size_t groups = (body.size() - 2) / 22;
    for (size_t g = 0; g < groups; ++g) {
        // Neighbouring groups share a sample: x[base + 11] ends this group and is y0 of the next.
        // The last one in the body is therefore used for interpolation but never written itself.
        const size_t base = 11 * g; // x[base] is the carried sample
        PutU16(out, static_cast<uint16_t>(x[base]));
        for (int j = 1; j <= 11; ++j) {
            const int32_t a = x[base + static_cast<size_t>(j) - 1];
            const int32_t b = x[base + static_cast<size_t>(j)];
            // The division applies to the product alone and truncates toward zero before a is
            // added, so the order of the operations matters. The product needs 32 bits: a
            // difference of 65535 times 11 is 720885.
            PutU16(out, static_cast<uint16_t>(a + (b - a) * (12 - j) / 12));
        }
    }
    return out;
}

// Averaging of N consecutive samples over a whole body; the incomplete group
// at the end is dropped.
Bytes EightReference(const Bytes& body, unsigned n)
{
    Bytes out;
    const std::vector<int16_t> x = SamplesOf(body);
    // Integer division drops an odd byte as well as an incomplete group: 10009 bytes with n = 5
    // give 1000 groups, and 9 bytes are ignored.
    const size_t groups = body.size() / (2 * n);
    for (size_t g = 0; g < groups; ++g) {
        int32_t sum = 0;
        for (unsigned k = 0; k < n; ++k)
            sum += x[g * n + k];
        // The cast keeps the division signed. With n left unsigned, a negative sum would be
        // converted to a large positive number first. The sum itself fits easily, as six samples
        // reach at most 196608 in magnitude.
        PutU16(out, static_cast<uint16_t>(sum / static_cast<int32_t>(n)));
    }
    return out;
}

// Converts a mono file at `rate` holding `body` and returns the written file.
Bytes EvenOf(const Bytes& body, uint32_t rate)
{
    // The source goes through a real file operation, so the result includes the header. Callers
    // strip it with BodyOf or read the data size at offset 40.
    return RunOperation(WaveBuilder().Pcm(1, rate).DataBytes(body).Build(),
                        [](WaveFile& w, const std::string& d) { return w.ConvertToEven(d); });
}

Bytes EightOf(const Bytes& body, uint32_t rate)
{
    return RunOperation(WaveBuilder().Pcm(1, rate).DataBytes(body).Build(),
                        [](WaveFile& w, const std::string& d) { return w.ConvertTo8kHz(d); });
}

// Each value is computed from its index in int and then narrowed, so start + step * (count - 1)
// has to fit in 16 bits. The largest ramp here ends at 26400.
std::vector<int16_t> Ramp(int16_t start, int16_t step, size_t count)
{
    std::vector<int16_t> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(static_cast<int16_t>(start + step * static_cast<int>(i)));
    return out;
}

} // namespace

// ---- ConvertToEven -----------------------------------------------------------

TEST(ConvertToEven, WholeGroupsGiveTwelveSamplesForEleven)
{
    // 21 is the most bytes that can follow the last whole group, since one more would complete
    // another.
    for (size_t extra : {size_t{0}, size_t{21}}) {
        SCOPED_TRACE(extra);
        // Rounding (extra + 1) / 2 up gives enough samples to cut from: for 21 extra bytes the
        // noise is 22024 bytes long and the cut keeps 22023, ending in the middle of a sample.
        const Bytes body = SampleBytes(Noise(1 + 11000 + (extra + 1) / 2, 3));
        Bytes cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(2 + 22000 + extra));
        const Bytes out = EvenOf(cut, 22050);
        EXPECT_EQ(GetU32(out, 40), 24000u);
        // The reference gets the body without the extra bytes, so any influence of the tail on the
        // output would show as a difference.
        EXPECT_EQ(BodyOf(out), EvenReference(Bytes(cut.begin(), cut.begin() + 2 + 22000)));
    }
}

TEST(ConvertToEven, RampRisingBy1200BecomesRampRisingBy1100)
{
    // The 23 samples are the carried one and two groups, so the ramp also crosses a group
    // boundary. For each j in the first group, 1200(j - 1) + 100(12 - j) = 1100j without rounding,
    // and the second group starts at x[11] = 13200 = 12 × 1100.
    const Bytes out = BodyOf(EvenOf(SampleBytes(Ramp(0, 1200, 23)), 22050));
    EXPECT_EQ(SamplesOf(out), Ramp(0, 1100, 24));
}

TEST(ConvertToEven, ConstantStaysConstant)
{
    // Equal neighbours have a difference of 0, so every output must equal the input exactly,
    // including at both ends of the 16-bit range, where a stray rounding step would wrap.
    for (int16_t level : {int16_t{-12345}, int16_t{0}, int16_t{32767}, int16_t{-32768}}) {
        SCOPED_TRACE(level);
        const std::vector<int16_t> in(1 + 11 * 50, level);
        EXPECT_EQ(SamplesOf(BodyOf(EvenOf(SampleBytes(in), 44100))), std::vector<int16_t>(12 * 50, level));
    }
}

TEST(ConvertToEven, InterpolationTruncatesTowardZero)
{
    // y1 = 0 + (-5 × 11) / 12 = -4 (not -5), y3 = 7 + (-14 × 9) / 12 = -3 (not -4),
    // y5 = 1 + (-1 × 7) / 12 = 1 (not 0).
    const std::vector<int16_t> in{0, -5, 7, -7, 1, 0, 0, 0, 0, 0, 0, 13};
    const std::vector<int16_t> out = SamplesOf(BodyOf(EvenOf(SampleBytes(in), 22050)));
    // Rising differences truncate as well: y4 = -7 + (8 × 8) / 12 = -7 + 5 = -2 and y11 = 0 + (13
    // × 1) / 12 = 1. The closing 13 does not appear, because it would only be written as y0 of a
    // following group.
    const std::vector<int16_t> expected{0, -4, 5, -3, -2, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(out, expected);
}

TEST(ConvertToEven, BodyOfManyPiecesMatchesReference)
{
    // 3 full pieces of 600 groups, then 77 groups, then 15 dropped bytes.
    const Bytes full = SampleBytes(Noise(1 + 11 * (3 * 600 + 77) + 8, 17));
    // The noise holds 41312 bytes and the body takes 41311 of them, so the dropped tail ends in
    // half a sample.
    const Bytes body(full.begin(), full.begin() + 2 + 22 * (3 * 600 + 77) + 15);
    const Bytes out = EvenOf(body, 44100);
    EXPECT_EQ(GetU32(out, 40), 24u * (3 * 600 + 77));
    EXPECT_EQ(BodyOf(out), EvenReference(body));
}

TEST(ConvertToEven, KernelCarriesLastSampleBetweenCalls)
{
    const std::vector<int16_t> in = Noise(1 + 11 * 7, 23);
    const Bytes expected = EvenReference(SampleBytes(in));
    // The first sample is passed as the carry and not as input, which is why the input pointer
    // starts at in[1].
    int16_t carry = in[0];
    std::vector<int16_t> out(12 * 7);
    // Three groups read in[1] to in[33] and write 36 samples. The next call therefore continues at
    // in[34] and out[36], and the carry must by then hold in[33], or the first sample of the
    // fourth group would be wrong.
    InterpolateToEven(carry, in.data() + 1, 3, out.data());
    EXPECT_EQ(carry, in[33]);
    InterpolateToEven(carry, in.data() + 34, 4, out.data() + 36);
    EXPECT_EQ(carry, in.back());
    EXPECT_EQ(SampleBytes(out), expected);
}

TEST(ConvertToEven, HeadersChangeExactly)
{
    struct Case {
        uint32_t rate;
        uint32_t newRate;
    } cases[] = {{22050, 24000}, {44100, 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        TempPaths p;
        const Bytes body = SampleBytes(Noise(1 + 11 * 40 + 5, 4)); // 2 + 880 + 10 bytes
        WaveBuilder().Chunk("fmt ", LongFormatBody(c.rate)).DataBytes(body).WriteTo(p.src);
        // The RIFF size is read back from the source file, so the expectation below only has to
        // account for what the conversion changes.
        const uint32_t riffSize = GetU32(ReadFile(p.src), 4);
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, p.src));
        ASSERT_EQ(wave.ConvertToEven(p.dst), 1) << wave.lastError;

        Bytes format = LongFormatBody(c.rate);
        // Only the sample rate at offset 4 and the byte rate at offset 8 may differ. The byte rate
        // is twice the sample rate, for one channel of 16-bit samples.
        SetU32(format, 4, c.newRate);
        SetU32(format, 8, 2 * c.newRate);
        // The data shrinks or grows with the RIFF size: 892 source bytes are replaced by 40 groups
        // of 24 bytes, 960 in all, so the size rises by 68.
        const Bytes expected = WaveHeader(riffSize - 892 + 24 * 40, format, 24 * 40);
        const Bytes out = ReadFile(p.dst);
        EXPECT_EQ(Head(out, expected.size()), expected);
        EXPECT_EQ(out.size(), expected.size() + 24 * 40);
        // After the conversion no operation flag is left, only the open state. A caller has to
        // open and analyse a file again before the next step, as the chain test does.
        EXPECT_EQ(wave.allowedOps, IsOpen);
    }
}

TEST(ConvertToEven, RiffSizeCountsOnlyTheChunksWritten)
{
    // The LIST chunk is not copied, so it is not counted either.
    TempPaths p;
    const Bytes body = SampleBytes(Noise(1 + 22, 5));
    WaveBuilder().Chunk("LIST", Bytes(12, 'l')).Pcm(1, 22050).DataBytes(body).WriteTo(p.src);
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_EQ(wave.ConvertToEven(p.dst), 1) << wave.lastError;
    const Bytes out = ReadFile(p.dst);
    // The form type takes 4 bytes, the format chunk 8 + 16, the data header 8 and the two
    // converted groups 48, which makes 84.
    EXPECT_EQ(GetU32(out, 4), 4u + 24u + 8u + 48u);
    EXPECT_TRUE(StatesItsLength(out));
}

TEST(ConvertToEven, BodyTooShortForAGroupGivesEmptyData)
{
    // One byte is less than the carried sample, 2 bytes are that sample alone, and 23 bytes are
    // one short of the first complete group. None of them is an error.
    for (size_t size : {size_t{1}, size_t{2}, size_t{23}}) {
        SCOPED_TRACE(size);
        const Bytes body(size, 0x11);
        const Bytes out = EvenOf(body, 22050);
        ASSERT_EQ(out.size(), 44u);
        EXPECT_EQ(GetU32(out, 40), 0u);
        EXPECT_EQ(GetU32(out, 4), 36u);
    }
}

TEST(ConvertToEven, BodyThatEndsEarlyConvertsTheGroupsItHolds)
{
    // 1000 groups declared, 300 and a half held: 300 groups are written and stated.
    TempPaths p;
    const Bytes body = SampleBytes(Noise(1 + 11 * 1000, 6));
    // The file is cut before it is opened, so the shortage is known when the header is written.
    // Cutting it after opening is a different case, tested below, and fails.
    const size_t held = 2 + 300 * 22 + 11;
    WaveBuilder().Pcm(1, 44100).DataBytes(body).CutTo(44 + held).WriteTo(p.src);
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_EQ(wave.ConvertToEven(p.dst), 1) << wave.lastError;
    const Bytes out = ReadFile(p.dst);
    EXPECT_EQ(GetU32(out, 40), 24u * 300u);
    EXPECT_TRUE(StatesItsLength(out));
    EXPECT_EQ(BodyOf(out), Head(EvenReference(body), 24 * 300));
}

TEST(ConvertToEven, SourceCutInsideBodyFailsWithReadError)
{
    // The source shrinks after it was opened. Pieces are 13200 bytes while
    // more than 13200 remain; the rest is the last piece.
    struct Case {
        uint32_t groups;  // declared by the header
        size_t bodyBytes; // actually in the file
        int number;
        size_t written; // body bytes written before the failure
    } cases[] = {
        {1000, 2 + 5000, 11, 0},            // first of two pieces short
        {1800, 2 + 13200 + 100, 11, 14400}, // second of three pieces short
        {1000, 2 + 13200 + 100, 12, 14400}, // last piece short after a full one
        {1200, 2 + 13200 + 100, 12, 14400}, // exactly 13200 left is the last piece
        {100, 2 + 1000, 12, 0},             // the only piece short
    };
    // Number 11 stands for a short read of a piece that has more after it, 12 for one of the last
    // piece. With 1800 groups 39600 bytes are due, so the second piece still has 26400 left and
    // reports 11; with 1200 groups it has exactly 13200 left and reports 12.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.groups << " groups, " << c.bodyBytes << " bytes");
        TempPaths p;
        const Bytes body = SampleBytes(Noise(1 + 11 * c.groups, 6));
        WaveBuilder().Pcm(1, 44100).DataBytes(body).WriteTo(p.src);
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, p.src));
        // Shrinking the file only now leaves the analysed sizes at their declared values, so the
        // loss is first noticed while the body is being read.
        std::filesystem::resize_file(p.src, 44 + c.bodyBytes);
        EXPECT_EQ(wave.ConvertToEven(p.dst), 0);
        EXPECT_EQ(wave.lastError, "ConvertToEven: Error while reading data (" + std::to_string(c.number) + ")");
        const Bytes out = ReadFile(p.dst);
        ASSERT_EQ(out.size(), 44 + c.written);
        // The failed output stays on disk, and its header states the full planned length: for 1000
        // groups it says 24000 even when only 14400 body bytes follow.
        EXPECT_EQ(GetU32(out, 40), 24 * c.groups);
        EXPECT_EQ(BodyOf(out), Head(EvenReference(body), c.written));
    }
}

// ---- ConvertTo8kHz -----------------------------------------------------------

TEST(ConvertTo8kHz, OutputLengthDropsIncompleteGroups)
{
    struct Case {
        uint32_t rate;
        size_t bodyBytes;
        uint32_t expected;
    } cases[] = {{48000, 12000, 2000}, {40000, 10009, 2000}, {16000, 7, 2}, {24000, 11, 2}, {32000, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // One sample more than needed is generated and the bytes are then trimmed, which is how
        // the odd lengths arise. At 32000 Hz a group takes 8 bytes, so 7 bytes give no output at
        // all.
        Bytes body = SampleBytes(Noise(c.bodyBytes / 2 + 1, 8));
        body.resize(c.bodyBytes);
        const Bytes out = EightOf(body, c.rate);
        EXPECT_EQ(GetU32(out, 40), c.expected);
        EXPECT_EQ(out.size(), 44 + c.expected);
    }
}

TEST(ConvertTo8kHz, AveragesTruncateTowardZero)
{
    // Each pair averages to one value: -7 / 2 = -3, and -1 / 2 = 0. The two extreme pairs sum to
    // -65536 and 65534, which a 16-bit sum could not hold.
    const std::vector<int16_t> in{-3, -4, 3, 4, -32768, -32768, 32767, 32767, -1, 0, 1, 0};
    const std::vector<int16_t> expected{-3, 3, -32768, 32767, 0, 0};
    EXPECT_EQ(SamplesOf(BodyOf(EightOf(SampleBytes(in), 16000))), expected);
}

TEST(ConvertTo8kHz, ConstantStaysConstant)
{
    for (uint32_t rate : {16000u, 24000u, 32000u, 40000u, 48000u}) {
        SCOPED_TRACE(rate);
        const unsigned n = rate / 8000;
        // From n = 5 on the sum of a group leaves the 16-bit range, as 5 × -7777 = -38885.
        const std::vector<int16_t> in(n * 100, -7777);
        EXPECT_EQ(SamplesOf(BodyOf(EightOf(SampleBytes(in), rate))), std::vector<int16_t>(100, -7777));
    }
}

TEST(ConvertTo8kHz, EveryRateOverManyBlocksMatchesReference)
{
    // Three whole blocks of 15360 bytes, then some, with an odd byte at the end.
    const Bytes full = SampleBytes(Noise(3 * 7680 + 2161, 29));
    // A block of 15360 bytes is a multiple of every group size used here (4, 6, 8, 10 and 12
    // bytes), so no group spans two blocks. The same holds for 4320 of the remaining 4321 bytes,
    // which leaves just the odd byte to drop.
    const Bytes body(full.begin(), full.begin() + 3 * 15360 + 4321);
    for (uint32_t rate : {16000u, 24000u, 32000u, 40000u, 48000u}) {
        SCOPED_TRACE(rate);
        const unsigned n = rate / 8000;
        const Bytes out = EightOf(body, rate);
        const Bytes expected = EightReference(body, n);
        EXPECT_EQ(GetU32(out, 40), expected.size());
        EXPECT_EQ(BodyOf(out), expected);
    }
}

TEST(ConvertTo8kHz, KernelAveragesInPlace)
{
    std::vector<int16_t> samples{1, 2, 3, -1, -2, -4, 30000, 30000, 30000};
    // The averages are packed at the front of the same buffer. This works because result g is
    // stored at index g, never beyond the start of its own group at g × n, so no unread sample is
    // overwritten. The last group sums to 90000, more than 16 bits hold.
    AverageGroups(samples.data(), 3, 3);
    EXPECT_EQ(samples[0], 2);
    EXPECT_EQ(samples[1], -2);
    EXPECT_EQ(samples[2], 30000);
}

TEST(ConvertTo8kHz, HeadersChangeExactly)
{
    TempPaths p;
    const Bytes body = SampleBytes(Noise(6 * 300 + 5, 10)); // 3610 bytes, E = 600
    WaveBuilder()
        .Chunk("LIST", Bytes(10, 'x'))
        .Chunk("fmt ", LongFormatBody(48000))
        .DataBytes(body)
        .Chunk("cue ", Bytes(7, 'c'))
        .WriteTo(p.src);
    const uint32_t riffSize = GetU32(ReadFile(p.src), 4);
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_EQ(wave.ConvertTo8kHz(p.dst), 1) << wave.lastError;

    // The extra format bytes are expected unchanged; only the rate and the byte rate, now 2 ×
    // 8000, are replaced.
    Bytes format = LongFormatBody(48000);
    SetU32(format, 4, 8000);
    SetU32(format, 8, 16000);
    const Bytes expected = WaveHeader(riffSize - 16 - 17 - 3610 + 600, format, 600);
    const Bytes out = ReadFile(p.dst);
    EXPECT_EQ(Head(out, expected.size()), expected);
    EXPECT_EQ(out.size(), expected.size() + 600);
    EXPECT_EQ(wave.allowedOps, IsOpen);
}

TEST(ConvertTo8kHz, SourceCutShortConvertsAndStatesWhatItHolds)
{
    TempPaths p;
    const Bytes body = SampleBytes(Noise(6 * 5000, 13)); // 60000 bytes declared, 36005 held
    WaveBuilder().Pcm(1, 48000).DataBytes(body).CutTo(44 + 36005).WriteTo(p.src);
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_EQ(wave.ConvertTo8kHz(p.dst), 1) << wave.lastError;
    const Bytes out = ReadFile(p.dst);
    // At 12 bytes a group, the 36005 bytes hold 3000 groups and 5 spare bytes, which gives 6000
    // bytes of output.
    EXPECT_EQ(GetU32(out, 40), 6000u);
    EXPECT_TRUE(StatesItsLength(out));
    EXPECT_EQ(BodyOf(out), EightReference(Head(body, 36000), 6));
}

TEST(ConvertTo8kHz, SourceThatShrinksAfterOpenFailsWithReadError)
{
    TempPaths p;
    WaveBuilder().Pcm(1, 48000).DataBytes(SampleBytes(Noise(6 * 5000, 13))).WriteTo(p.src);
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    // The 36000 bytes left are a whole number of groups, yet the conversion fails, because the
    // file no longer holds the length found when it was opened.
    std::filesystem::resize_file(p.src, 44 + 36000);
    EXPECT_EQ(wave.ConvertTo8kHz(p.dst), 0);
    EXPECT_EQ(wave.lastError, "ConvertTo8kHz: Error while reading data (18)");
}

// ---- The whole chain ---------------------------------------------------------

TEST(RateChain, TenSecondsAt44100EndAt8000)
{
    TempPaths p;
    const std::string even = p.dir / "even.wav";
    const std::string eight = p.dir / "eight.wav";
    WaveBuilder().Pcm(1, 44100).Data(Noise(441000, 40, 20000)).WriteTo(p.src);

    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    EXPECT_EQ(wave.GetDataSize(), 882000u);
    ASSERT_EQ(wave.ConvertToEven(even), 1) << wave.lastError;

    ASSERT_TRUE(OpenAnalysed(wave, even));
    // Of the 882000 bytes, 40090 groups are converted and 18 bytes dropped, and 40090 × 24 =
    // 962160.
    EXPECT_EQ(wave.GetDataSize(), 962160u);
    EXPECT_EQ(wave.format.samplesPerSec, 48000u);
    // The flags follow the rate of the opened file: averaging is offered at 48000 Hz, and at 8000
    // Hz the A-law conversion takes its place.
    EXPECT_EQ(wave.allowedOps, IsOpen | CanAdjustLevel | CanConvertTo8kHz | CanFilter | CanAddSpecChunk);
    ASSERT_EQ(wave.ConvertTo8kHz(eight), 1) << wave.lastError;

    ASSERT_TRUE(OpenAnalysed(wave, eight));
    // 962160 / 12 = 80180 samples, slightly more than the 80000 of ten seconds, because 12/11 is a
    // little larger than 48000/44100.
    EXPECT_EQ(wave.GetDataSize(), 160360u);
    EXPECT_EQ(wave.format.samplesPerSec, 8000u);
    EXPECT_EQ(wave.format.avgBytesPerSec, 16000u);
    EXPECT_EQ(wave.allowedOps, IsOpen | CanAdjustLevel | CanConvertToALaw | CanFilter | CanAddSpecChunk);
    EXPECT_EQ(std::filesystem::file_size(eight), 44u + 160360u);
}
