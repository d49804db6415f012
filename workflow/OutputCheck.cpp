/*
 * Judges a finished announcement file and returns a list of check items, each with its problem or
 * with the facts that passed. The first bytes of the file decide the path: a KOR file is checked
 * from its header and length alone, a WAVE file through WaveFile and its chunk directory, and
 * other content ends in one format failure. Both paths first settle which target was found and
 * which one is wanted, because the later items measure against the wanted one. The file name is
 * checked in each case, the speech level only when the items before the name have passed. Items
 * stay in the order they were added, so the first failure is the most basic one.
 */
#include "OutputCheck.h"

#include "CallerSound.h"
#include "KorHeader.h"
#include "SpeechReadout.h"
#include "TargetFacts.h"
#include "coders/Tessel.h"
#include "wave/FileHandle.h"
#include "wave/SpeechLevel.h"
#include "wave/WaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sonaris {

namespace {

constexpr uint32_t kRate = 8000;

CheckItem Passed(CheckSubject subject)
{
    CheckItem item;
    item.subject = subject;
    return item;
}

CheckItem Failed(CheckSubject subject, CheckProblem problem)
{
    CheckItem item = Passed(subject);
    item.problem = problem;
    return item;
}

// The value found is taken as a number. Where it is text instead (a codec name, the magic), the
// caller passes 0 and overwrites `is` afterwards.
CheckItem FieldFailed(CheckSubject subject, std::string field, uint64_t is, const std::string& should)
{
    CheckItem item = Failed(subject, CheckProblem::Field);
    item.text = std::move(field);
    item.is = std::to_string(is);
    item.should = should;
    return item;
}

// A target without a coder is an A-law one. None is ruled out first, so its facts are not asked
// for.
bool IsAlawTarget(TargetType target) { return target != TargetType::None && !FactsOf(target).coder; }

// Samples that a target takes at most; a Tessel file may carry up to three
// zero codes more in its last word.
uint64_t LongestSamples(TargetType target) { return FactsOf(target).longestSection / 2; }

CheckItem DurationItem(TargetType target, uint64_t samples, uint64_t padding)
{
    // The verdict compares samples, while the item reports milliseconds rounded down. With a limit
    // of 96000 samples, 96001 fail although both times read 12000 ms.
    const uint64_t limit = LongestSamples(target);
    CheckItem item = Passed(CheckSubject::Duration);
    item.actual = samples * 1000 / kRate;
    item.expected = LongestAnnouncementMs(target);
    if (samples > limit + padding)
        item.problem = CheckProblem::TooLong;
    return item;
}

// The first bytes of a file, up to a KOR header's worth, and its length.
struct FileStart {
    bool readable = false;
    uint64_t length = 0;
    std::vector<uint8_t> bytes;
};

// `readable` stays false when the file does not open, has no size or gives fewer bytes than asked
// for. A file shorter than a KOR header is no error here: `bytes` is then just shorter, and
// whoever looks into it must test its size first.
FileStart ReadStart(const std::string& path)
{
    FileStart start;
    FileHandle file = FileHandle::OpenForReading(path);
    const int64_t length = file.IsOpen() ? file.Size() : -1;
    if (length < 0)
        return start;
    start.length = static_cast<uint64_t>(length);
    start.bytes.resize(static_cast<size_t>(std::min<uint64_t>(start.length, KorFileHeader::Size)));
    const int64_t read = file.Read(start.bytes.data(), start.bytes.size());
    start.readable = read == static_cast<int64_t>(start.bytes.size());
    return start;
}

// The twelve bytes are the RIFF id, a four-byte size that is not looked at, and the form type at
// offset 8. The length test must stay in front of the comparisons, which would otherwise read past
// a short file.
bool IsWave(const FileStart& start)
{
    return start.bytes.size() >= 12 && std::memcmp(start.bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(start.bytes.data() + 8, "WAVE", 4) == 0;
}

// Finds the target by comparing the header's codec text with the codec of each target that has a
// coder. None means a KOR file of an unknown codec, which CheckKor reports in its own way.
TargetType KorKind(const uint8_t* header)
{
    const std::string codec = KorCodec(header);
    for (const TargetFacts& facts : AllTargetFacts())
        if (facts.coder && codec == facts.coder->codec)
            return facts.type;
    return TargetType::None;
}

// Serves one check: Run fills `check_` step by step and then moves it out, so a second Run on the
// same object would not start from a clean result.
class Checker {
public:
    Checker(const std::string& path, const CheckRules& rules) : path_(path), rules_(rules) { }

    OutputCheck Run()
    {
        const FileStart start = ReadStart(path_);
        if (!start.readable) {
            Found(TargetType::None);
            CheckItem item = Failed(CheckSubject::Format, CheckProblem::Unreadable);
            item.text = "cannot read " + path_;
            Add(item);
        } else if (IsKorFile(start.bytes.data(), start.bytes.size())) {
            CheckKor(start);
        } else if (IsWave(start)) {
            CheckWave(start);
        } else {
            Found(TargetType::None);
            Add(Failed(CheckSubject::Format, CheckProblem::NotAnnouncement));
        }
        // Taken before the name item is added, so that a bad file name alone does not keep the
        // speech level from being measured.
        const bool intact = check_.passed();
        Add(CheckFileName(path_, rules_.nameLength));
        if (intact)
            AddSpeech();
        return std::move(check_);
    }

private:
    // Must run before OtherTarget and before any item that depends on the target. Without a target
    // asked for, the file is measured against the kind it turned out to be.
    void Found(TargetType found)
    {
        check_.found = found;
        check_.target = rules_.target.value_or(found);
    }
    void Add(CheckItem item) { check_.items.push_back(std::move(item)); }

    // The target asked for takes another kind of file.
    bool OtherTarget()
    {
        const TargetType target = check_.target;
        const TargetType found = check_.found;
        // The two A-law kinds count as the same here, since they differ only in the version chunk.
        // ChunksItem then reports the difference more exactly, as a missing or an extra chunk.
        const bool same = target == found || (IsAlawTarget(target) && IsAlawTarget(found));
        if (same || target == TargetType::None)
            return false;
        CheckItem item = Failed(CheckSubject::Format, CheckProblem::OtherTarget);
        item.text = TargetLabel(found);
        Add(item);
        return true;
    }

    void CheckKor(const FileStart& start)
    {
        const uint8_t* header = start.bytes.data();
        Found(KorKind(header));
        // With no target asked for and an unknown codec there is nothing to measure against, so
        // the item names both known codecs and the check of the content ends.
        if (check_.found == TargetType::None && !rules_.target) {
            Add(FieldFailed(CheckSubject::Format, "codec", 0, std::string(KorCodecTessel) + ", " + KorCodecPpcm16));
            check_.items.back().is = KorCodec(header);
            return;
        }
        if (check_.found != TargetType::None && OtherTarget())
            return;
        if (!FactsOf(check_.target).coder) {
            // A KOR file of an unknown codec where an A-law target was asked for.
            CheckItem item = Failed(CheckSubject::Format, CheckProblem::OtherTarget);
            item.text = "KOR";
            Add(item);
            return;
        }
        const std::string wanted = FactsOf(check_.target).coder->codec;
        CheckItem format = Passed(CheckSubject::Format);
        format.text = wanted;
        // An unknown codec where a coder target was asked for fails the format item, but the
        // header, size and duration are still checked by the rules of that target.
        if (check_.found == TargetType::None) {
            format = FieldFailed(CheckSubject::Format, "codec", 0, wanted);
            format.is = KorCodec(header);
        }
        Add(format);
        Add(KorHeaderItem(header));

        const uint64_t payload = start.length - KorFileHeader::Size;
        CheckItem size = Passed(CheckSubject::Size);
        size.actual = start.length;
        // The payload consists of 16-bit words, so an odd byte count means half a word. The item
        // then gives the payload length instead of the file length, and the duration below leaves
        // the odd byte out.
        if (payload % 2 != 0) {
            size.problem = CheckProblem::OddPayload;
            size.actual = payload;
        }
        Add(size);
        const bool tessel = FactsOf(check_.target).coder->textOutput;
        // A Tessel word packs several samples, a word of the other codec is one sample. At four
        // codes per word, 1000 payload bytes are 500 words or 2000 samples, of which up to three
        // may be padding; with one per word the padding allowance is 0.
        const uint64_t perWord = tessel ? TesselCodesPerWord(TesselDefaultBitRate) : 1;
        Add(DurationItem(check_.target, payload / 2 * perWord, perWord - 1));
    }

    // Reports the first fault only, in the order magic, date and time fields, then the bytes that
    // must be zero.
    static CheckItem KorHeaderItem(const uint8_t* header)
    {
        struct Range {
            const char* name;
            size_t offset;
            uint8_t low;
            uint8_t high;
        };
        static constexpr Range kRanges[] = {
            {"month", 1, 1, 12}, {"day", 2, 1, 31}, {"weekday", 3, 0, 6}, {"hour", 4, 0, 23}, {"minute", 5, 0, 59},
        };
        const auto wanted = [](uint8_t low, uint8_t high) { return std::to_string(low) + "-" + std::to_string(high); };
        if (!HasKorMagic(header)) {
            CheckItem item = FieldFailed(CheckSubject::KorHeader, "magic", 0, "KOR!?\xC2\xA7$%&=");
            item.is = "damaged";
            return item;
        }
        for (const Range& range : kRanges) {
            const uint8_t value = header[range.offset];
            if (value < range.low || value > range.high)
                return FieldFailed(CheckSubject::KorHeader, range.name, value, wanted(range.low, range.high));
        }
        // The codec field is the format item's.
        for (size_t offset = 6; offset < KorFileHeader::MagicOffset; ++offset) {
            // The bytes between the time fields and the magic must be zero, except for the codec
            // field, which lies among them.
            const bool codecByte =
                offset >= KorFileHeader::CodecOffset && offset < KorFileHeader::CodecOffset + KorFileHeader::CodecSize;
            if (!codecByte && header[offset] != 0)
                return FieldFailed(CheckSubject::KorHeader, "byte " + std::to_string(offset), header[offset], "0");
        }
        CheckItem item = Passed(CheckSubject::KorHeader);
        item.text = KorCodec(header);
        // Packs the date and time into one decimal number, YYYYMMDDhhmm, leaving out the weekday
        // at offset 3. The bytes 24, 3, 15, 5, 9, 30 give 202403150930. The `ull` factors are
        // needed because the number does not fit 32 bits.
        item.actual = (2000ull + header[0]) * 100000000ull + header[1] * 1000000ull + header[2] * 10000ull +
                      header[4] * 100ull + header[5];
        return item;
    }

    void CheckWave(const FileStart& start)
    {
        WaveFile wave;
        int formatRead = 0;
        // A-law is refused by Analyse, but its format has been read by then.
        if (!wave.Open(path_) || (static_cast<void>(wave.Analyse(formatRead)), formatRead == 0)) {
            Found(TargetType::None);
            CheckItem item = Failed(CheckSubject::Format, CheckProblem::Unreadable);
            item.text = wave.lastError;
            Add(item);
            return;
        }
        bool version = false;
        std::vector<std::string> others;
        // An entry with offset 0 ends the used part of the directory; no real chunk can start
        // there, as the RIFF header does.
        for (const ChunkEntry& chunk : wave.chunkDirectory) {
            if (chunk.offset == 0)
                break;
            const std::string id(chunk.id.data(), chunk.id.size());
            // Only a four-byte RAZA chunk can be the version. One of another size, or a second one
            // after the version was read, falls through to the other chunks and is reported as
            // extra.
            if (id == "RAZA" && chunk.size == 4 && !version)
                version = ReadVersion(chunk);
            else if (id != "fmt " && id != "data")
                others.push_back(id);
        }
        const WaveFormat& f = wave.format;
        const bool alaw = f.formatTag == WaveFormat::kALaw;
        // The version chunk alone tells the two A-law kinds apart. Another coding gives None, and
        // a wanted A-law target then fails in WaveFormatItem by its format tag.
        Found(alaw ? (version ? TargetType::Moh : TargetType::Lun) : TargetType::None);
        if (!rules_.target && !alaw)
            check_.target = TargetType::None;
        if (check_.found != TargetType::None && OtherTarget())
            return;
        if (!IsAlawTarget(check_.target)) {
            // A WAVE file that is no A-law announcement: its coding says so.
            if (check_.target == TargetType::None) {
                Add(FieldFailed(CheckSubject::Format, "formatTag", f.formatTag, "6"));
                return;
            }
            CheckItem item = Failed(CheckSubject::Format, CheckProblem::OtherTarget);
            item.text = "WAVE";
            Add(item);
            return;
        }
        Add(WaveFormatItem(f));
        Add(ChunksItem(version, others));

        CheckItem size = Passed(CheckSubject::Size);
        size.actual = start.length;
        // Missing audio is tested before the RIFF size, because a cut-off file usually breaks both
        // and the lost data is the more telling message.
        if (wave.dataHeld < wave.dataSize) {
            size.problem = CheckProblem::Truncated;
            size.actual = wave.dataHeld;
            size.expected = wave.dataSize;
        } else if (uint64_t{wave.riffSize} + 8 != start.length) {
            size.problem = CheckProblem::RiffSize;
            size.actual = start.length;
            size.expected = uint64_t{wave.riffSize} + 8;
        }
        Add(size);
        // Zero fields have already failed the format item, but the duration is still worked out,
        // so they are replaced to avoid a division by zero. As an example of the conversion, 16000
        // one-byte samples at 16000 Hz count as 8000, which is 1000 ms.
        const uint64_t bytesPerSample = f.blockAlign ? f.blockAlign : 1;
        const uint64_t rate = f.samplesPerSec ? f.samplesPerSec : kRate;
        // Samples counted at 8000 Hz, so that a file of another rate is
        // measured by its playing time.
        Add(DurationItem(check_.target, wave.dataHeld / bytesPerSample * kRate / rate, 0));
    }

    // The speech level of the audio as the telephone system decodes it, by
    // the usual band of telephone prompts; only for a file that passed every
    // item of its format, so that a damaged or too long file is not read
    // whole.
    void AddSpeech()
    {
        // A file that cannot be read or decoded at this point gets no speech item at all, and the
        // reason in `why` is not passed on.
        std::vector<uint8_t> file;
        std::vector<int16_t> samples;
        std::string why;
        if (!ReadWhole(path_, file) || !DecodeAnnouncement(file, samples, why))
            return;
        // A-law has no zero: its two codes nearest to it decode to -8 and 8,
        // the coding's silence, which counts as such.
        if (!IsKorFile(file.data(), file.size()))
            std::replace_if(
                samples.begin(), samples.end(), [](int16_t s) { return s == 8 || s == -8; }, int16_t{0});
        SpeechLevelMeter meter(kRate);
        meter.Add(samples.data(), samples.size());
        CheckItem item = Passed(CheckSubject::Speech);
        item.dbov = meter.Result().activeDbov;
        // Without a measured level, for instance when no speech was found, the item stays without
        // a problem and carries no value.
        if (item.dbov) {
            const SpeechVerdict verdict = VerdictFor(*item.dbov);
            if (verdict == SpeechVerdict::Quiet)
                item.problem = CheckProblem::QuietSpeech;
            else if (verdict == SpeechVerdict::Loud)
                item.problem = CheckProblem::LoudSpeech;
        }
        Add(item);
    }

    bool ReadVersion(const ChunkEntry& chunk)
    {
        FileHandle in = FileHandle::OpenForReading(path_);
        uint8_t bytes[4] = {};
        if (!in.IsOpen() || !in.Seek(uint64_t{chunk.offset} + 8) || in.Read(bytes, 4) != 4)
            return false;
        char text[32];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
        version_ = text;
        return true;
    }

    // Returns the first field that differs. The format tag comes first, since the other fields
    // mean little under another coding.
    static CheckItem WaveFormatItem(const WaveFormat& f)
    {
        if (f.formatTag != WaveFormat::kALaw)
            return FieldFailed(CheckSubject::Format, "formatTag", f.formatTag, "6");
        if (f.samplesPerSec != kRate) {
            CheckItem item = Failed(CheckSubject::Format, CheckProblem::Rate);
            item.actual = f.samplesPerSec;
            item.expected = kRate;
            return item;
        }
        if (f.channels != 1)
            return FieldFailed(CheckSubject::Format, "channels", f.channels, "1");
        if (f.bitsPerSample != 8)
            return FieldFailed(CheckSubject::Format, "bitsPerSample", f.bitsPerSample, "8");
        if (f.blockAlign != 1)
            return FieldFailed(CheckSubject::Format, "blockAlign", f.blockAlign, "1");
        if (f.avgBytesPerSec != kRate)
            return FieldFailed(CheckSubject::Format, "avgBytesPerSec", f.avgBytesPerSec, "8000");
        CheckItem item = Passed(CheckSubject::Format);
        item.text = "A-law";
        return item;
    }

    // Judges by the wanted target, not the found one. A missing version outranks extra chunks, and
    // among extra chunks the first foreign one is named before an unwanted RAZA.
    CheckItem ChunksItem(bool version, const std::vector<std::string>& others) const
    {
        const bool moh = FactsOf(check_.target).versionChunk;
        CheckItem item = Passed(CheckSubject::Chunks);
        if (moh && !version) {
            item.problem = CheckProblem::NoVersion;
        } else if (!others.empty() || (!moh && version)) {
            item.problem = CheckProblem::ExtraChunk;
            item.text = others.empty() ? "RAZA" : others.front();
            // A chunk id is four arbitrary bytes from the file, so whatever is not printable ASCII
            // becomes a dot in the message. The casts matter where char is signed: bytes from 0x80
            // up would compare as negative.
            for (char& c : item.text)
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                    c = '.';
        } else if (moh) {
            item.text = version_;
        }
        return item;
    }

    // The path and the rules are references and must outlive the checker. CheckAnnouncement keeps
    // to this by running a temporary within one expression.
    const std::string& path_;
    const CheckRules& rules_;
    OutputCheck check_;
    std::string version_;
};

// The length of a UTF-8 sequence from its first byte.
size_t SequenceLength(unsigned char first)
{
    // A stray continuation byte (0x80 to 0xBF) counts as a sequence of one, so malformed text
    // still moves the caller's loop forward.
    if (first >= 0xF0)
        return 4;
    if (first >= 0xE0)
        return 3;
    if (first >= 0xC0)
        return 2;
    return 1;
}

// Compares ASCII ranges directly, so the result does not depend on the locale, and each byte of a
// non-ASCII character is refused.
bool Portable(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

} // namespace

bool OutputCheck::passed() const { return firstFailure() == nullptr; }

// The pointer leads into `items`; it is valid only as long as this object lives and the list is
// not changed.
const CheckItem* OutputCheck::firstFailure() const
{
    const auto failed = std::find_if(items.begin(), items.end(), [](const CheckItem& item) { return !item.passed(); });
    return failed == items.end() ? nullptr : &*failed;
}

OutputCheck CheckAnnouncement(const std::string& path, const CheckRules& rules) { return Checker(path, rules).Run(); }

// Keeps the first problem found: a space or a character outside the portable set, whichever comes
// first, and the length only when neither occurred. The extension counts, so "prompt.wav" has 10
// characters and fails a limit of 8.
CheckItem CheckFileName(const std::string& path, uint32_t nameLength)
{
#ifdef _WIN32
    const size_t slash = path.find_last_of("/\\");
#else
    const size_t slash = path.find_last_of('/');
#endif
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    CheckItem item = Passed(CheckSubject::Name);
    item.text = name;
    item.is = name;
    item.expected = nameLength;
    uint64_t characters = 0;
    for (size_t i = 0; i < name.size(); ++characters) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Capped at the bytes that are left, so a sequence cut off at the end of the name does not
        // carry the index past it.
        const size_t length = std::min(SequenceLength(c), name.size() - i);
        if (item.passed() && c == ' ') {
            item.problem = CheckProblem::NameSpace;
        } else if (item.passed() && !Portable(c)) {
            item.problem = CheckProblem::NameCharacter;
            // The whole character is quoted, not its first byte: for 0xC3 0xBC both bytes go into
            // the message, which keeps it valid UTF-8. For a space, `text` keeps the full name.
            item.text = name.substr(i, length);
        }
        i += length;
    }
    if (item.passed() && characters > nameLength) {
        item.problem = CheckProblem::NameLength;
        item.actual = characters;
    }
    return item;
}

uint64_t LongestAnnouncementMs(TargetType target) { return FactsOf(target).longestSection / BytesPerMillisecond; }

const char* TargetLabel(TargetType target) { return target == TargetType::None ? "" : FactsOf(target).label; }

} // namespace sonaris
