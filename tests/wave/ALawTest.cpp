// A-law: the level table, the encoder, the conversion of an 8 kHz PCM file
// to an A-law WAVE file and the "RAZA" chunk added behind its format.

#include "wave/ALaw.h"
#include "tests/support/WaveAssertions.h"
#include "tests/support/WaveBuilder.h"
#include "tests/support/WaveBytes.h"
#include "wave/WaveFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// Level of a 7-bit code by the segment table: each run of 16 codes starts at
// a first level and climbs by a fixed step.
int TableLevel(int code)
{
    static constexpr int first[8] = {8, 264, 528, 1056, 2112, 4096, 8448, 16896};
    static constexpr int step[8] = {16, 16, 32, 64, 128, 256, 512, 1024};
    return first[code / 16] + step[code / 16] * (code % 16);
}

// The octet by the nearest-level rule, searched the plain way: count the
// levels 0 to 126 not above the magnitude, then step back when the lower
// neighbour is strictly nearer.
uint8_t NearestLevelOctet(int sample)
{
    const int m = std::abs(sample);
    int i = 0;
    for (int code = 0; code < 127; ++code) {
        if (TableLevel(code) <= m)
            ++i;
    }
    if (i > 0 && i < 127 && m - TableLevel(i - 1) < TableLevel(i) - m)
        --i;
    return static_cast<uint8_t>((sample >= 0 ? 0x80 + i : i) ^ 0x55);
}

// Standard G.711 A-law expansion, on the 16-bit scale.
int DecodeG711(uint8_t octet)
{
    const int v = octet ^ 0x55;
    const int segment = (v >> 4) & 0x07;
    int magnitude = ((v & 0x0F) << 4) + 8;
    if (segment > 0)
        magnitude = (((v & 0x0F) << 4) + 0x108) << (segment - 1);
    return (v & 0x80) != 0 ? magnitude : -magnitude;
}

Bytes Encoded(const std::vector<int16_t>& samples)
{
    Bytes out;
    for (int16_t s : samples)
        out.push_back(NearestLevelOctet(s));
    return out;
}

// The A-law file as the conversion must write it, field by field.
Bytes ALawFile(uint32_t riffSize, const Bytes& body)
{
    Bytes format;
    PutU16(format, 6);    // A-law
    PutU16(format, 1);    // channels
    PutU32(format, 8000); // samples per second
    PutU32(format, 8000); // bytes per second
    PutU16(format, 1);    // block align
    PutU16(format, 8);    // bits per sample
    PutU16(format, 0);    // no extra format bytes
    return Concat({WaveHeader(riffSize, format, static_cast<uint32_t>(body.size())), body});
}

// The 12-byte chunk that AddSpecChunk inserts.
Bytes RazaChunk(uint32_t value)
{
    Bytes out{'R', 'A', 'Z', 'A'};
    PutU32(out, 4);
    PutU32(out, value);
    return out;
}

const OperationUnderTest kConvertToALaw{"ConvertToALaw", CanConvertToALaw,
                                        [](WaveFile& w, const std::string& d) { return w.ConvertToALaw(d); }};

// Opens the source without analysing it and sets the bit by hand, as the
// output step does.
testing::AssertionResult OpenWithSpecBit(WaveFile& wave, const std::string& path)
{
    const testing::AssertionResult opened = OpenOnly(wave, path);
    wave.allowedOps |= CanAddSpecChunk;
    return opened;
}

// AddSpecChunk with `value` on a source prepared by OpenWithSpecBit.
OperationUnderTest AddSpecChunkCall(uint32_t value)
{
    return {"AddSpecChunk", CanAddSpecChunk,
            [value](WaveFile& w, const std::string& d) { return w.AddSpecChunk(d, value); }, OpenWithSpecBit};
}

// A small A-law file of the kind ConvertToALaw writes: `fmt ` header at 12,
// its 18-byte body at 20, `data` header at 38, body at 46.
Bytes SmallALawFile() { return WaveBuilder().Format(6, 1, 8000, 8, 18).DataBytes(Bytes(1000, 0xD5)).Build(); }

} // namespace

// ---- Levels and encoder -------------------------------------------------------

TEST(ALawLevels, FollowTheSegmentTable)
{
    const std::pair<int, int> ends[] = {{0, 8},     {15, 248},    {16, 264},    {31, 504},   {32, 528},  {47, 1008},
                                        {48, 1056}, {63, 2016},   {64, 2112},   {79, 4032},  {80, 4096}, {95, 7936},
                                        {96, 8448}, {111, 16128}, {112, 16896}, {127, 32256}};
    for (const auto& [code, level] : ends) {
        EXPECT_EQ(TableLevel(code), level) << code;
        EXPECT_EQ(ALawLevels[static_cast<size_t>(code)], level) << code;
    }
    for (int code = 0; code < 128; ++code)
        EXPECT_EQ(ALawLevels[static_cast<size_t>(code)], TableLevel(code)) << code;
}

TEST(EncodeALaw, EverySampleGetsTheNearestLevelCode)
{
    size_t differences = 0;
    for (int s = -32768; s <= 32767; ++s) {
        const uint8_t expected = NearestLevelOctet(s);
        const uint8_t actual = EncodeALaw(static_cast<int16_t>(s));
        if (actual != expected && differences++ < 5)
            ADD_FAILURE() << "sample " << s << ": " << +actual << " instead of " << +expected;
    }
    EXPECT_EQ(differences, 0u);
}

TEST(EncodeALaw, ListedSamplesGiveListedOctets)
{
    const struct {
        int sample;
        uint8_t octet;
    } cases[] = {
        {0, 0xD5},      {15, 0xD5},     {16, 0xD4},    {-16, 0x54},    {-1, 0x55},    {32767, 0xAA},
        {-32768, 0x2A}, {516, 0xF5},    {515, 0xCA},   {-516, 0x75},   {4063, 0x9A},  {4064, 0x85},
        {4223, 0x85},   {4224, 0x84},   {-4064, 0x05}, {30719, 0xA8},  {30720, 0xAB}, {31231, 0xAB},
        {31232, 0xAA},  {-31232, 0x2A}, {32256, 0xAA}, {-31231, 0x2B},
    };
    for (const auto& c : cases)
        EXPECT_EQ(+EncodeALaw(static_cast<int16_t>(c.sample)), +c.octet) << "sample " << c.sample;
}

TEST(EncodeALaw, ArrayFormMatchesSingleSamples)
{
    std::vector<int16_t> all;
    for (int s = -32768; s <= 32767; ++s)
        all.push_back(static_cast<int16_t>(s));
    Bytes out(all.size());
    EncodeALaw(all.data(), out.data(), all.size());
    Bytes expected;
    for (int16_t s : all)
        expected.push_back(EncodeALaw(s));
    EXPECT_TRUE(SameValues(out, expected));
}

TEST(EncodeALaw, EveryOctetDecodesWithG711ToItsLevel)
{
    for (int octet = 0; octet < 256; ++octet) {
        const int v = octet ^ 0x55;
        const int code = v & 0x7F;
        // Segment 5 decodes 128 above the level that the encoder searches.
        const int level = ALawLevels[static_cast<size_t>(code)] + (code / 16 == 5 ? 128 : 0);
        EXPECT_EQ(DecodeG711(static_cast<uint8_t>(octet)), (v & 0x80) != 0 ? level : -level) << "octet " << octet;
    }
}

TEST(DecodeALaw, EveryOctetGivesTheG711Expansion)
{
    std::array<uint8_t, 256> octets{};
    for (size_t octet = 0; octet < octets.size(); ++octet) {
        octets[octet] = static_cast<uint8_t>(octet);
        EXPECT_EQ(DecodeALaw(octets[octet]), DecodeG711(octets[octet])) << "octet " << octet;
    }
    // The array form gives the same samples, for a run that starts and ends
    // inside the block as well as for the whole of it.
    std::array<int16_t, 256> samples{};
    DecodeALaw(octets.data(), samples.data(), samples.size());
    for (size_t octet = 0; octet < octets.size(); ++octet)
        EXPECT_EQ(samples[octet], DecodeALaw(octets[octet])) << "octet " << octet;
    std::array<int16_t, 256> part{};
    DecodeALaw(octets.data() + 3, part.data(), 250);
    EXPECT_EQ(part[0], DecodeALaw(3));
    EXPECT_EQ(part[249], DecodeALaw(252));
    EXPECT_EQ(part[250], 0);
}

TEST(EncodeALaw, EverySampleDecodesWithG711ToTheNearestLevel)
{
    size_t failures = 0;
    for (int s = -32768; s <= 32767; ++s) {
        const int decoded = DecodeG711(EncodeALaw(static_cast<int16_t>(s)));
        const int m = std::abs(s);
        const bool signOk = s >= 0 ? decoded > 0 : decoded < 0;
        int level = std::abs(decoded);
        if (level >= 4224 && level <= 8064)
            level -= 128;
        bool nearest = true;
        if (m >= 31232) {
            nearest = level == 32256;
        } else {
            // No level strictly nearer, and of two equally near the upper one.
            for (int code = 0; code < 128; ++code) {
                const int other = TableLevel(code);
                if (std::abs(other - m) < std::abs(level - m) ||
                    (std::abs(other - m) == std::abs(level - m) && other > level))
                    nearest = false;
            }
        }
        if ((!signOk || !nearest) && failures++ < 5)
            ADD_FAILURE() << "sample " << s << " decodes to " << decoded;
    }
    EXPECT_EQ(failures, 0u);
}

// ---- ConvertToALaw -------------------------------------------------------------

TEST(ConvertToALaw, TenSecondSourceGivesByteExactFile)
{
    std::vector<int16_t> samples = Noise(80000, 51);
    const int16_t listed[] = {0, 15, 16, -16, 32767, -32768, 516, 515, 4063, 4064, 4223, 4224};
    std::copy(std::begin(listed), std::end(listed), samples.begin() + 7675); // across the first block border
    const Bytes source = PcmFile(1, 8000, samples);
    ASSERT_EQ(source.size(), 160044u);
    ASSERT_EQ(GetU32(source, 4), 160036u);

    const Bytes out = RunOperation(kConvertToALaw, source);
    ASSERT_EQ(out.size(), 80046u);
    EXPECT_EQ(GetU32(out, 4), 80038u);
    EXPECT_EQ(Slice(out, 16, 38),
              (Bytes{18, 0, 0, 0, 6, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 0, 0}));
    EXPECT_EQ(GetU32(out, 42), 80000u);
    const Bytes expected = ALawFile(80038, Encoded(samples));
    EXPECT_EQ(Slice(out, 0, 46), Slice(expected, 0, 46));
    EXPECT_TRUE(SameValues(out, expected));
}

TEST(ConvertToALaw, OddDataLengthDropsTheHalfSample)
{
    for (size_t k : {size_t{3}, size_t{7680}, size_t{7681}}) {
        SCOPED_TRACE(k);
        const std::vector<int16_t> samples = Noise(k, 52);
        Bytes body = SampleBytes(samples);
        body.push_back(0x7F);
        const Bytes source = WaveBuilder().Pcm(1, 8000).DataBytes(body).Build();
        const uint32_t riff = GetU32(source, 4);
        ASSERT_EQ(riff, 2 * k + 37);
        const Bytes out = RunOperation(kConvertToALaw, source);
        // The RIFF size counts the k bytes written: 4 + 26 + 8 + k.
        EXPECT_TRUE(SameValues(out, ALawFile(static_cast<uint32_t>(38 + k), Encoded(samples))));
        EXPECT_EQ(GetU32(out, 42), k);
        EXPECT_TRUE(StatesItsLength(out));
    }
}

TEST(ConvertToALaw, DropsFormatBytesBeyondEighteen)
{
    Bytes format = FormatBody(1, 1, 8000, 16, 22);
    format[16] = 4; // extraSize
    format[18] = 0xAB;
    format[19] = 0xCD;
    format[20] = 0xEF;
    format[21] = 0x01;
    const std::vector<int16_t> samples = Noise(1000, 53);
    const Bytes source = WaveBuilder().Chunk("fmt ", format).Data(samples).Build();
    const uint32_t riff = GetU32(source, 4);
    const Bytes out = RunOperation(kConvertToALaw, source);
    EXPECT_TRUE(SameValues(out, ALawFile(riff - 1000 - 22 + 18, Encoded(samples))));
    EXPECT_TRUE(StatesItsLength(out));
}

TEST(ConvertToALaw, RiffSizeCountsOnlyTheChunksWritten)
{
    const std::vector<int16_t> samples = Noise(600, 54);
    // One chunk between `fmt ` and `data`, one of odd size behind `data`, and
    // a RIFF size that does not match the file: none of them is counted.
    const Bytes source = WaveBuilder()
                             .Pcm(1, 8000)
                             .Chunk("LIST", Bytes(10, 0x11))
                             .Data(samples)
                             .Chunk("junk", Bytes(5, 0x22))
                             .RiffSize(5000)
                             .Build();
    const Bytes out = RunOperation(kConvertToALaw, source);
    EXPECT_TRUE(SameValues(out, ALawFile(4 + 26 + 8 + 600, Encoded(samples))));
    EXPECT_TRUE(StatesItsLength(out));
}

TEST(ConvertToALaw, OutputIsRefusedByAnalyse)
{
    const TempPaths p;
    RunOperation(p, PcmFile(1, 8000, Noise(1000, 55)), kConvertToALaw.run);
    WaveFile wave;
    int formatRead = 0;
    ASSERT_EQ(wave.Open(p.dst), 1) << wave.lastError;
    EXPECT_EQ(wave.Analyse(formatRead), 0);
    EXPECT_EQ(wave.lastError, "Analyse: Format is not supported (5)");
    EXPECT_EQ(formatRead, 1);
    EXPECT_EQ(wave.allowedOps, IsOpen);
    EXPECT_EQ(wave.format.formatTag, 6);
}

// ---- AddSpecChunk --------------------------------------------------------------

TEST(AddSpecChunk, InsertsRazaChunkIntoConvertedTenSecondFile)
{
    const Bytes alaw = RunOperation(kConvertToALaw, PcmFile(1, 8000, Noise(80000, 61)));
    ASSERT_EQ(alaw.size(), 80046u);
    const Bytes out = RunOperation(AddSpecChunkCall(0x05040302), alaw);
    ASSERT_EQ(out.size(), 80058u);
    EXPECT_EQ(GetU32(out, 4), 80050u);
    EXPECT_EQ(Slice(out, 0, 4), Slice(alaw, 0, 4));
    EXPECT_EQ(Slice(out, 8, 38), Slice(alaw, 8, 38));
    EXPECT_EQ(Slice(out, 38, 50), (Bytes{'R', 'A', 'Z', 'A', 4, 0, 0, 0, 0x02, 0x03, 0x04, 0x05}));
    EXPECT_EQ(Slice(out, 50, 58), Slice(alaw, 38, 46));
    // The body of 80000 bytes crosses several blocks.
    EXPECT_TRUE(SameValues(Slice(out, 58, out.size()), Slice(alaw, 46, alaw.size())));
}

TEST(AddSpecChunk, AnalysedALawFileIsRefusedButRunsWithBitSetByHand)
{
    TempDir dir;
    const Bytes alaw = SmallALawFile();
    WriteFile(dir / "alaw.wav", alaw);
    WaveFile wave;
    int formatRead = 0;
    ASSERT_EQ(wave.Open(dir / "alaw.wav"), 1);
    EXPECT_EQ(wave.Analyse(formatRead), 0);
    EXPECT_EQ(wave.lastError, "Analyse: Format is not supported (5)");
    EXPECT_EQ(wave.allowedOps, IsOpen);
    wave.allowedOps |= CanAddSpecChunk;
    ASSERT_EQ(wave.AddSpecChunk(dir / "tagged.wav", 7), 1) << wave.lastError;
    EXPECT_EQ(wave.allowedOps, IsOpen);
    Bytes expected = Concat({Slice(alaw, 0, 38), RazaChunk(7), Slice(alaw, 38, alaw.size())});
    SetU32(expected, 4, GetU32(alaw, 4) + 12);
    EXPECT_EQ(ReadFile(dir / "tagged.wav"), expected);
}

TEST(AddSpecChunk, AnalysedPcmSourcePlacesChunkAfterItsFormat)
{
    const Bytes source = PcmFile(1, 16000, Noise(20000, 62));
    const Bytes out =
        RunOperation(source, [](WaveFile& w, const std::string& d) { return w.AddSpecChunk(d, 0xDEADBEEF); });
    // With a 16-byte format the chunk occupies offsets 36 to 47.
    ASSERT_EQ(out.size(), source.size() + 12);
    EXPECT_EQ(GetU32(out, 4), GetU32(source, 4) + 12);
    EXPECT_EQ(Slice(out, 36, 48), (Bytes{'R', 'A', 'Z', 'A', 4, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE}));
    EXPECT_EQ(Slice(out, 8, 36), Slice(source, 8, 36));
    EXPECT_TRUE(SameValues(Slice(out, 48, out.size()), Slice(source, 36, source.size())));
}
