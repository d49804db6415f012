// A-law encoding and decoding, and the RAZA chunk that carries the program
// version.

#include "ALaw.h"
#include "Operation.h"

#include <cstring>

namespace sonaris {

namespace {

constexpr auto kConvertToALaw = StandardMessages("ConvertToALaw", CanConvertToALaw);
constexpr auto kAddSpecChunk = StandardMessages("AddSpecChunk", CanAddSpecChunk);

constexpr std::array<int16_t, 128> MakeLevels()
{
    // Segment by segment: first level and step of its 16 codes.
    constexpr int first[8] = {8, 264, 528, 1056, 2112, 4096, 8448, 16896};
    constexpr int step[8] = {16, 16, 32, 64, 128, 256, 512, 1024};
    std::array<int16_t, 128> levels{};
    for (size_t code = 0; code < levels.size(); ++code)
        levels[code] = static_cast<int16_t>(first[code / 16] + step[code / 16] * static_cast<int>(code % 16));
    return levels;
}

// The code for every magnitude 0 … 32768, by the nearest-level rule.
std::array<uint8_t, 32769> MakeCodeTable()
{
    std::array<uint8_t, 32769> codes{};
    size_t i = 0; // entries of ALawLevels[0 … 126] that are <= m
    for (size_t magnitude = 0; magnitude < codes.size(); ++magnitude) {
        const int m = static_cast<int>(magnitude);
        while (i < 127 && ALawLevels[i] <= m)
            ++i;
        size_t code = i;
        if (i > 0 && i < 127 && m - ALawLevels[i - 1] < ALawLevels[i] - m)
            code = i - 1;
        codes[magnitude] = static_cast<uint8_t>(code);
    }
    return codes;
}

const std::array<uint8_t, 32769>& CodeTable()
{
    static const std::array<uint8_t, 32769> table = MakeCodeTable();
    return table;
}

uint8_t Octet(int16_t sample, const std::array<uint8_t, 32769>& codes)
{
    const int32_t m = sample < 0 ? -int32_t{sample} : sample;
    const uint8_t code = codes[static_cast<size_t>(m)];
    return static_cast<uint8_t>((sample >= 0 ? 0x80 + code : code) ^ 0x55);
}

} // namespace

const std::array<int16_t, 128> ALawLevels = MakeLevels();

uint8_t EncodeALaw(int16_t sample) { return Octet(sample, CodeTable()); }

void EncodeALaw(const int16_t* in, uint8_t* out, size_t count)
{
    const auto& codes = CodeTable();
    for (size_t i = 0; i < count; ++i)
        out[i] = Octet(in[i], codes);
}

int16_t DecodeALaw(uint8_t octet)
{
    // Segment 0 climbs from 8 in steps of 16; segment s from 1 on starts at
    // 264 << (s - 1) with steps of 16 << (s - 1).
    const unsigned bits = octet ^ 0x55u;
    const unsigned segment = (bits & 0x70u) >> 4;
    unsigned magnitude = ((bits & 0x0Fu) << 4) + (segment == 0 ? 8u : 0x108u);
    if (segment > 1)
        magnitude <<= segment - 1;
    const auto level = static_cast<int16_t>(magnitude);
    return (bits & 0x80u) != 0 ? level : static_cast<int16_t>(-level);
}

void DecodeALaw(const uint8_t* in, int16_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = DecodeALaw(in[i]);
}

std::vector<uint8_t> ALawWaveHeaders(uint32_t dataBytes, std::optional<uint32_t> version)
{
    const WaveFormat alaw{.formatTag = WaveFormat::kALaw,
                          .channels = 1,
                          .samplesPerSec = 8000,
                          .avgBytesPerSec = 8000,
                          .blockAlign = 1,
                          .bitsPerSample = 8,
                          .extraSize = 0};
    uint8_t spec[12];
    std::memcpy(spec, "RAZA", 4);
    WriteU32(spec + 4, 4);
    WriteU32(spec + 8, version.value_or(0));
    return PlainWaveHeaders(alaw, WaveFormat::kSize,
                            version ? std::span<const uint8_t>(spec) : std::span<const uint8_t>(), dataBytes);
}

int WaveFile::ConvertToALaw(const std::string& dest)
{
    const auto& m = kConvertToALaw;
    if (!BeginDestination(dest, m))
        return 0;
    // Whole samples only: an odd last byte is dropped.
    const uint32_t sampleBytes = HeldUnits(2);
    HeaderPlan plan;
    plan.formatOf18Bytes = true;
    plan.editFormat = [](WaveFormat& f) {
        f.formatTag = WaveFormat::kALaw;
        f.avgBytesPerSec = 8000;
        f.blockAlign = 1;
        f.bitsPerSample = 8;
        f.extraSize = 0;
    };
    plan.dataSize = sampleBytes / 2;
    if (!CopyHeaders(m, plan))
        return 0;
    // Encoded in place: byte i is written after sample i has been read.
    const bool pumped = PumpBody(sampleBytes, BlockSize, m, [&](size_t n) {
        EncodeALaw(ReadSamples(), ReadBytes(), n / 2);
        return std::span<const uint8_t>(ReadBytes(), n / 2);
    });
    return pumped ? FinishDestination(m) : 0;
}

int WaveFile::AddSpecChunk(const std::string& dest, uint32_t value)
{
    const auto& m = kAddSpecChunk;
    if (!BeginDestination(dest, m))
        return 0;
    uint8_t chunk[12];
    std::memcpy(chunk, "RAZA", 4);
    WriteU32(chunk + 4, 4);
    WriteU32(chunk + 8, value);
    // The body as the file holds it: A-law bytes, one per sample.
    HeaderPlan plan;
    plan.chunkAfterFormat = chunk;
    plan.dataSize = FitBody(plan, dataHeld, 1);
    if (!CopyHeaders(m, plan))
        return 0;
    return CopyBody(plan.dataSize, m) ? FinishDestination(m) : 0;
}

} // namespace sonaris
