// Every operation of the wave library on whatever Open accepts.
//
// Input: a 24-byte parameter block, then the source file. The parameters say
// whether the source is analysed first, which allowedOps bits are forced on
// top (so that operations meet headers that Analyse would refuse: any fmt
// size, data sizes past the end, odd lengths, rates and channel counts no
// operation was meant for), and the arguments of the operations. Each
// operation runs on a fresh Open of the source into a destination in a
// scratch folder; a written destination is then opened and analysed.
//
// Besides crashes, sanitizer reports and runaway loops, these promises are
// checked: the result is 0 or 1, an empty lastError goes with 1 and a message
// "Operation: what (n)" with 0; a bit-testing operation leaves IsOpen alone;
// the source is never changed; a destination that names the source is
// refused; GetData hands out exactly the bytes of the file; ExtractChunks and
// AddSpecChunk write exactly the documented file; every destination written
// states its own length (its RIFF size and its chunk sizes add up to the
// file, whatever the source's headers claimed); Filter refuses an order
// beyond MaxFilterOrder and Mixing a first signal that is not 8 kHz mono
// 16-bit PCM, both before a destination exists; and what an operation
// reports as written opens again (or is refused only for an empty chunk).
// GetData allocates the range it hands out, which is never more than the
// file holds: the fuzzer's limit on single allocations watches that.

#include "FuzzSupport.h"
#include "wave/Filter.h"
#include "wave/WaveFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

using namespace sonaris;
using namespace sonaris::fuzz;

namespace {

constexpr size_t kParameterBytes = 24;
// Enough for several blocks of BlockSize; larger inputs only slow the run.
constexpr size_t kMaxInput = kParameterBytes + 4 * BlockSize + 4096;

constexpr uint32_t kAllBits = 0x1FF;

struct Parameters {
    uint32_t forcedBits;
    bool analyse;
    bool window;
    bool destIsSource;
    bool wholeBody; // GetData(0, 0)
    int levelIndex;
    uint32_t f1;
    uint32_t f2;
    uint32_t order;
    uint32_t reduction;
    uint32_t delay;
    uint32_t overlayLen;
    uint32_t from;
    uint32_t to;
    uint32_t specValue;

    static Parameters From(const uint8_t* p)
    {
        Parameters q{};
        q.forcedBits = U16At(p) & kAllBits;
        q.analyse = (p[2] & 1) != 0;
        q.window = (p[2] & 2) != 0;
        q.destIsSource = (p[2] & 0x0C) == 0x0C; // one input in four
        q.wholeBody = (p[2] & 0x10) != 0;
        q.levelIndex = static_cast<int8_t>(p[3]); // out of range too: the library must clamp it
        q.f1 = U16At(p + 4);
        q.f2 = U16At(p + 6);
        // The chain uses 5, 10 and 20; one input in 256 asks for the highest
        // order or beyond it, up to 0xFFFFFFFF.
        q.order = p[8] % 41;
        if (p[8] == 0xFF)
            q.order = U16At(p + 22) == 0xFFFF ? UINT32_MAX : MaxFilterOrder + U16At(p + 22);
        q.reduction = p[9];
        q.delay = U16At(p + 10);
        q.overlayLen = U16At(p + 12);
        q.from = U16At(p + 14);
        q.to = U16At(p + 16);
        q.specValue = U32At(p + 18);
        return q;
    }
};

struct Operation {
    const char* name;
    uint32_t bit; // 0: tests no bit
    std::function<int(WaveFile&, const std::string&)> run;
};

// The source bytes as the file holds them: [at, at + count) cut at the end.
Bytes Slice(const Bytes& file, uint64_t at, uint64_t count)
{
    if (at >= file.size())
        return {};
    const uint64_t end = std::min<uint64_t>(file.size(), at + count);
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(end));
}

void Append(Bytes& out, const Bytes& part) { out.insert(out.end(), part.begin(), part.end()); }

void PutU32(Bytes& out, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The bytes of the data body that the file holds, counted here from the
// file itself: the header's size, or less where the file ends first.
uint32_t BodyHeld(const Bytes& file, const WaveFile& wave)
{
    const uint64_t bodyAt = uint64_t{wave.dataPos} + 8;
    const uint64_t held = file.size() > bodyAt ? file.size() - bodyAt : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(wave.dataSize, held));
}

// The documented file of ExtractChunks (and of AddSpecChunk with its chunk
// between fmt and data): the RIFF header, the fmt chunk as read, the data
// header, the body as far as the source holds it, the RIFF and data sizes
// stating exactly that.
Bytes ExpectedCopy(const Bytes& file, const WaveFile& wave, const Bytes& extra)
{
    const uint32_t body = BodyHeld(file, wave);
    Bytes out = Slice(file, 0, 12);
    Append(out, Slice(file, wave.fmtPos, 8 + uint64_t{wave.fmtSize}));
    Append(out, extra);
    Append(out, Slice(file, wave.dataPos, 8));
    PutU32(out, out.size() - 4, body);
    Append(out, Slice(file, uint64_t{wave.dataPos} + 8, body));
    PutU32(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}

// A destination states its length: the RIFF size is the file less 8 bytes,
// and its chunks, size by size, end exactly where the file ends, the last
// one being `data`.
bool StatesItsLength(const Bytes& written)
{
    if (written.size() < 12 || U32At(written.data() + 4) != written.size() - 8)
        return false;
    uint64_t at = 12;
    bool lastIsData = false;
    while (at + 8 <= written.size()) {
        lastIsData = std::memcmp(written.data() + at, "data", 4) == 0;
        at += 8 + uint64_t{U32At(written.data() + at + 4)};
    }
    return at == written.size() && lastIsData;
}

// Whether the source headers can all be read again: otherwise the copy fails.
bool HeadersReadable(const Bytes& file, const WaveFile& wave)
{
    return uint64_t{wave.fmtPos} + 8 + wave.fmtSize <= file.size() && uint64_t{wave.dataPos} + 8 <= file.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kParameterBytes || size > kMaxInput)
        return 0;
    const Parameters q = Parameters::From(data);
    const Bytes file(data + kParameterBytes, data + size);

    static MemorySource source;
    static ScratchFolder scratch;
    source.Fill(file.data(), file.size());
    const std::string dest = q.destIsSource ? source.path() : scratch / "out.wav";

    WaveFile wave;
    if (wave.Open(source.path()) != 1)
        return 0; // Open on its own is the other target's business

    // The second signal of Mixing: the source bytes over and over.
    Bytes overlay(q.overlayLen);
    for (size_t i = 0; i < overlay.size(); ++i)
        overlay[i] = file[i % file.size()];

    const Operation operations[] = {
        {"ExtractChunks", CanExtractChunks, [](WaveFile& w, const std::string& d) { return w.ExtractChunks(d); }},
        {"ConvertToMono", CanConvertToMono, [](WaveFile& w, const std::string& d) { return w.ConvertToMono(d); }},
        {"AdjustLevel", CanAdjustLevel,
         [&](WaveFile& w, const std::string& d) { return w.AdjustLevel(d, q.levelIndex); }},
        {"ConvertToEven", CanConvertToEven, [](WaveFile& w, const std::string& d) { return w.ConvertToEven(d); }},
        {"ConvertTo8kHz", CanConvertTo8kHz, [](WaveFile& w, const std::string& d) { return w.ConvertTo8kHz(d); }},
        {"Filter", CanFilter,
         [&](WaveFile& w, const std::string& d) { return w.Filter(d, q.f1, q.f2, q.order, q.window ? 1 : 0); }},
        {"Mixing", 0,
         [&](WaveFile& w, const std::string& d) {
             return w.Mixing(d, overlay.data(), q.overlayLen, q.reduction, q.delay);
         }},
        {"ConvertToALaw", CanConvertToALaw, [](WaveFile& w, const std::string& d) { return w.ConvertToALaw(d); }},
        {"AddSpecChunk", CanAddSpecChunk,
         [&](WaveFile& w, const std::string& d) { return w.AddSpecChunk(d, q.specValue); }},
    };

    for (const Operation& op : operations) {
        FUZZ_CHECK(wave.Open(source.path()) == 1, wave.lastError);
        if (q.analyse) {
            // Analyse may refuse the format; the operation then meets the bits it left.
            int formatRead = 0;
            static_cast<void>(wave.Analyse(formatRead));
        }
        wave.allowedOps |= q.forcedBits;
        const uint32_t bitsBefore = wave.allowedOps;
        std::error_code ignored;
        std::filesystem::remove(dest == source.path() ? scratch / "out.wav" : dest, ignored);

        // Refusals of an operation's own, once the bit has been granted.
        std::string refusal;
        if (op.bit == CanFilter && (bitsBefore & CanFilter) != 0 && q.order > MaxFilterOrder)
            refusal = "Filter: Order too high (14)";
        const WaveFormat& f = wave.format;
        if (std::strcmp(op.name, "Mixing") == 0 &&
            !(f.formatTag == WaveFormat::kPcm && f.bitsPerSample == 16 && f.channels == 1 && f.samplesPerSec == 8000))
            refusal = "Mixing: Format is not supported (11)";

        wave.lastError = "stale";
        const int result = op.run(wave, dest);
        const std::string what = std::string(op.name) + ": " + wave.lastError;
        FUZZ_CHECK(result == 0 || result == 1, what);
        FUZZ_CHECK((result == 1) == wave.lastError.empty(), what);
        if (result == 0)
            FUZZ_CHECK(IsMessageOf(wave.lastError, op.name), what);
        FUZZ_CHECK(wave.allowedOps == (op.bit != 0 ? IsOpen : bitsBefore), what);
        if (!refusal.empty()) {
            FUZZ_CHECK(result == 0 && wave.lastError == refusal, what + " instead of " + refusal);
            FUZZ_CHECK(q.destIsSource || !std::filesystem::exists(dest), what + " left a destination");
            continue;
        }
        if (q.destIsSource) {
            FUZZ_CHECK(result == 0, what);
            continue;
        }
        if (result == 0)
            continue;

        // What was reported as written.
        const Bytes written = ReadWhole(dest);
        FUZZ_CHECK(wave.dataHeld == BodyHeld(file, wave), what + ": the body held is not what the file holds");
        FUZZ_CHECK(StatesItsLength(written), what + " wrote sizes that are not its length");
        if (op.bit == CanExtractChunks || op.bit == CanAddSpecChunk) {
            FUZZ_CHECK(HeadersReadable(file, wave), what);
            Bytes chunk;
            if (op.bit == CanAddSpecChunk) {
                chunk = {'R', 'A', 'Z', 'A', 4, 0, 0, 0, 0, 0, 0, 0};
                PutU32(chunk, 8, q.specValue);
            }
            FUZZ_CHECK(written == ExpectedCopy(file, wave, chunk), what + " wrote another file");
        }
        WaveFile result2;
        if (result2.Open(dest) == 1) {
            // Only that the result can be analysed without breaking a promise counts.
            int formatRead = 0;
            static_cast<void>(result2.Analyse(formatRead));
        } else {
            FUZZ_CHECK(result2.lastError == "Open: Empty data or format chunk (8)",
                       what + " wrote a file that does not open: " + result2.lastError);
        }
    }

    // GetData, then WritePcm16_8kHz_Mono of what it gave (or of the raw input).
    FUZZ_CHECK(wave.Open(source.path()) == 1, wave.lastError);
    if (q.analyse) {
        int formatRead = 0;
        static_cast<void>(wave.Analyse(formatRead));
    }
    wave.allowedOps |= q.forcedBits;
    const uint32_t from = q.wholeBody ? 0 : q.from;
    const uint32_t to = q.wholeBody ? 0 : q.to;
    // The whole body is the whole samples the file holds.
    const uint32_t span = from == 0 && to == 0 ? BodyHeld(file, wave) & ~1u : (to > from ? to - from : 0);
    Bytes pcm(file.begin(), file.end());
    {
        const bool allowed = (wave.allowedOps & CanConvertToALaw) != 0;
        const DataBuffer buffer = wave.GetData(from, to);
        const std::string what = "GetData: " + wave.lastError;
        FUZZ_CHECK(wave.allowedOps == IsOpen, what);
        FUZZ_CHECK(bool(buffer) == wave.lastError.empty(), what);
        if (!allowed)
            FUZZ_CHECK(wave.lastError == "GetData: Illegal function call (1)", what);
        if (buffer) {
            FUZZ_CHECK(buffer.size == span, what);
            const Bytes expected = Slice(file, uint64_t{wave.dataPos} + 8 + from, span);
            FUZZ_CHECK(expected.size() == span && std::equal(expected.begin(), expected.end(), buffer.data()),
                       "GetData gave other bytes than the file holds");
            pcm.assign(buffer.data(), buffer.data() + buffer.size);
        } else {
            FUZZ_CHECK(IsMessageOf(wave.lastError, "GetData"), what);
        }
    }
    const int written = wave.WritePcm16_8kHz_Mono(dest, pcm.data(), static_cast<uint32_t>(pcm.size()));
    const std::string what = "WritePcm16_8kHz_Mono: " + wave.lastError;
    FUZZ_CHECK((written == 1) == wave.lastError.empty(), what);
    FUZZ_CHECK(written == (q.destIsSource ? 0 : 1), what);
    if (written == 1) {
        const Bytes pcmFile = ReadWhole(dest);
        FUZZ_CHECK(pcmFile.size() == 44 + pcm.size(), what);
        FUZZ_CHECK(StatesItsLength(pcmFile), what + " wrote sizes that are not its length");
    }

    FUZZ_CHECK(source.Contents() == file, "the source was changed");
    return 0;
}
