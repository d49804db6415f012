// sonaris-wave: runs one operation of the wave library on a file, for support
// and debugging. Every operation subcommand opens and analyses SOURCE first,
// prints the library's message and exits non-zero on failure.

#include "coders/Tessel.h"
#include "platform/Files.h"
#include "wave/ALaw.h"
#include "wave/FileHandle.h"
#include "wave/Filter.h"
#include "wave/WaveFile.h"
#include "workflow/KorHeader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace sonaris;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: sonaris-wave COMMAND ARGUMENTS\n"
    "\n"
    "  info FILE                                   chunks, format and ready operations of FILE\n"
    "  tone DEST SECONDS RATE CHANNELS [HZ]        write a 16-bit PCM test tone (default 440 Hz)\n"
    "  ExtractChunks SOURCE DEST                   keep only the fmt and data chunks\n"
    "  Cut SOURCE DEST FROM TO                     write data bytes [FROM, TO) of 8 kHz mono SOURCE\n"
    "  ConvertToMono SOURCE DEST                   stereo to mono\n"
    "  AdjustLevel SOURCE DEST INDEX               remove DC, peak at INDEX dB below full scale (0-32)\n"
    "  ConvertToEven SOURCE DEST                   22050/44100 Hz to 24000/48000 Hz\n"
    "  ConvertTo8kHz SOURCE DEST                   16000-48000 Hz to 8000 Hz\n"
    "  Filter SOURCE DEST F1 F2 ORDER WINDOW       FIR filter (F2 0: low-pass at F1)\n"
    "  Mixing SOURCE OVERLAY DEST REDUCTION DELAY  lay OVERLAY over SOURCE from byte DELAY\n"
    "  ConvertToALaw SOURCE DEST                   8 kHz PCM to A-law\n"
    "  AddSpecChunk SOURCE DEST VALUE              add the RAZA chunk carrying VALUE\n"
    "  inspect FILE                                what kind of announcement FILE is: MOH, LUN, KOR or\n"
    "                                              KOR_HQ, with its version, date, time and codec\n"
    "  decode FILE DEST                            turn an MOH, LUN, KOR or KOR_HQ file back into a\n"
    "                                              playable 16-bit 8 kHz WAVE\n"
    "\n"
    "Exit status: 0 success, 1 the operation failed, 2 wrong arguments.\n";

std::optional<uint32_t> ParseNumber(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

const char* FormatName(uint16_t tag)
{
    switch (tag) {
    case 1: return "PCM";
    case 3: return "IEEE float";
    case 6: return "A-law";
    case 7: return "mu-law";
    case 0xFFFE: return "extensible";
    default: return "unknown";
    }
}

std::string OpsNames(uint32_t ops)
{
    static const std::pair<uint32_t, const char*> kNames[] = {
        {IsOpen, "IsOpen"},
        {CanExtractChunks, "CanExtractChunks"},
        {CanConvertToMono, "CanConvertToMono"},
        {CanAdjustLevel, "CanAdjustLevel"},
        {CanConvertTo8kHz, "CanConvertTo8kHz"},
        {CanConvertToEven, "CanConvertToEven"},
        {CanConvertToALaw, "CanConvertToALaw"},
        {CanFilter, "CanFilter"},
        {CanAddSpecChunk, "CanAddSpecChunk"},
    };
    std::string names;
    for (const auto& [bit, name] : kNames)
        if (ops & bit)
            names += std::string(names.empty() ? "" : " ") + name;
    return names.empty() ? "none" : names;
}

std::string Printable(const std::array<char, 4>& id)
{
    std::string text;
    for (char c : id)
        text += (c >= 0x20 && c < 0x7F) ? c : '.';
    return text;
}

// Prints the library's message of a failed step, with the system's reason
// where there is one ("No space left on device"), and returns the exit status.
int Report(const WaveFile& wave)
{
    if (wave.lastError.empty())
        return 0;
    if (wave.systemError)
        std::printf("%s: %s\n", wave.lastError.c_str(), wave.systemError.message().c_str());
    else
        std::printf("%s\n", wave.lastError.c_str());
    return kExitFailure;
}

// A path that exists but is no regular file: a device, a FIFO, a folder.
// Such a source would be read without end (/dev/urandom), block until some
// writer comes (a FIFO), or cannot be walked back and forth as a WAVE file
// must be; it is refused before it is opened. A missing file is left to the
// opening, which names it.
bool RefusedAsSource(const char* command, const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(PathFromUtf8(path), error);
    if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
        return false;
    std::printf("%s: %s is not a regular file\n", command, path.c_str());
    return true;
}

int Info(const std::string& path)
{
    if (RefusedAsSource("info", path))
        return kExitFailure;
    WaveFile wave;
    const int opened = wave.Open(path);
    std::printf("File: %s\n", path.c_str());
    std::printf("RIFF size: %u\n", wave.riffSize);
    std::printf("Chunks:\n");
    for (const ChunkEntry& chunk : wave.chunkDirectory) {
        if (chunk.offset == 0)
            break;
        std::printf("  %-4s  offset %10u  size %10u\n", Printable(chunk.id).c_str(), chunk.offset, chunk.size);
    }
    std::printf("fmt at %u, size %u; data at %u, size %u; other chunks %u, %u bytes\n", wave.fmtPos, wave.fmtSize,
                wave.dataPos, wave.dataSize, wave.otherChunksCount, wave.otherChunksSize);
    if (wave.dataPos != 0 && wave.dataHeld != wave.dataSize)
        std::printf("Data: header says %u bytes, file holds %u; the operations read what it holds\n", wave.dataSize,
                    wave.dataHeld);
    if (!opened)
        return Report(wave);

    // A refused format still has its fields shown; the refusal comes last,
    // from lastError.
    int formatRead = 0;
    static_cast<void>(wave.Analyse(formatRead));
    if (formatRead) {
        const WaveFormat& f = wave.format;
        std::printf("Format: formatTag %u (%s), channels %u, samplesPerSec %u, avgBytesPerSec %u, blockAlign %u, "
                    "bitsPerSample %u, extraSize %u\n",
                    f.formatTag, FormatName(f.formatTag), f.channels, f.samplesPerSec, f.avgBytesPerSec, f.blockAlign,
                    f.bitsPerSample, f.extraSize);
        if (f.avgBytesPerSec != 0)
            std::printf("Duration: %.3f s\n", static_cast<double>(wave.dataSize) / f.avgBytesPerSec);
    }
    std::printf("allowedOps: 0x%04X %s\n", wave.allowedOps, OpsNames(wave.allowedOps).c_str());
    return Report(wave);
}

// Writes a sine tone; a support engineer's known input for the chain.
int Tone(const std::string& dest, uint32_t seconds, uint32_t rate, uint32_t channels, uint32_t hertz)
{
    if (channels < 1 || channels > 2 || rate == 0) {
        std::fprintf(stderr, "sonaris-wave: tone needs 1 or 2 channels and a rate above 0\n");
        return kExitUsage;
    }
    const uint64_t frames = uint64_t{seconds} * rate;
    const uint64_t dataBytes = frames * channels * 2;
    if (dataBytes + 36 > UINT32_MAX) {
        std::fprintf(stderr, "sonaris-wave: tone too long for a WAVE file\n");
        return kExitUsage;
    }
    FileHandle out = FileHandle::OpenForWriting(dest);
    if (!out.IsOpen() || !out.Truncate()) {
        std::fprintf(stderr, "sonaris-wave: cannot create %s\n", dest.c_str());
        return kExitFailure;
    }
    const std::vector<uint8_t> header = PlainWaveHeaders(WaveFormat::Pcm16(static_cast<uint16_t>(channels), rate), 16,
                                                         {}, static_cast<uint32_t>(dataBytes));
    bool ok = out.Write(header.data(), header.size());
    // The frames go out in blocks of kToneBlockFrames.
    constexpr uint64_t kToneBlockFrames = 8192;
    std::vector<uint8_t> block(kToneBlockFrames * channels * 2);
    for (uint64_t first = 0; ok && first < frames; first += kToneBlockFrames) {
        const uint64_t framesInBlock = std::min(frames - first, kToneBlockFrames);
        for (uint64_t j = 0; j < framesInBlock; ++j) {
            const double phase = 6.283185307179586 * static_cast<double>(hertz) * static_cast<double>(first + j) / rate;
            const auto sample = static_cast<int16_t>(std::lround(16000.0 * std::sin(phase)));
            for (uint32_t c = 0; c < channels; ++c)
                WriteU16(&block[(j * channels + c) * 2], static_cast<uint16_t>(sample));
        }
        ok = out.Write(block.data(), framesInBlock * channels * 2);
    }
    ok = out.Close() && ok;
    if (!ok) {
        std::fprintf(stderr, "sonaris-wave: error while writing %s\n", dest.c_str());
        return kExitFailure;
    }
    return 0;
}

// Opens and analyses SOURCE as the chain does before every operation. A
// refused format is reported but not fatal here: the operation itself then
// says whether it may run.
bool OpenSource(WaveFile& wave, const std::string& path)
{
    if (!wave.Open(path)) {
        Report(wave);
        return false;
    }
    int formatRead = 0;
    if (!wave.Analyse(formatRead))
        std::printf("%s\n", wave.lastError.c_str());
    return true;
}

struct Command {
    const char* name;
    size_t numberCount; // trailing numeric arguments
    size_t pathCount;   // leading path arguments
    std::function<int(WaveFile&, const std::vector<std::string>&, const std::vector<uint32_t>&)> run;
};

int RunOperation(const Command& command, const std::vector<std::string>& paths, const std::vector<uint32_t>& numbers)
{
    // Every path but the destination (the last) is a source.
    for (size_t i = 0; i + 1 < paths.size(); ++i)
        if (RefusedAsSource(command.name, paths[i]))
            return kExitFailure;
    WaveFile wave;
    if (!OpenSource(wave, paths[0]))
        return kExitFailure;
    command.run(wave, paths, numbers);
    return Report(wave);
}

const std::vector<Command>& Commands()
{
    using Paths = const std::vector<std::string>&;
    using Numbers = const std::vector<uint32_t>&;
    static const std::vector<Command> commands = {
        {"ExtractChunks", 0, 2, [](WaveFile& w, Paths p, Numbers) { return w.ExtractChunks(p[1]); }},
        {"Cut", 2, 2,
         [](WaveFile& w, Paths p, Numbers n) {
             const DataBuffer data = w.GetData(n[0], n[1]);
             return data ? w.WritePcm16_8kHz_Mono(p[1], data.data(), data.size) : 0;
         }},
        {"ConvertToMono", 0, 2, [](WaveFile& w, Paths p, Numbers) { return w.ConvertToMono(p[1]); }},
        {"AdjustLevel", 1, 2,
         [](WaveFile& w, Paths p, Numbers n) { return w.AdjustLevel(p[1], static_cast<int>(n[0])); }},
        {"ConvertToEven", 0, 2, [](WaveFile& w, Paths p, Numbers) { return w.ConvertToEven(p[1]); }},
        {"ConvertTo8kHz", 0, 2, [](WaveFile& w, Paths p, Numbers) { return w.ConvertTo8kHz(p[1]); }},
        {"Filter", 4, 2,
         [](WaveFile& w, Paths p, Numbers n) { return w.Filter(p[1], n[0], n[1], n[2], static_cast<int>(n[3])); }},
        {"Mixing", 2, 3,
         [](WaveFile& w, Paths p, Numbers n) {
             // The second signal is read whole, as the mixing job reads it;
             // the library refuses a first signal that is not 8 kHz mono.
             WaveFile overlay;
             if (!OpenSource(overlay, p[1])) {
                 w.lastError = overlay.lastError;
                 return 0;
             }
             const DataBuffer data = overlay.GetData(0, 0);
             if (!data) {
                 w.lastError = overlay.lastError;
                 return 0;
             }
             return w.Mixing(p[2], data.data(), data.size, n[0], n[1]);
         }},
        {"ConvertToALaw", 0, 2, [](WaveFile& w, Paths p, Numbers) { return w.ConvertToALaw(p[1]); }},
    };
    return commands;
}

// Like the output step: the A-law file is opened but not analysed (it would
// be refused), and the operation's bit is set by hand.
int AddSpecChunk(const std::string& source, const std::string& dest, uint32_t value)
{
    if (RefusedAsSource("AddSpecChunk", source))
        return kExitFailure;
    WaveFile wave;
    if (!wave.Open(source))
        return Report(wave);
    wave.allowedOps |= CanAddSpecChunk;
    return wave.AddSpecChunk(dest, value) ? 0 : Report(wave);
}

// ---- Announcement files ----------------------------------------------------

// The most a decoded file can hold: its 16-bit samples must fit the 32-bit
// sizes of a WAVE file.
constexpr uint64_t kMaxDecodedBytes = UINT32_MAX - 36;

// A regular file opened for reading, its length, and its first bytes (up to
// a KOR header's worth): what inspect and decode look at before they read on.
struct OpenedFile {
    FileHandle handle;
    uint64_t length = 0;
    std::vector<uint8_t> start;
};

// Opens `path` and reads its start; nothing, with the reason printed after
// "command: ", when it is no regular file or cannot be read.
std::optional<OpenedFile> OpenRegular(const char* command, const std::string& path)
{
    if (RefusedAsSource(command, path))
        return std::nullopt;
    OpenedFile file;
    file.handle = FileHandle::OpenForReading(path);
    const int64_t length = file.handle.IsOpen() ? file.handle.Size() : -1;
    if (length < 0) {
        std::printf("%s: cannot read %s\n", command, path.c_str());
        return std::nullopt;
    }
    file.length = static_cast<uint64_t>(length);
    file.start.resize(static_cast<size_t>(std::min<uint64_t>(file.length, KorFileHeader::Size)));
    const int64_t bytesRead = file.handle.Read(file.start.data(), file.start.size());
    if (bytesRead < 0) {
        std::printf("%s: cannot read %s\n", command, path.c_str());
        return std::nullopt;
    }
    file.start.resize(static_cast<size_t>(bytesRead));
    return file;
}

// `count` bytes from `offset`; false when fewer arrive.
bool ReadAt(FileHandle& handle, uint64_t offset, std::vector<uint8_t>& bytes, size_t count)
{
    bytes.resize(count);
    return handle.Seek(offset) && handle.Read(bytes.data(), count) == static_cast<int64_t>(count);
}

bool IsWaveStart(const std::vector<uint8_t>& start)
{
    return start.size() >= 12 && std::memcmp(start.data(), "RIFF", 4) == 0 &&
           std::memcmp(start.data() + 8, "WAVE", 4) == 0;
}

// The start of a file of `length` bytes is that of a KOR file.
bool IsKorFile(const OpenedFile& file) { return sonaris::IsKorFile(file.start.data(), file.start.size()); }

// The way the magic is shown: printable bytes as they are, others as \xNN.
std::string ShownMagic()
{
    std::string shown;
    for (const uint8_t byte : KorFileHeader::Magic) {
        char text[5];
        if (byte >= 0x20 && byte < 0x7F)
            shown += static_cast<char>(byte);
        else if (std::snprintf(text, sizeof text, "\\x%02X", byte) == 4)
            shown += text;
    }
    return shown;
}

// A WAVE file that may be an A-law announcement, opened by the library
// (which reads its format, though it refuses to analyse A-law further), with
// the version of its "RAZA" chunk when it has one.
struct AnnouncementWave {
    WaveFile wave;
    bool hasVersion = false;
    uint8_t version[4] = {};
};

enum class WaveKind { Unreadable, OtherFormat, ALaw };

// Opens `path` as a WAVE file and reads its version chunk, if any. An
// unreadable file has the library's message printed.
WaveKind OpenAnnouncementWave(const std::string& path, AnnouncementWave& file)
{
    int formatRead = 0;
    // A-law is refused by Analyse, but its format has been read by then.
    if (!file.wave.Open(path) || (static_cast<void>(file.wave.Analyse(formatRead)), formatRead == 0)) {
        std::printf("%s\n", file.wave.lastError.c_str());
        return WaveKind::Unreadable;
    }
    for (const ChunkEntry& chunk : file.wave.chunkDirectory) {
        if (chunk.offset == 0)
            break;
        if (std::memcmp(chunk.id.data(), "RAZA", 4) != 0 || chunk.size < 4)
            continue;
        FileHandle in = FileHandle::OpenForReading(path);
        file.hasVersion = in.IsOpen() && in.Seek(uint64_t{chunk.offset} + 8) && in.Read(file.version, 4) == 4;
    }
    return file.wave.format.formatTag == WaveFormat::kALaw ? WaveKind::ALaw : WaveKind::OtherFormat;
}

int InspectKor(const std::string& path, const OpenedFile& file)
{
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const std::string codec = KorCodec(file.start.data());
    const bool tessel = codec == KorCodecTessel;
    const bool ppcm = codec == KorCodecPpcm16;
    const uint64_t payload = file.length - KorFileHeader::Size;
    std::printf("File: %s\n", path.c_str());
    std::printf("Type: %s\n", tessel ? "KOR (voice-mail announcement, Tessel codec)"
                              : ppcm ? "KOR_HQ (voice-mail announcement, 16-bit PCM)"
                                     : "KOR file with an unknown codec");
    std::printf("Header: %zu bytes, magic %s\n", KorFileHeader::Size,
                HasKorMagic(file.start.data()) ? ShownMagic().c_str() : "damaged");
    std::printf("Codec: %s\n", codec.c_str());
    const uint8_t* t = file.start.data();
    std::printf("Created: %04d-%02u-%02u %02u:%02u (%s)\n", 2000 + t[0], t[1], t[2], t[4], t[5],
                t[3] < 7 ? kDays[t[3]] : "no weekday");
    std::printf("Payload: %llu bytes\n", static_cast<unsigned long long>(payload));
    uint64_t samples = 0;
    if (tessel)
        samples = payload / 2 * TesselCodesPerWord(TesselDefaultBitRate);
    else if (ppcm)
        samples = payload / 2;
    if (tessel || ppcm)
        std::printf("Duration: %.3f s (%llu samples at 8000 Hz%s)\n", static_cast<double>(samples) / 8000.0,
                    static_cast<unsigned long long>(samples), tessel ? ", at 32 kbit/s" : "");
    return tessel || ppcm ? 0 : kExitFailure;
}

int InspectWave(const std::string& path)
{
    AnnouncementWave file;
    const WaveKind kind = OpenAnnouncementWave(path, file);
    if (kind == WaveKind::Unreadable)
        return kExitFailure;
    const bool alaw = kind == WaveKind::ALaw;
    const WaveFormat& f = file.wave.format;
    std::printf("File: %s\n", path.c_str());
    if (alaw)
        std::printf("Type: %s\n",
                    file.hasVersion ? "MOH (music on hold: A-law WAVE with the version chunk)" : "LUN (A-law WAVE)");
    else
        std::printf("Type: WAVE file, not an announcement (formatTag %u, %s)\n", f.formatTag, FormatName(f.formatTag));
    std::printf("Format: %s, %u channel(s), %u Hz, %u bit\n", FormatName(f.formatTag), f.channels, f.samplesPerSec,
                f.bitsPerSample);
    if (file.hasVersion)
        std::printf("Version: %u.%u.%u.%u (RAZA chunk)\n", file.version[0], file.version[1], file.version[2],
                    file.version[3]);
    if (f.avgBytesPerSec != 0)
        std::printf("Duration: %.3f s (%u bytes of data)\n", static_cast<double>(file.wave.dataHeld) / f.avgBytesPerSec,
                    file.wave.dataHeld);
    return alaw ? 0 : kExitFailure;
}

// Tells what kind of announcement file `path` is. Only the headers are read:
// the KOR header, or the chunk headers and the version chunk of a WAVE file.
int Inspect(const std::string& path)
{
    const auto file = OpenRegular("inspect", path);
    if (!file)
        return kExitFailure;
    if (IsKorFile(*file))
        return InspectKor(path, *file);
    if (IsWaveStart(file->start))
        return InspectWave(path);
    std::printf("inspect: %s is neither a KOR file nor a WAVE file\n", path.c_str());
    return kExitFailure;
}

// The samples of a KOR (Tessel) or KOR_HQ (PPCM16) file; false with the
// reason printed.
bool DecodeKor(const std::string& source, OpenedFile& file, std::vector<uint8_t>& pcm)
{
    const std::string codec = KorCodec(file.start.data());
    const bool tessel = codec == KorCodecTessel;
    if (codec != KorCodecPpcm16 && !tessel) {
        std::printf("decode: unknown codec \"%s\" in %s\n", codec.c_str(), source.c_str());
        return false;
    }
    // Every payload word gives one sample of PPCM16 or four of Tessel (two
    // bytes each): what no WAVE file can hold is refused before it is read.
    const uint64_t words = (file.length - KorFileHeader::Size) / 2;
    const uint64_t samplesPerWord = tessel ? TesselCodesPerWord(TesselDefaultBitRate) : 1;
    if (2 * words * samplesPerWord > kMaxDecodedBytes) {
        std::printf("decode: %s is too long for a WAVE file\n", source.c_str());
        return false;
    }
    std::vector<uint8_t> payload;
    if (!ReadAt(file.handle, KorFileHeader::Size, payload, static_cast<size_t>(2 * words))) {
        std::printf("decode: cannot read %s\n", source.c_str());
        return false;
    }
    if (!tessel) {
        pcm = std::move(payload);
        return true;
    }
    std::vector<uint16_t> wordValues(payload.size() / 2);
    for (size_t i = 0; i < wordValues.size(); ++i)
        wordValues[i] = ReadU16(payload.data() + 2 * i);
    std::vector<int16_t> samples;
    if (!TesselDecode(wordValues.data(), wordValues.size(), TesselDefaultBitRate, samples)) {
        std::printf("decode: the Tessel codec cannot start\n");
        return false;
    }
    pcm.resize(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        WriteU16(&pcm[2 * i], static_cast<uint16_t>(samples[i]));
    return true;
}

// The samples of an MOH or LUN file (8 kHz mono A-law WAVE).
bool DecodeALawWave(const std::string& source, OpenedFile& file, std::vector<uint8_t>& pcm)
{
    AnnouncementWave alaw;
    const WaveKind kind = OpenAnnouncementWave(source, alaw);
    const WaveFormat& f = alaw.wave.format;
    if (kind == WaveKind::OtherFormat)
        std::printf("decode: %s is a WAVE file, but not A-law: formatTag %u (%s)\n", source.c_str(), f.formatTag,
                    FormatName(f.formatTag));
    if (kind != WaveKind::ALaw)
        return false;
    if (f.channels != 1 || f.samplesPerSec != 8000 || f.bitsPerSample != 8) {
        std::printf("decode: %s is A-law, but not 8-bit mono at 8000 Hz\n", source.c_str());
        return false;
    }
    // The body as the file holds it, one byte per sample.
    const uint32_t bodyBytes = alaw.wave.dataHeld;
    if (2 * uint64_t{bodyBytes} > kMaxDecodedBytes) {
        std::printf("decode: %s is too long for a WAVE file\n", source.c_str());
        return false;
    }
    std::vector<uint8_t> body;
    if (!ReadAt(file.handle, uint64_t{alaw.wave.dataPos} + 8, body, bodyBytes)) {
        std::printf("decode: cannot read %s\n", source.c_str());
        return false;
    }
    std::vector<int16_t> samples(body.size());
    if (!samples.empty())
        DecodeALaw(body.data(), samples.data(), samples.size());
    pcm.resize(2 * samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        WriteU16(&pcm[2 * i], static_cast<uint16_t>(samples[i]));
    return true;
}

// Turns an announcement file back into a playable 16-bit 8 kHz WAVE.
int Decode(const std::string& source, const std::string& dest)
{
    auto file = OpenRegular("decode", source);
    if (!file)
        return kExitFailure;
    std::vector<uint8_t> pcm;
    bool decoded = false;
    if (IsKorFile(*file))
        decoded = DecodeKor(source, *file, pcm);
    else if (file->start.size() >= 12 && std::memcmp(file->start.data(), "RIFF", 4) == 0)
        decoded = DecodeALawWave(source, *file, pcm);
    else
        std::printf("decode: %s is no KOR file and no A-law WAVE file\n", source.c_str());
    if (!decoded)
        return kExitFailure;
    if (pcm.size() > UINT32_MAX - 36) {
        std::printf("decode: %s is too long for a WAVE file\n", source.c_str());
        return kExitFailure;
    }
    WaveFile writer;
    return writer.WritePcm16_8kHz_Mono(dest, pcm.data(), static_cast<uint32_t>(pcm.size())) ? 0 : Report(writer);
}

int Usage(const char* problem = nullptr)
{
    if (problem)
        std::fprintf(stderr, "sonaris-wave: %s\n\n", problem);
    std::fputs(kUsage, problem ? stderr : stdout);
    return problem ? kExitUsage : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The file names in UTF-8 on every system (on Windows from the wide
    // command line).
    std::vector<std::string> args = ProgramArguments(argc, argv);
    if (args.empty())
        return Usage("no command given");
    const std::string name = args.front();
    args.erase(args.begin());
    if (name == "-h" || name == "--help" || name == "help")
        return Usage();

    auto numbersFrom = [&](size_t first, std::vector<uint32_t>& numbers) {
        for (size_t i = first; i < args.size(); ++i) {
            const auto value = ParseNumber(args[i]);
            if (!value)
                return false;
            numbers.push_back(*value);
        }
        return true;
    };

    std::vector<uint32_t> numbers;
    if (name == "info") {
        if (args.size() != 1)
            return Usage("info takes one FILE");
        return Info(args[0]);
    }
    if (name == "tone") {
        if (args.size() != 4 && args.size() != 5)
            return Usage("tone takes DEST SECONDS RATE CHANNELS [HZ]");
        if (!numbersFrom(1, numbers))
            return Usage("tone needs whole numbers");
        return Tone(args[0], numbers[0], numbers[1], numbers[2], numbers.size() > 3 ? numbers[3] : 440);
    }
    if (name == "inspect") {
        if (args.size() != 1)
            return Usage("inspect takes one FILE");
        return Inspect(args[0]);
    }
    if (name == "decode") {
        if (args.size() != 2)
            return Usage("decode takes FILE DEST");
        return Decode(args[0], args[1]);
    }
    if (name == "AddSpecChunk") {
        if (args.size() != 3 || !numbersFrom(2, numbers))
            return Usage("AddSpecChunk takes SOURCE DEST VALUE");
        return AddSpecChunk(args[0], args[1], numbers[0]);
    }
    for (const Command& command : Commands()) {
        if (name != command.name)
            continue;
        if (args.size() != command.pathCount + command.numberCount || !numbersFrom(command.pathCount, numbers))
            return Usage((std::string(command.name) + ": wrong arguments").c_str());
        if (name == "AdjustLevel" && numbers[0] > 32)
            return Usage("AdjustLevel: INDEX runs from 0 to 32");
        if (name == "Filter" && numbers[2] > MaxFilterOrder)
            return Usage(("Filter: ORDER runs from 0 to " + std::to_string(MaxFilterOrder)).c_str());
        if (name == "Mixing" && numbers[0] > 100)
            return Usage("Mixing: REDUCTION runs from 0 to 100");
        std::vector<std::string> paths(args.begin(), args.begin() + static_cast<long>(command.pathCount));
        return RunOperation(command, paths, numbers);
    }
    return Usage(("unknown command " + std::string(name)).c_str());
}
