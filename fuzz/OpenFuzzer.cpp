// Open and Analyse on arbitrary bytes.
//
// Besides crashes and sanitizer reports, every input is checked against a
// plain second reading of the RIFF walk and of the format classification
// written here from the documented rules, so that a wrong position, size,
// bit or message counts as a failure as well.

#include "FuzzSupport.h"
#include "wave/WaveFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

using namespace sonaris;
using namespace sonaris::fuzz;

namespace {

// Inputs beyond this size add nothing that a smaller one cannot show (the walk
// reads headers only) and slow the run down.
constexpr size_t kMaxInput = 1 << 16;

struct Expected {
    int result = 0;
    std::string error;
    uint32_t riffSize = 0;
    uint32_t fmtPos = 0;
    uint32_t dataPos = 0;
    uint32_t fmtSize = 0;
    uint32_t dataSize = 0;
    uint32_t dataHeld = 0; // the body the file holds: dataSize, or less where the file ends
    uint32_t otherChunksSize = 0;
    uint32_t otherChunksCount = 0;
    std::array<ChunkEntry, MaxChunks> chunks{};
};

bool Is(const uint8_t* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

// The documented walk: headers from offset 12, 0 or 1 bytes left end it
// normally, 2 to 7 bytes are an unexpected end, the 16th header is one too
// many, no pad byte is skipped. An offset that does not fit 32 bits lies
// beyond any file that 32-bit sizes can describe and ends the walk.
Expected ExpectedOpen(const uint8_t* data, size_t size)
{
    Expected e;
    if (size < 12 || !Is(data, "RIFF") || !Is(data + 8, "WAVE")) {
        e.error = "Open: Illegal RIFF header format (3)";
        return e;
    }
    e.riffSize = U32At(data + 4);
    uint64_t position = 12;
    bool fmtSeen = false;
    bool dataSeen = false;
    for (size_t count = 0;; ++count) {
        if (position > UINT32_MAX)
            break;
        const uint64_t left = position < size ? size - position : 0;
        if (left <= 1)
            break;
        if (left < 8) {
            e.error = "Open: Unexpected EOF (4)";
            break;
        }
        const uint8_t* header = data + position;
        const uint32_t chunkSize = U32At(header + 4);
        ChunkEntry& entry = e.chunks[count];
        std::memcpy(entry.id.data(), header, 4);
        entry.offset = static_cast<uint32_t>(position);
        entry.size = chunkSize;
        if (count + 1 == MaxChunks) {
            e.error = "Open: Too many chunks (8)";
            break;
        }
        if (Is(header, "fmt ")) {
            if (fmtSeen) {
                e.error = "Open: Secondary format chunk detected (5)";
                break;
            }
            fmtSeen = true;
            e.fmtPos = static_cast<uint32_t>(position);
            e.fmtSize = chunkSize;
        } else if (Is(header, "data")) {
            if (dataSeen) {
                e.error = "Open: Secondary data chunk detected (6)";
                break;
            }
            dataSeen = true;
            e.dataPos = static_cast<uint32_t>(position);
            e.dataSize = chunkSize;
        } else {
            e.otherChunksSize += chunkSize;
            e.otherChunksCount += 1;
        }
        position += 8 + uint64_t{chunkSize};
    }
    const uint64_t bodyAt = uint64_t{e.dataPos} + 8;
    e.dataHeld = static_cast<uint32_t>(std::min<uint64_t>(e.dataSize, size > bodyAt ? size - bodyAt : 0));
    if (e.fmtPos == 0 || e.dataPos == 0)
        e.error = "Open: Chunk positioning failed (7)";
    else if (e.dataSize == 0 || e.fmtSize == 0)
        e.error = "Open: Empty data or format chunk (8)";
    e.result = e.error.empty() ? 1 : 0;
    return e;
}

bool IsAcceptedRate(uint32_t rate)
{
    for (uint32_t accepted : {8000u, 16000u, 22050u, 24000u, 32000u, 40000u, 44100u, 48000u})
        if (rate == accepted)
            return true;
    return false;
}

struct ExpectedAnalysis {
    int result = 0;
    int formatRead = 0;
    uint32_t allowedOps = 0;
    std::string error;
};

ExpectedAnalysis ExpectedAnalyse(const uint8_t* data, size_t size, const Expected& open)
{
    ExpectedAnalysis a;
    if (open.fmtSize >= BlockSize) {
        a.error = "Analyse: Format chunk too long (3)";
        return a;
    }
    const uint64_t body = uint64_t{open.fmtPos} + 8;
    if (body + open.fmtSize > size) {
        a.error = "Analyse: Format chunk corrupted (4)";
        return a;
    }
    std::array<uint8_t, 18> raw{};
    std::memcpy(raw.data(), data + body, std::min<size_t>(open.fmtSize, raw.size()));
    a.formatRead = 1;
    const uint16_t tag = U16At(&raw[0]);
    const uint16_t channels = U16At(&raw[2]);
    const uint32_t rate = U32At(&raw[4]);
    const uint16_t bits = U16At(&raw[14]);
    const bool supported = tag == 1 && bits == 16 && IsAcceptedRate(rate);
    if (supported && channels == 2) {
        a.allowedOps |= CanConvertToMono;
    } else if (supported && channels == 1) {
        a.allowedOps |= CanAdjustLevel | CanFilter | CanAddSpecChunk;
        if (rate == 8000)
            a.allowedOps |= CanConvertToALaw;
        else if (rate == 22050 || rate == 44100)
            a.allowedOps |= CanConvertToEven;
        else
            a.allowedOps |= CanConvertTo8kHz;
    }
    if (open.otherChunksCount > 0)
        a.allowedOps |= CanExtractChunks;
    a.allowedOps |= IsOpen;
    a.result = supported ? 1 : 0;
    if (!supported)
        a.error = "Analyse: Format is not supported (5)";
    return a;
}

std::string Describe(const ChunkEntry& entry)
{
    return std::string(entry.id.data(), 4) + "@" + std::to_string(entry.offset) + "+" + std::to_string(entry.size);
}

void CheckOpen(const WaveFile& wave, int result, const Expected& e, const std::string& path)
{
    FUZZ_CHECK(result == e.result, "Open gave " + std::to_string(result) + " (" + wave.lastError + "), expected " +
                                       std::to_string(e.result) + " (" + e.error + ")");
    FUZZ_CHECK(wave.lastError == e.error, "'" + wave.lastError + "' instead of '" + e.error + "'");
    FUZZ_CHECK(wave.fileName == path, wave.fileName);
    if (result == 0) {
        FUZZ_CHECK(wave.allowedOps == 0, std::to_string(wave.allowedOps));
        return;
    }
    FUZZ_CHECK(wave.allowedOps == IsOpen, std::to_string(wave.allowedOps));
    FUZZ_CHECK(wave.riffSize == e.riffSize, std::to_string(wave.riffSize));
    FUZZ_CHECK(wave.fmtPos == e.fmtPos, std::to_string(wave.fmtPos) + " instead of " + std::to_string(e.fmtPos));
    FUZZ_CHECK(wave.dataPos == e.dataPos, std::to_string(wave.dataPos) + " instead of " + std::to_string(e.dataPos));
    FUZZ_CHECK(wave.fmtSize == e.fmtSize, std::to_string(wave.fmtSize));
    FUZZ_CHECK(wave.dataSize == e.dataSize, std::to_string(wave.dataSize));
    FUZZ_CHECK(wave.GetDataSize() == e.dataSize, std::to_string(wave.GetDataSize()));
    FUZZ_CHECK(wave.dataHeld == e.dataHeld,
               std::to_string(wave.dataHeld) + " held instead of " + std::to_string(e.dataHeld));
    FUZZ_CHECK(wave.otherChunksSize == e.otherChunksSize, std::to_string(wave.otherChunksSize));
    FUZZ_CHECK(wave.otherChunksCount == e.otherChunksCount, std::to_string(wave.otherChunksCount));
    for (size_t i = 0; i < MaxChunks; ++i) {
        const ChunkEntry& got = wave.chunkDirectory[i];
        const ChunkEntry& want = e.chunks[i];
        FUZZ_CHECK(got.id == want.id && got.offset == want.offset && got.size == want.size,
                   "chunk " + std::to_string(i) + ": " + Describe(got) + " instead of " + Describe(want));
    }
}

void CheckAnalyse(const WaveFile& wave, int result, int formatRead, const ExpectedAnalysis& a)
{
    FUZZ_CHECK(result == a.result, "Analyse gave " + std::to_string(result) + " (" + wave.lastError + ")");
    FUZZ_CHECK(wave.lastError == a.error, "'" + wave.lastError + "' instead of '" + a.error + "'");
    FUZZ_CHECK(formatRead == a.formatRead, std::to_string(formatRead));
    FUZZ_CHECK(wave.allowedOps == a.allowedOps,
               std::to_string(wave.allowedOps) + " instead of " + std::to_string(a.allowedOps));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    static MemorySource source;
    source.Fill(data, size);
    static WaveFile wave; // reused across inputs, as the conversion reuses its object

    const Expected expected = ExpectedOpen(data, size);
    CheckOpen(wave, wave.Open(source.path()), expected, source.path());

    int formatRead = -1;
    if (expected.result == 0) {
        FUZZ_CHECK(wave.Analyse(formatRead) == 0 && formatRead == 0 &&
                       wave.lastError == "Analyse: Illegal function call (1)" && wave.allowedOps == 0,
                   wave.lastError);
        return 0;
    }
    const ExpectedAnalysis analysis = ExpectedAnalyse(data, size, expected);
    const int analysed = wave.Analyse(formatRead); // before formatRead is read
    CheckAnalyse(wave, analysed, formatRead, analysis);
    // Analysed again on the same Open: the same answer while IsOpen stands
    // (it does after a read format); otherwise an illegal call.
    const int again = wave.Analyse(formatRead);
    if (analysis.formatRead == 1) {
        CheckAnalyse(wave, again, formatRead, analysis);
    } else {
        FUZZ_CHECK(again == 0 && wave.lastError == "Analyse: Illegal function call (1)" && wave.allowedOps == 0,
                   wave.lastError);
    }
    // Open again after Close: the same record.
    wave.Close();
    FUZZ_CHECK(wave.allowedOps == 0 && wave.fileName.empty() && wave.dataSize == 0, "Close leaves state behind");
    CheckOpen(wave, wave.Open(source.path()), expected, source.path());
    return 0;
}
