// Mono conversion and level adjustment: the frame rule, the DC measure, the
// gain and its saturation, the header changes and the refusal of a level too
// low. The messages every writing operation shares are in DestinationTest.cpp.

#include "wave/Level.h"
#include "tests/support/WaveAssertions.h"
#include "tests/support/WaveBuilder.h"
#include "tests/support/WaveBytes.h"
#include "wave/WaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;

namespace {

constexpr size_t kBlock = 15360;

// Target peak × 256 for 0 to 32 dB below full scale, as the product defines them.
constexpr std::array<uint32_t, 33> kLevels{
    8388607, 7476354, 6663308, 5938679, 5292853, 4717260, 4204263, 3747053, 3339564, 2976390, 2652710,
    2364230, 2107123, 1877975, 1673747, 1491728, 1329504, 1184922, 1056063, 941217,  838860,  747635,
    666330,  593867,  529285,  471726,  420426,  374705,  333956,  297639,  265271,  236423,  210712};

// Sample at byte `at`; a sample cut off at `end` reads its missing byte as 0.
int32_t SampleAt(const Bytes& body, size_t at, size_t end)
{
    const uint32_t low = body[at];
    const uint32_t high = at + 1 < end ? body[at + 1] : 0;
    return static_cast<int16_t>(low | (high << 8));
}

// Mean of two samples: the upper neighbour when the sum is odd, except that
// (L, L + 1) gives L.
int32_t MonoOf(int32_t left, int32_t right)
{
    const int32_t sum = left + right;
    if (sum % 2 == 0)
        return sum / 2;
    if (right == left + 1)
        return left;
    return (sum + 1) / 2; // sum + 1 is even, so this is exact for both signs
}

// Straightforward mono conversion of a whole stereo body: one sample per
// whole frame, the bytes of an incomplete last frame dropped.
Bytes MonoReference(const Bytes& body)
{
    Bytes out;
    for (size_t at = 0; at + 4 <= body.size(); at += 4) {
        const int32_t left = static_cast<int16_t>(GetU16(body, at));
        const int32_t right = static_cast<int16_t>(GetU16(body, at + 2));
        PutU16(out, static_cast<uint16_t>(MonoOf(left, right)));
    }
    return out;
}

struct LevelPlan {
    int32_t dc = 0;
    int64_t peak = 0;
    uint32_t gain = 0;
    bool refused = false;
};

// The measuring pass written out plainly: blocks of 15360 bytes, one
// contribution per block (its sum divided by its length in bytes), the offset
// twice their average.
LevelPlan MeasureReference(const Bytes& body, int levelIndex)
{
    int32_t max = 0;
    int32_t min = 0;
    int64_t total = 0;
    int64_t blocks = 0;
    for (size_t at = 0; at < body.size(); at += kBlock) {
        const size_t end = std::min(body.size(), at + kBlock);
        int32_t sum = 0;
        for (size_t i = at; i < end; i += 2) {
            const int32_t s = SampleAt(body, i, end);
            if (s > max)
                max = s;
            else if (s < min)
                min = s;
            sum += s;
        }
        total += sum / static_cast<int32_t>(end - at);
        ++blocks;
    }
    LevelPlan plan;
    if (blocks == 0)
        return plan;
    plan.dc = static_cast<int32_t>(2 * total / blocks);
    const int64_t pos = int64_t{max} - plan.dc;
    const int64_t neg = int64_t{plan.dc} - min;
    plan.peak = neg > pos ? neg - 1 : pos;
    plan.refused = plan.peak < 768;
    if (!plan.refused)
        plan.gain = static_cast<uint32_t>(kLevels[static_cast<size_t>(levelIndex)] / plan.peak);
    return plan;
}

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// The writing pass: ((s − dc) × gain) / 256 truncated toward zero, clamped,
// the output as long as the input (an odd last byte keeps its low byte).
Bytes AdjustReference(const Bytes& body, const LevelPlan& plan)
{
    Bytes out;
    for (size_t i = 0; i < body.size(); i += 2) {
        const int32_t s = SampleAt(body, i, body.size());
        const int16_t y = Clamp16((int64_t{s} - plan.dc) * plan.gain / 256);
        PutU16(out, static_cast<uint16_t>(y));
    }
    out.resize(body.size());
    return out;
}

// A `fmt ` body longer than 18 bytes whose extra bytes must come through unchanged.
Bytes LongFormatBody(uint16_t channels, uint32_t rate)
{
    Bytes body = FormatBody(1, channels, rate, 16, 22);
    body[16] = 4; // extraSize
    body[17] = 0;
    body[18] = 0xAB;
    body[19] = 0xCD;
    body[20] = 0xEF;
    body[21] = 0x01;
    return body;
}

// Samples v and −v for each noise value, so the sum stays near zero and the
// offset measures 0.
std::vector<int16_t> BalancedNoise(size_t pairs, uint32_t seed, int amplitude)
{
    std::vector<int16_t> out;
    for (int16_t v : Noise(pairs, seed, amplitude)) {
        const int16_t s = v == -32768 ? int16_t{-32767} : v;
        out.push_back(s);
        out.push_back(static_cast<int16_t>(-s));
    }
    return out;
}

// Adjusts a mono 8000 Hz file holding `body` and returns the written file.
Bytes AdjustBody(const Bytes& body, int levelIndex, std::string* error = nullptr)
{
    return RunOperation(
        WaveBuilder().Pcm(1, 8000).DataBytes(body).Build(),
        [&](WaveFile& w, const std::string& d) { return w.AdjustLevel(d, levelIndex); }, error);
}

// Converts a stereo 44100 Hz file holding `body` and returns the written body.
Bytes MonoBody(const Bytes& body)
{
    return BodyOf(RunOperation(WaveBuilder().Pcm(2, 44100).DataBytes(body).Build(),
                               [](WaveFile& w, const std::string& d) { return w.ConvertToMono(d); }));
}

} // namespace

// ---- ConvertToMono ---------------------------------------------------------

TEST(ConvertToMono, FramesGiveTheMeanRoundedAsSpecified)
{
    struct Case {
        int16_t left, right, mono;
    } cases[] = {
        {100, 50, 75},
        {50, 100, 75},
        {1, 0, 1},
        {0, 1, 0},
        {-32768, 32767, 0},
        {32767, -32768, 0},
        {32767, 32767, 32767},
        {-32768, -32768, -32768},
        {0, 3, 2},
        {3, 0, 2},
        {0, -3, -1},
        {-3, 0, -1},
        {-1, 0, -1},
        {0, -1, 0},
        {-5, -4, -5},
        {-4, -5, -4},
    };
    std::vector<int16_t> frames;
    for (const Case& c : cases) {
        frames.push_back(c.left);
        frames.push_back(c.right);
    }
    const std::vector<int16_t> mono = SamplesOf(MonoBody(SampleBytes(frames)));
    ASSERT_EQ(mono.size(), std::size(cases));
    for (size_t i = 0; i < mono.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "(" << cases[i].left << ", " << cases[i].right << ")");
        EXPECT_EQ(mono[i], cases[i].mono);
    }
}

TEST(ConvertToMono, RandomFramesAcrossBlocksMatchReference)
{
    // 50000 frames cross 13 blocks of 15360 bytes.
    const Bytes body = SampleBytes(Noise(100000, 7));
    EXPECT_EQ(MonoBody(body), MonoReference(body));
}

TEST(ConvertToMono, KernelMatchesReferenceOnRandomFrames)
{
    const std::vector<int16_t> frames = Noise(200000, 11);
    std::vector<int16_t> mono(frames.size() / 2);
    StereoToMono(frames.data(), mono.size(), mono.data());
    for (size_t i = 0; i < mono.size(); ++i)
        ASSERT_EQ(mono[i], MonoOf(frames[2 * i], frames[2 * i + 1])) << "frame " << i;
}

TEST(ConvertToMono, DropsIncompleteLastFrame)
{
    // Bodies of 4k + r bytes; the output is one sample per whole frame.
    const Bytes tail = SampleBytes(std::vector<int16_t>{1000, -3000, -7, 12345, 1000, 0x0310});
    for (size_t extra : {size_t{9}, size_t{10}, size_t{11}, size_t{12}}) {
        SCOPED_TRACE(extra);
        Bytes body = SampleBytes(Noise(kBlock / 2, 3)); // one whole block first
        body.insert(body.end(), tail.begin(), tail.end());
        body.resize(kBlock + extra);
        const Bytes out = MonoBody(body);
        EXPECT_EQ(out.size(), body.size() / 4 * 2);
        EXPECT_EQ(out, MonoReference(body));
    }
    // Three bytes are no frame at all.
    const Bytes body = SampleBytes(std::vector<int16_t>{1000, 0x0310});
    EXPECT_EQ(MonoBody(Bytes(body.begin(), body.begin() + 3)).size(), 0u);
}

TEST(ConvertToMono, HeadersChangeExactly)
{
    TempPaths p;
    const std::vector<int16_t> samples = Noise(1002, 5);
    WaveBuilder()
        .Chunk("LIST", Bytes(10, 'x'))
        .Chunk("fmt ", LongFormatBody(2, 44100))
        .Data(samples)
        .Chunk("junk", Bytes(6, 'y'))
        .WriteTo(p.src);
    const Bytes source = ReadFile(p.src);
    const uint32_t riffSize = GetU32(source, 4);
    const uint32_t dataSize = 2004;

    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_EQ(wave.ConvertToMono(p.dst), 1) << wave.lastError;

    Bytes format = LongFormatBody(2, 44100);
    format[2] = 1;            // channels
    SetU32(format, 8, 88200); // avgBytesPerSec 176400 / 2
    format[12] = 2;           // blockAlign 4 / 2
    const Bytes expectedHeader = WaveHeader(riffSize - 8 * 2 - 16 - dataSize / 2, format, dataSize / 2);
    const Bytes out = ReadFile(p.dst);
    ASSERT_EQ(out.size(), expectedHeader.size() + dataSize / 2);
    EXPECT_EQ(Head(out, expectedHeader.size()), expectedHeader);
    EXPECT_TRUE(StatesItsLength(out));
}

TEST(ConvertToMono, PartialFrameLeavesAnEvenDataSize)
{
    // 8 kHz stereo with 1, 2 or 3 bytes after its last frame: five frames
    // give ten bytes, so the result is whole 16-bit samples and every later
    // step (GetData refuses odd lengths) takes it.
    for (size_t extra : {size_t{1}, size_t{2}, size_t{3}}) {
        SCOPED_TRACE(extra);
        TempPaths p;
        const Bytes body = SampleBytes(Noise(12, 2));
        WaveBuilder().Pcm(2, 8000).DataBytes(Bytes(body.begin(), body.begin() + 20 + extra)).WriteTo(p.src);
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, p.src));
        ASSERT_EQ(wave.ConvertToMono(p.dst), 1) << wave.lastError;
        const Bytes out = ReadFile(p.dst);
        EXPECT_EQ(GetU32(out, 40), 10u);
        EXPECT_TRUE(StatesItsLength(out));
        EXPECT_EQ(out.size(), 44u + 10u);
        ASSERT_TRUE(OpenAnalysed(wave, p.dst));
        EXPECT_TRUE(wave.GetData(0, 0)) << wave.lastError;
    }
}

TEST(ConvertToMono, ResultAnalysesAsMono)
{
    TempPaths p;
    WaveBuilder().Pcm(2, 8000).Data({1, 2, 3, 4}).WriteTo(p.src);
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_EQ(wave.ConvertToMono(p.dst), 1);
    EXPECT_EQ(wave.lastError, "");
    EXPECT_EQ(wave.allowedOps, IsOpen);
    WaveFile result;
    ASSERT_TRUE(OpenAnalysed(result, p.dst));
    EXPECT_EQ(result.allowedOps, IsOpen | CanAdjustLevel | CanConvertToALaw | CanFilter | CanAddSpecChunk);
}

// ---- AdjustLevel -------------------------------------------------------------

TEST(AdjustLevel, LevelTableHoldsTheTargetPeaks)
{
    ASSERT_EQ(LevelTable.size(), kLevels.size());
    for (size_t i = 0; i < kLevels.size(); ++i)
        EXPECT_EQ(LevelTable[i], kLevels[i]) << "index " << i;
}

TEST(AdjustLevel, EveryLevelIndexMatchesReference)
{
    std::vector<int16_t> samples = Noise(3000, 9, 12000);
    samples.push_back(-15000);
    const Bytes body = SampleBytes(samples);
    for (int index = 0; index <= 32; ++index) {
        SCOPED_TRACE(index);
        const LevelPlan plan = MeasureReference(body, index);
        ASSERT_FALSE(plan.refused);
        EXPECT_EQ(BodyOf(AdjustBody(body, index)), AdjustReference(body, plan));
    }
}

TEST(AdjustLevel, SilenceIsRefusedAndLeavesEmptyDestination)
{
    TempPaths p;
    WaveBuilder().Pcm(1, 8000).Data(std::vector<int16_t>(20000, 0)).WriteTo(p.src);
    WriteFile(p.dst, Bytes(100, 'z'));
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    EXPECT_EQ(wave.AdjustLevel(p.dst, 2), 0);
    EXPECT_EQ(wave.lastError, "AdjustLevel: Level too low (5)");
    ASSERT_TRUE(std::filesystem::exists(p.dst));
    EXPECT_EQ(std::filesystem::file_size(p.dst), 0u);
}

TEST(AdjustLevel, PeakBelow768IsRefusedAnd768Accepted)
{
    // dc 0 in both; the peak is 767 and 768.
    std::string error;
    AdjustBody(SampleBytes(std::vector<int16_t>{767, -767, 5}), 0, &error);
    EXPECT_EQ(error, "AdjustLevel: Level too low (5)");
    const Bytes out = AdjustBody(SampleBytes(std::vector<int16_t>{768, -768, 5}), 0, &error);
    EXPECT_EQ(error, "");
    // gain 8388607 / 768 = 10922
    EXPECT_EQ(SamplesOf(BodyOf(out)), (std::vector<int16_t>{32766, -32766, 213}));
}

TEST(AdjustLevel, RemovesOffsetAndCentresSine)
{
    // Sine of amplitude 10000 on +1000, 80 samples a period, whole periods in
    // every block: each block sums to 1000 per sample, so dc is exactly 1000.
    std::vector<int16_t> half(40);
    for (size_t k = 0; k < half.size(); ++k)
        half[k] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * 3.14159265358979 * double(k) / 80)));
    std::vector<int16_t> samples;
    for (int period = 0; period < 200; ++period) {
        for (int16_t s : half)
            samples.push_back(static_cast<int16_t>(1000 + s));
        for (int16_t s : half)
            samples.push_back(static_cast<int16_t>(1000 - s));
    }
    const std::vector<int16_t> out = SamplesOf(BodyOf(AdjustBody(SampleBytes(samples), 2)));
    ASSERT_EQ(out.size(), samples.size());
    const int32_t gain = 6663308 / 10000;
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 10000 * gain / 256);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -(10000 * gain / 256));
    int64_t sum = 0;
    for (int16_t s : out)
        sum += s;
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[20], 10000 * gain / 256);
}

TEST(AdjustLevel, PeakIsTheFartherExtremeWithNegativeSideLessOne)
{
    struct Case {
        const char* name;
        std::vector<int16_t> in;
        int index;
        std::vector<int16_t> out;
    } cases[] = {
        // pos 1000, neg 1000: peak 1000, gain 8388.
        {"symmetric", {1000, -1000}, 0, {32765, -32765}},
        // pos 999, neg 1000: peak 999, gain 4208 (peak 1000 would give 4204).
        {"negative side larger", {999, -1000}, 6, {16421, -16437}},
        // min -32768, dc +50, max 150: neg 32818, peak 32817, gain 255.
        {"large negative excursion with offset",
         [] {
             std::vector<int16_t> v{-32768, 68};
             v.insert(v.end(), 328, 150);
             v.insert(v.end(), 100, 50);
             return v;
         }(),
         0,
         [] {
             std::vector<int16_t> v{-32689, 17};
             v.insert(v.end(), 328, 99);
             v.insert(v.end(), 100, 0);
             return v;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const Bytes out = AdjustBody(SampleBytes(c.in), c.index, &error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(SamplesOf(BodyOf(out)), c.out);
    }
}

TEST(AdjustLevel, FullScaleWithoutOffsetAtIndexZeroIsUnchanged)
{
    std::vector<int16_t> samples{32767, -32768};
    const std::vector<int16_t> noise = BalancedNoise(4000, 4, 32767);
    samples.insert(samples.end(), noise.begin(), noise.end());
    const Bytes body = SampleBytes(samples);
    const LevelPlan plan = MeasureReference(body, 0);
    ASSERT_EQ(plan.dc, 0);
    ASSERT_EQ(plan.peak, 32767);
    ASSERT_EQ(plan.gain, 256u);
    EXPECT_EQ(BodyOf(AdjustBody(body, 0)), body);
}

TEST(AdjustLevel, ResultsBelowRangeSaturateInsteadOfWrapping)
{
    // dc 0, max 31775, min -31776: peak 31775 (neg - 1), gain 264. The minimum
    // would come to -32769 and wrap to +32767 without saturation.
    const std::vector<int16_t> in{-31776, 31775, 255, -255, 20000, -20000, 12345, -12345, 1};
    const std::vector<int16_t> expected{-32768, 32767, 262, -262, 20625, -20625, 12730, -12730, 1};
    EXPECT_EQ(SamplesOf(BodyOf(AdjustBody(SampleBytes(in), 0))), expected);
}

TEST(AdjustLevel, KernelClampsOnlyOutOfRangeResults)
{
    const std::vector<int16_t> in{-32768, -32767, -100, 0, 99, 32767};
    std::vector<int16_t> out(in.size());
    ApplyLevel(in.data(), in.size(), -50, 300, out.data());
    for (size_t i = 0; i < in.size(); ++i) {
        SCOPED_TRACE(in[i]);
        EXPECT_EQ(out[i], Clamp16((int64_t{in[i]} + 50) * 300 / 256));
    }
    EXPECT_EQ(out[2], -58); // -50 × 300 / 256 = -58.6, truncated toward zero
    EXPECT_EQ(out[5], 32767);
    EXPECT_EQ(out[0], -32768);
}

TEST(AdjustLevel, OffsetIsAveragedPerBlockWithTheShortLastBlockWeighingFully)
{
    // Three whole blocks and a short one, each on its own offset.
    const int offsets[] = {300, -700, 1234, 4000};
    const size_t lengths[] = {7680, 7680, 7680, 501};
    std::vector<int16_t> samples;
    uint32_t seed = 20;
    for (size_t b = 0; b < 4; ++b)
        for (int16_t v : Noise(lengths[b], seed++, 6000))
            samples.push_back(static_cast<int16_t>(v + offsets[b]));
    const Bytes body = SampleBytes(samples);
    const LevelPlan plan = MeasureReference(body, 3);

    // The fixture tells a per-block average from a plain mean over all samples.
    int64_t sum = 0;
    for (int16_t s : samples)
        sum += s;
    ASSERT_NE(plan.dc, static_cast<int32_t>(sum / int64_t(samples.size())));
    EXPECT_EQ(BodyOf(AdjustBody(body, 3)), AdjustReference(body, plan));
}

TEST(AdjustLevel, OddBodyDropsTheLastByte)
{
    // (-1000, 1000, 0xC8): the half sample is neither measured nor written,
    // so dc stays 0 and the peak 1000.
    const Bytes body{0x18, 0xFC, 0xE8, 0x03, 0xC8};
    const Bytes whole = Head(body, 4);
    const LevelPlan plan = MeasureReference(whole, 0);
    ASSERT_EQ(plan.dc, 0);
    ASSERT_EQ(plan.peak, 1000);
    const Bytes written = AdjustBody(body, 0);
    EXPECT_EQ(GetU32(written, 40), 4u);
    EXPECT_TRUE(StatesItsLength(written));
    EXPECT_EQ(BodyOf(written), AdjustReference(whole, plan));

    // The same over several blocks with an odd total length.
    const Bytes longWhole = SampleBytes(Noise(20000, 31, 9000));
    Bytes longBody = longWhole;
    longBody.push_back(0x7F);
    EXPECT_EQ(BodyOf(AdjustBody(longBody, 5)), AdjustReference(longWhole, MeasureReference(longWhole, 5)));
}

TEST(AdjustLevel, OutputPeakComesNearTheTargetLevel)
{
    struct Case {
        int index;
        int target;
    } cases[] = {{2, 26028}, {14, 6538}, {0, 32767}};
    std::vector<int16_t> samples = BalancedNoise(3000, 8, 999);
    samples.push_back(1000);
    samples.push_back(-1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::vector<int16_t> out = SamplesOf(BodyOf(AdjustBody(SampleBytes(samples), c.index)));
        const int peak =
            std::max<int>(*std::max_element(out.begin(), out.end()), -*std::min_element(out.begin(), out.end()));
        EXPECT_NEAR(peak, c.target, 6);
        EXPECT_EQ(static_cast<uint32_t>(c.target), kLevels[static_cast<size_t>(c.index)] / 256);
    }
}

TEST(AdjustLevel, HeadersChangeExactly)
{
    TempPaths p;
    const std::vector<int16_t> samples = Noise(501, 6);
    WaveBuilder()
        .Chunk("LIST", Bytes(10, 'x'))
        .Chunk("fmt ", LongFormatBody(1, 16000))
        .Chunk("cue ", Bytes(3, 'c'))
        .Data(samples)
        .WriteTo(p.src);
    const Bytes source = ReadFile(p.src);
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_EQ(wave.AdjustLevel(p.dst, 14), 1) << wave.lastError;
    const Bytes expectedHeader = WaveHeader(GetU32(source, 4) - 16 - 13, LongFormatBody(1, 16000), 1002);
    const Bytes out = ReadFile(p.dst);
    ASSERT_EQ(out.size(), expectedHeader.size() + 1002);
    EXPECT_EQ(Head(out, expectedHeader.size()), expectedHeader);
    EXPECT_EQ(wave.allowedOps, IsOpen);
}

// ---- A body that ends early ---------------------------------------------------

namespace {

struct OperationCase {
    OperationUnderTest op;
    uint16_t channels; // of a source the operation accepts
};

const OperationCase kOperations[] = {
    {{"ConvertToMono", CanConvertToMono, [](WaveFile& w, const std::string& d) { return w.ConvertToMono(d); }}, 2},
    {{"AdjustLevel", CanAdjustLevel, [](WaveFile& w, const std::string& d) { return w.AdjustLevel(d, 2); }}, 1},
};

// An 8000 Hz source of `channels` channels: fmt at 12 with 16 bytes, data at 36.
Bytes SourceOf(uint16_t channels)
{
    return WaveBuilder().Pcm(channels, 8000).Data(BalancedNoise(2000, 12, 20000)).Build();
}

} // namespace

TEST(LevelMessages, SourceRewrittenWithLessDataFailsWithReadError)
{
    // The headers written state the body Open found; a body that then ends
    // early makes them untrue, so the operation fails and says so.
    const int readError[] = {11, 13};
    for (size_t i = 0; i < std::size(kOperations); ++i) {
        const OperationCase& c = kOperations[i];
        SCOPED_TRACE(c.op.name);
        TempPaths p;
        WriteFile(p.src, SourceOf(c.channels));
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, p.src));
        std::filesystem::resize_file(p.src, 44 + 400);
        EXPECT_EQ(c.op.run(wave, p.dst), 0);
        EXPECT_EQ(wave.lastError, OperationMessage(c.op.name, "Error while reading data", readError[i]));
    }
}
