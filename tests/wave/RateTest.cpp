// Sample-rate conversion: the 12/11 interpolation to 24000 and 48000 Hz, the
// averaging down to 8000 Hz, their headers, short sources and the messages.

#include "tests/support/WaveBuilder.h"
#include "wave/Rate.h"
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

::testing::AssertionResult OpenAnalysed(WaveFile& wave, const std::string& path)
{
    if (wave.Open(path) != 1)
        return ::testing::AssertionFailure() << "Open: " << wave.lastError;
    int formatRead = 0;
    if (wave.Analyse(formatRead) != 1)
        return ::testing::AssertionFailure() << "Analyse: " << wave.lastError;
    return ::testing::AssertionSuccess();
}

// The data body of a written destination: RIFF header, `fmt ` chunk, `data` header, body.
Bytes BodyOf(const Bytes& file)
{
    const size_t start = 12 + 8 + GetU32(file, 16) + 8;
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(std::min(start, file.size())), file.end());
}

Bytes Head(const Bytes& file, size_t count)
{
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(count, file.size())));
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const char* s) { return Bytes(s, s + 4); }
Bytes U32(uint32_t v)
{
    Bytes b;
    PutU32(b, v);
    return b;
}

// A `fmt ` body longer than 18 bytes whose extra bytes must come through unchanged.
Bytes LongFormatBody(uint32_t rate)
{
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
    if (body.size() < 2)
        return out;
    const std::vector<int16_t> x = SamplesOf(body);
    const size_t groups = (body.size() - 2) / 22;
    for (size_t g = 0; g < groups; ++g) {
        const size_t base = 11 * g; // x[base] is the carried sample
        PutU16(out, static_cast<uint16_t>(x[base]));
        for (int j = 1; j <= 11; ++j) {
            const int32_t a = x[base + static_cast<size_t>(j) - 1];
            const int32_t b = x[base + static_cast<size_t>(j)];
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
    const size_t groups = body.size() / (2 * n);
    for (size_t g = 0; g < groups; ++g) {
        int32_t sum = 0;
        for (unsigned k = 0; k < n; ++k)
            sum += x[g * n + k];
        PutU16(out, static_cast<uint16_t>(sum / static_cast<int32_t>(n)));
    }
    return out;
}

struct Paths {
    TempDir dir;
    std::string src = dir / "src.wav";
    std::string dst = dir / "dst.wav";
};

// Converts a mono file at `rate` holding `body` and returns the written file.
Bytes EvenOf(const Bytes& body, uint32_t rate)
{
    Paths p;
    WaveBuilder().Pcm(1, rate).DataBytes(body).WriteTo(p.src);
    WaveFile wave;
    EXPECT_TRUE(OpenAnalysed(wave, p.src));
    EXPECT_EQ(wave.ConvertToEven(p.dst), 1) << wave.lastError;
    return ReadFile(p.dst);
}

Bytes EightOf(const Bytes& body, uint32_t rate)
{
    Paths p;
    WaveBuilder().Pcm(1, rate).DataBytes(body).WriteTo(p.src);
    WaveFile wave;
    EXPECT_TRUE(OpenAnalysed(wave, p.src));
    EXPECT_EQ(wave.ConvertTo8kHz(p.dst), 1) << wave.lastError;
    return ReadFile(p.dst);
}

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
    for (size_t extra : {size_t{0}, size_t{21}}) {
        SCOPED_TRACE(extra);
        const Bytes body = SampleBytes(Noise(1 + 11000 + extra / 2, 3));
        Bytes cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(2 + 22000 + extra));
        const Bytes out = EvenOf(cut, 22050);
        EXPECT_EQ(GetU32(out, 40), 24000u);
        EXPECT_EQ(BodyOf(out), EvenReference(Bytes(cut.begin(), cut.begin() + 2 + 22000)));
    }
}

TEST(ConvertToEven, RampRisingBy1200BecomesRampRisingBy1100)
{
    const Bytes out = BodyOf(EvenOf(SampleBytes(Ramp(0, 1200, 23)), 22050));
    EXPECT_EQ(SamplesOf(out), Ramp(0, 1100, 24));
}

TEST(ConvertToEven, ConstantStaysConstant)
{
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
    const std::vector<int16_t> expected{0, -4, 5, -3, -2, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(out, expected);
}

TEST(ConvertToEven, BodyOfManyPiecesMatchesReference)
{
    // 3 full pieces of 600 groups, then 77 groups, then 15 dropped bytes.
    const Bytes full = SampleBytes(Noise(1 + 11 * (3 * 600 + 77) + 8, 17));
    const Bytes body(full.begin(), full.begin() + 2 + 22 * (3 * 600 + 77) + 15);
    const Bytes out = EvenOf(body, 44100);
    EXPECT_EQ(GetU32(out, 40), 24u * (3 * 600 + 77));
    EXPECT_EQ(BodyOf(out), EvenReference(body));
}

TEST(ConvertToEven, KernelCarriesLastSampleBetweenCalls)
{
    const std::vector<int16_t> in = Noise(1 + 11 * 7, 23);
    const Bytes expected = EvenReference(SampleBytes(in));
    int16_t carry = in[0];
    std::vector<int16_t> out(12 * 7);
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
        Paths p;
        const Bytes body = SampleBytes(Noise(1 + 11 * 40 + 5, 4)); // 2 + 880 + 10 bytes
        WaveBuilder().Chunk("fmt ", LongFormatBody(c.rate)).DataBytes(body).WriteTo(p.src);
        const uint32_t riffSize = GetU32(ReadFile(p.src), 4);
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, p.src));
        ASSERT_EQ(wave.ConvertToEven(p.dst), 1) << wave.lastError;

        Bytes format = LongFormatBody(c.rate);
        std::copy_n(U32(c.newRate).begin(), 4, format.begin() + 4);
        std::copy_n(U32(2 * c.newRate).begin(), 4, format.begin() + 8);
        const Bytes expected = Concat({Text("RIFF"), U32(riffSize - 892 + 24 * 40), Text("WAVE"), Text("fmt "),
                                       U32(21), format, Text("data"), U32(24 * 40)});
        const Bytes out = ReadFile(p.dst);
        EXPECT_EQ(Head(out, expected.size()), expected);
        EXPECT_EQ(out.size(), expected.size() + 24 * 40);
        EXPECT_EQ(wave.allowedOps, IsOpen);
    }
}

TEST(ConvertToEven, RiffSizeKeepsOtherChunks)
{
    Paths p;
    const Bytes body = SampleBytes(Noise(1 + 22, 5));
    WaveBuilder().Chunk("LIST", Bytes(12, 'l')).Pcm(1, 22050).DataBytes(body).WriteTo(p.src);
    const uint32_t riffSize = GetU32(ReadFile(p.src), 4);
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_EQ(wave.ConvertToEven(p.dst), 1) << wave.lastError;
    EXPECT_EQ(GetU32(ReadFile(p.dst), 4), riffSize - 46 + 48);
}

TEST(ConvertToEven, BodyTooShortForAGroupGivesEmptyData)
{
    for (size_t size : {size_t{1}, size_t{2}, size_t{23}}) {
        SCOPED_TRACE(size);
        const Bytes body(size, 0x11);
        const Bytes out = EvenOf(body, 22050);
        ASSERT_EQ(out.size(), 44u);
        EXPECT_EQ(GetU32(out, 40), 0u);
        EXPECT_EQ(GetU32(out, 4), 36u);
    }
}

TEST(ConvertToEven, SourceCutInsideBodyFailsWithReadError)
{
    // Pieces are 13200 bytes while more than 13200 remain; the rest is the last piece.
    struct Case {
        uint32_t groups;   // declared by the header
        size_t bodyBytes;  // actually in the file
        int number;
        size_t written;    // body bytes written before the failure
    } cases[] = {
        {1000, 2 + 5000, 11, 0},            // first of two pieces short
        {1800, 2 + 13200 + 100, 11, 14400}, // second of three pieces short
        {1000, 2 + 13200 + 100, 12, 14400}, // last piece short after a full one
        {1200, 2 + 13200 + 100, 12, 14400}, // exactly 13200 left is the last piece
        {100, 2 + 1000, 12, 0},             // the only piece short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.groups << " groups, " << c.bodyBytes << " bytes");
        Paths p;
        const Bytes body = SampleBytes(Noise(1 + 11 * c.groups, 6));
        WaveBuilder().Pcm(1, 44100).DataBytes(body).CutTo(44 + c.bodyBytes).WriteTo(p.src);
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, p.src));
        EXPECT_EQ(wave.ConvertToEven(p.dst), 0);
        EXPECT_EQ(wave.lastError, "ConvertToEven: Error while reading data (" + std::to_string(c.number) + ")");
        const Bytes out = ReadFile(p.dst);
        ASSERT_EQ(out.size(), 44 + c.written);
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
        Bytes body = SampleBytes(Noise(c.bodyBytes / 2 + 1, 8));
        body.resize(c.bodyBytes);
        const Bytes out = EightOf(body, c.rate);
        EXPECT_EQ(GetU32(out, 40), c.expected);
        EXPECT_EQ(out.size(), 44 + c.expected);
    }
}

TEST(ConvertTo8kHz, AveragesTruncateTowardZero)
{
    const std::vector<int16_t> in{-3, -4, 3, 4, -32768, -32768, 32767, 32767, -1, 0, 1, 0};
    const std::vector<int16_t> expected{-3, 3, -32768, 32767, 0, 0};
    EXPECT_EQ(SamplesOf(BodyOf(EightOf(SampleBytes(in), 16000))), expected);
}

TEST(ConvertTo8kHz, ConstantStaysConstant)
{
    for (uint32_t rate : {16000u, 24000u, 32000u, 40000u, 48000u}) {
        SCOPED_TRACE(rate);
        const unsigned n = rate / 8000;
        const std::vector<int16_t> in(n * 100, -7777);
        EXPECT_EQ(SamplesOf(BodyOf(EightOf(SampleBytes(in), rate))), std::vector<int16_t>(100, -7777));
    }
}

TEST(ConvertTo8kHz, EveryRateOverManyBlocksMatchesReference)
{
    // Three whole blocks of 15360 bytes, then some, with an odd byte at the end.
    const Bytes full = SampleBytes(Noise(3 * 7680 + 2161, 29));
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
    AverageGroups(samples.data(), 3, 3);
    EXPECT_EQ(samples[0], 2);
    EXPECT_EQ(samples[1], -2);
    EXPECT_EQ(samples[2], 30000);
}

TEST(ConvertTo8kHz, HeadersChangeExactly)
{
    Paths p;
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

    Bytes format = LongFormatBody(48000);
    std::copy_n(U32(8000).begin(), 4, format.begin() + 4);
    std::copy_n(U32(16000).begin(), 4, format.begin() + 8);
    const Bytes expected = Concat({Text("RIFF"), U32(riffSize - 16 - 17 - 3610 + 600), Text("WAVE"), Text("fmt "),
                                   U32(21), format, Text("data"), U32(600)});
    const Bytes out = ReadFile(p.dst);
    EXPECT_EQ(Head(out, expected.size()), expected);
    EXPECT_EQ(out.size(), expected.size() + 600);
    EXPECT_EQ(wave.allowedOps, IsOpen);
}

TEST(ConvertTo8kHz, SourceCutShortWritesWhatItReadAndKeepsHeaderLength)
{
    Paths p;
    const Bytes body = SampleBytes(Noise(6 * 5000, 13)); // 60000 bytes, E = 10000
    WaveBuilder().Pcm(1, 48000).DataBytes(body).CutTo(44 + 36000).WriteTo(p.src);
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_EQ(wave.ConvertTo8kHz(p.dst), 1) << wave.lastError;
    const Bytes out = ReadFile(p.dst);
    EXPECT_EQ(GetU32(out, 40), 10000u);
    EXPECT_EQ(BodyOf(out), EightReference(Head(body, 36000), 6));
}

// ---- The whole chain ---------------------------------------------------------

TEST(RateChain, TenSecondsAt44100EndAt8000)
{
    Paths p;
    const std::string even = p.dir / "even.wav";
    const std::string eight = p.dir / "eight.wav";
    WaveBuilder().Pcm(1, 44100).Data(Noise(441000, 40, 20000)).WriteTo(p.src);

    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    EXPECT_EQ(wave.GetDataSize(), 882000u);
    ASSERT_EQ(wave.ConvertToEven(even), 1) << wave.lastError;

    ASSERT_TRUE(OpenAnalysed(wave, even));
    EXPECT_EQ(wave.GetDataSize(), 962160u);
    EXPECT_EQ(wave.format.samplesPerSec, 48000u);
    EXPECT_EQ(wave.allowedOps, IsOpen | CanAdjustLevel | CanConvertTo8kHz | CanFilter | CanAddSpecChunk);
    ASSERT_EQ(wave.ConvertTo8kHz(eight), 1) << wave.lastError;

    ASSERT_TRUE(OpenAnalysed(wave, eight));
    EXPECT_EQ(wave.GetDataSize(), 160360u);
    EXPECT_EQ(wave.format.samplesPerSec, 8000u);
    EXPECT_EQ(wave.format.avgBytesPerSec, 16000u);
    EXPECT_EQ(wave.allowedOps, IsOpen | CanAdjustLevel | CanConvertToALaw | CanFilter | CanAddSpecChunk);
    EXPECT_EQ(std::filesystem::file_size(eight), 44u + 160360u);
}

// ---- Messages ---------------------------------------------------------------

namespace {

using Operation = int (*)(WaveFile&, const std::string&);

struct OperationCase {
    const char* name;
    uint32_t rate;         // a rate the operation accepts
    uint32_t refused[2];   // mono rates it refuses
    Operation run;
    // Numbers of: riff header, fmt header, fmt body, data header, write error.
    int riff, fmtHeader, fmtBody, dataHeader, write;
};

const OperationCase kOperations[] = {
    {"ConvertToEven", 22050, {16000, 8000}, [](WaveFile& w, const std::string& d) { return w.ConvertToEven(d); }, 5, 7, 8,
     10, 13},
    {"ConvertTo8kHz", 16000, {8000, 22050}, [](WaveFile& w, const std::string& d) { return w.ConvertTo8kHz(d); }, 11, 13, 14,
     16, 17},
};

void WriteSource(const std::string& path, uint32_t rate)
{
    WaveBuilder().Pcm(1, rate).Data(Noise(1 + 11 * 300, 14)).WriteTo(path);
}

std::string Message(const OperationCase& op, const char* what, int number)
{
    return std::string(op.name) + ": " + what + " (" + std::to_string(number) + ")";
}

} // namespace

TEST(RateMessages, IllegalCallWithoutTheBitLeavesDestinationAlone)
{
    for (const OperationCase& op : kOperations) {
        SCOPED_TRACE(op.name);
        const std::string expected = Message(op, "Illegal function call", 1);
        Paths p;
        WriteSource(p.src, op.rate);
        WaveFile wave;

        ASSERT_EQ(wave.Open(p.src), 1); // opened, not analysed
        EXPECT_EQ(op.run(wave, p.dst), 0);
        EXPECT_EQ(wave.lastError, expected);
        EXPECT_FALSE(std::filesystem::exists(p.dst));

        ASSERT_TRUE(OpenAnalysed(wave, p.src)); // the second call in a row
        EXPECT_EQ(op.run(wave, p.dst), 1) << wave.lastError;
        EXPECT_EQ(op.run(wave, p.dst), 0);
        EXPECT_EQ(wave.lastError, expected);
        EXPECT_EQ(wave.allowedOps, IsOpen);

        for (uint32_t rate : op.refused) {
            SCOPED_TRACE(rate);
            const std::string other = p.dir / ("other" + std::to_string(rate) + ".wav");
            WriteSource(p.src, rate);
            ASSERT_TRUE(OpenAnalysed(wave, p.src));
            EXPECT_EQ(op.run(wave, other), 0);
            EXPECT_EQ(wave.lastError, expected);
            EXPECT_EQ(wave.allowedOps, IsOpen);
            EXPECT_FALSE(std::filesystem::exists(other));
        }
    }
}

TEST(RateMessages, DestinationNamingSourceIsRefusedAndSourceKept)
{
    for (const OperationCase& op : kOperations) {
        SCOPED_TRACE(op.name);
        Paths p;
        WriteSource(p.src, op.rate);
        std::filesystem::create_symlink(p.src, p.dir / "link.wav");
        const Bytes before = ReadFile(p.src);
        for (const std::string& dest : {p.src, p.dir / "./src.wav", p.dir / "link.wav"}) {
            SCOPED_TRACE(dest);
            WaveFile wave;
            ASSERT_TRUE(OpenAnalysed(wave, p.src));
            EXPECT_EQ(op.run(wave, dest), 0);
            EXPECT_EQ(wave.lastError, Message(op, "Cannot open destination file", 2));
            EXPECT_EQ(ReadFile(p.src), before);
        }
    }
}

TEST(RateMessages, UncreatableDestination)
{
    for (const OperationCase& op : kOperations) {
        SCOPED_TRACE(op.name);
        Paths p;
        WriteSource(p.src, op.rate);
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, p.src));
        EXPECT_EQ(op.run(wave, p.dir / "missing/dst.wav"), 0);
        EXPECT_EQ(wave.lastError, Message(op, "Cannot open destination file", 3));
    }
}

TEST(RateMessages, WriteErrorIsReported)
{
    for (const OperationCase& op : kOperations) {
        SCOPED_TRACE(op.name);
        Paths p;
        WriteSource(p.src, op.rate);
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, p.src));
        EXPECT_EQ(op.run(wave, "/dev/full"), 0);
        EXPECT_EQ(wave.lastError, Message(op, "Error while writing destination file", op.write));
    }
}

TEST(RateMessages, SourceCutShortBeforeTheOperation)
{
    // The source (fmt at 12, 16 bytes; data at 36) is cut after Analyse. Each
    // header is written as soon as it is read, so the destination keeps what
    // came before the failure.
    struct Case {
        size_t cutTo;
        const char* what;
        int OperationCase::*number;
        size_t written;
    } cases[] = {
        {8, "Error while reading RIFF header", &OperationCase::riff, 0},
        {16, "Format chunk corrupted", &OperationCase::fmtHeader, 12},
        {30, "Error while reading format chunk", &OperationCase::fmtBody, 20},
        {40, "Data chunk corrupted", &OperationCase::dataHeader, 36},
    };
    for (const OperationCase& op : kOperations) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << op.name << " cut to " << c.cutTo);
            Paths p;
            WriteSource(p.src, op.rate);
            WaveFile wave;
            ASSERT_TRUE(OpenAnalysed(wave, p.src));
            std::filesystem::resize_file(p.src, c.cutTo);
            EXPECT_EQ(op.run(wave, p.dst), 0);
            EXPECT_EQ(wave.lastError, Message(op, c.what, op.*c.number));
            ASSERT_TRUE(std::filesystem::exists(p.dst));
            EXPECT_EQ(std::filesystem::file_size(p.dst), c.written);
        }
    }
}
