#include "RecordingIntake.h"

#include "wave/FileHandle.h"
#include "wave/WaveFormat.h"
#include "wave/WaveLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace sonaris::convert {

namespace {

constexpr size_t kCopyBlock = 65536;
constexpr size_t kSniffBytes = 4096;
constexpr uint64_t kLargestRiffSize = 0xFFFFFFFF;

std::string CannotRead(int failure) { return std::string("cannot read: ") + std::strerror(failure); }
std::string CannotCopy(int failure) { return std::string(CannotCopyWords) + std::strerror(failure); }

// Copies up to `bytes` bytes (all that come when unbounded) from `in` to
// `out`; the bytes copied, or nothing with `error` set.
std::optional<uint64_t> Copy(FileHandle& in, FileHandle& out, uint64_t bytes, std::string& error)
{
    std::vector<uint8_t> block(kCopyBlock);
    uint64_t copied = 0;
    while (copied < bytes) {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(block.size(), bytes - copied));
        // A read that ends short ends at the end of the recording, or at an
        // error after some bytes, which leaves errno set.
        errno = 0;
        const int64_t got = in.Read(block.data(), wanted);
        if (got < 0 || (static_cast<size_t>(got) < wanted && errno != 0 && errno != EINTR)) {
            error = CannotRead(errno);
            return std::nullopt;
        }
        if (got > 0 && !out.Write(block.data(), static_cast<size_t>(got))) {
            error = CannotCopy(errno);
            return std::nullopt;
        }
        copied += static_cast<uint64_t>(got);
        if (static_cast<size_t>(got) < wanted)
            break;
    }
    return copied;
}

// The recording to read and its copy to write.
bool OpenBoth(const std::string& recording, const std::string& copy, FileHandle& in, FileHandle& out,
              std::string& error)
{
    in = FileHandle::OpenForReading(recording);
    if (!in.IsOpen()) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    out = FileHandle::OpenForWriting(copy);
    if (!out.IsOpen() || !out.Truncate()) {
        error = CannotCopy(errno);
        return false;
    }
    return true;
}

bool Close(FileHandle& out, std::string& error)
{
    if (!out.Close()) {
        error = CannotCopy(errno);
        return false;
    }
    return true;
}

// The bytes of the MPEG audio frame whose 4-byte header is `h`; 0 where the
// header is none (a reserved version or layer, a bad bit rate or sample
// rate) or gives no length (the free bit rate).
size_t MpegFrameBytes(const uint8_t* h)
{
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return 0;
    const unsigned version = (h[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const unsigned layer = (h[1] >> 1) & 3;   // 1: III, 2: II, 3: I
    const unsigned bitRateIndex = h[2] >> 4;
    const unsigned rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer == 0 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3)
        return 0;
    // Kilobits per second by layer (I, II, III), for MPEG-1 and for MPEG-2
    // and 2.5, whose layers II and III share theirs.
    static constexpr uint16_t kMpeg1[3][14] = {{32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                               {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                               {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    static constexpr uint16_t kMpeg2[2][14] = {{32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                               {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static constexpr uint32_t kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const unsigned layerIndex = 3 - layer; // 0: I, 1: II, 2: III
    const uint32_t bitRate =
        1000u * (mpeg1 ? kMpeg1[layerIndex][bitRateIndex - 1] : kMpeg2[layerIndex == 0 ? 0 : 1][bitRateIndex - 1]);
    const uint32_t rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const uint32_t padding = (h[2] >> 1) & 1;
    if (layerIndex == 0)
        return (12 * bitRate / rate + padding) * 4;
    return (layerIndex == 2 && !mpeg1 ? 72 : 144) * bitRate / rate + padding;
}

// Whether `head` begins with MPEG audio: a frame header, and where that
// frame ends either the next one of the same stream or the end of the
// recording. Eleven bits of sync alone come in one of some thousands of
// random starts.
bool StartsAsMpegAudio(const uint8_t* head, size_t size, bool whole)
{
    const size_t frame = size >= 4 ? MpegFrameBytes(head) : 0;
    if (frame == 0)
        return false;
    if (frame + 4 > size)
        return whole && frame <= size;
    const uint8_t* next = head + frame;
    // The same version, layer and sample rate.
    return MpegFrameBytes(next) != 0 && (next[1] & 0xFE) == (head[1] & 0xFE) && (next[2] & 0x0C) == (head[2] & 0x0C);
}

// Whether the first bytes of a recording are those of a sound file that
// something here reads: WAVE (RIFF, RF64, Wave64), FLAC, Ogg, AIFF, Sun/NeXT,
// Core Audio, MPEG audio (with or without an ID3 tag).
bool StartsAsSoundFile(const uint8_t* head, size_t size, bool whole)
{
    auto is = [&](size_t at, const char* id) { return size >= at + 4 && std::memcmp(head + at, id, 4) == 0; };
    if ((is(0, "RIFF") || is(0, "RF64")) && is(8, "WAVE"))
        return true;
    if (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC")))
        return true;
    if (is(0, "fLaC") || is(0, "OggS") || is(0, ".snd") || is(0, "caff") || is(0, "riff"))
        return true;
    if (size >= 3 && std::memcmp(head, "ID3", 3) == 0)
        return true;
    return StartsAsMpegAudio(head, size, whole);
}

} // namespace

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat status { };
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = status.st_mtim;
    return stamp;
}

bool SameStamp(const FileStamp& a, const FileStamp& b)
{
    // Device and inode tell a file that was replaced by another, size and time one that was
    // rewritten in place.
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}

bool ReadOnce(const std::string& path)
{
    struct stat status { };
    // A path that cannot be looked up gives false, just as a folder does.
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

TakenRecording CopyReadOnce(const std::string& recording, const std::string& copy, uint64_t longest)
{
    TakenRecording taken;
    FileHandle in;
    FileHandle out;
    if (!OpenBoth(recording, copy, in, out, taken.error))
        return taken;
    // The first bytes are looked at before anything is copied: a device
    // such as /dev/zero would otherwise fill the working folder with
    // gigabytes that no reader takes.
    // Enough for the headers of every kind of file and two MPEG frames.
    std::vector<uint8_t> head(kSniffBytes);
    errno = 0;
    const int64_t got = in.Read(head.data(), head.size());
    if (got < 0 || (got < static_cast<int64_t>(head.size()) && errno != 0 && errno != EINTR)) {
        taken.error = CannotRead(errno);
        return taken;
    }
    const auto headSize = static_cast<size_t>(got);
    if (!StartsAsSoundFile(head.data(), headSize, headSize < head.size())) {
        taken.error =
            headSize == 0 ? "holds nothing: no byte came" : "not a recording: its first bytes are no sound file's";
        return taken;
    }
    // A WAVE file that gives its size is read up to that size; one byte
    // more than the longest tells a recording that is too long.
    uint64_t wanted = longest + 1;
    bool sized = false;
    if (headSize >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0) {
        const uint64_t riffSize = head[4] | head[5] << 8 | head[6] << 16 | uint64_t{head[7]} << 24;
        if (riffSize != 0 && riffSize != kLargestRiffSize) {
            wanted = std::min(wanted, riffSize + 8 + (riffSize & 1));
            sized = true;
        }
    }
    // A WAVE file that ends within the first bytes ends there.
    const auto kept = static_cast<size_t>(std::min<uint64_t>(headSize, wanted));
    if (!out.Write(head.data(), kept)) {
        taken.error = CannotCopy(errno);
        return taken;
    }
    const auto rest = Copy(in, out, wanted - kept, taken.error);
    if (!rest || !Close(out, taken.error))
        return taken;
    const uint64_t copied = kept + *rest;
    if (!sized && copied > longest) {
        taken.error = "too long: more than " + std::to_string(longest) + " bytes";
        return taken;
    }
    taken.path = copy;
    return taken;
}

namespace {

std::optional<WaveLayout> LayoutRunningToEnd(const std::string& recording)
{
    auto layout = ReadWaveLayout(recording);
    if (!layout || !layout->DataRunsToEnd() || layout->formatChunks != 1 || layout->dataChunks != 1)
        return std::nullopt;
    return layout;
}

} // namespace

DataToEnd DataToEndOf(const WaveLayout& layout)
{
    if (!layout.DataRunsToEnd() || layout.formatChunks != 1 || layout.dataChunks != 1)
        return {};
    // Whole frames, few enough that the RIFF size of a copy (its pad byte
    // included) still fits 32 bits.
    DataToEnd toEnd;
    const uint64_t frame = layout.FrameBytes();
    uint64_t used = std::min(layout.dataHeld, kLargestRiffSize - layout.dataHeader - 1);
    used -= used % frame;
    toEnd.notice = "header says " + std::to_string(layout.dataDeclared) + " bytes, file holds " +
                   std::to_string(layout.dataHeld) + "; using " + std::to_string(used);
    if (used == 0)
        toEnd.error = "holds no sound: " + toEnd.notice.substr(0, toEnd.notice.find(';'));
    else
        toEnd.used = static_cast<uint32_t>(used);
    return toEnd;
}

DataToEnd DataToEndOf(const std::string& recording)
{
    const auto layout = ReadWaveLayout(recording);
    return layout ? DataToEndOf(*layout) : DataToEnd{};
}

TakenRecording WholeDataOf(const std::string& recording, const std::string& copy)
{
    TakenRecording taken;
    taken.path = recording;
    const auto layout = LayoutRunningToEnd(recording);
    if (!layout)
        return taken;
    const DataToEnd toEnd = DataToEndOf(*layout);
    taken.notice = toEnd.notice;
    taken.error = toEnd.error;
    if (!toEnd.ok())
        return taken;
    const uint64_t used = *toEnd.used;

    FileHandle in;
    FileHandle out;
    if (!OpenBoth(recording, copy, in, out, taken.error))
        return taken;
    // The headers up to the data chunk's as they are, but for the RIFF size.
    uint8_t riff[12];
    if (in.Read(riff, sizeof riff) != static_cast<int64_t>(sizeof riff)) {
        taken.error = CannotRead(errno != 0 ? errno : EIO);
        return taken;
    }
    const uint64_t pad = used % 2;
    WriteU32(riff + 4, static_cast<uint32_t>(layout->dataHeader + used + pad));
    uint8_t dataHeader[8] = {'d', 'a', 't', 'a'};
    WriteU32(dataHeader + 4, static_cast<uint32_t>(used));
    const uint64_t between = layout->dataHeader - sizeof riff;
    if (!out.Write(riff, sizeof riff)) {
        taken.error = CannotCopy(errno);
        return taken;
    }
    const auto headers = Copy(in, out, between, taken.error);
    if (!headers)
        return taken;
    if (!in.Seek(layout->dataHeader + 8) || !out.Write(dataHeader, sizeof dataHeader)) {
        taken.error = CannotCopy(errno);
        return taken;
    }
    const auto body = Copy(in, out, used, taken.error);
    if (!body)
        return taken;
    if (*headers != between || *body != used) {
        taken.error = "cannot read: the file became shorter while it was read";
        return taken;
    }
    const uint8_t zero = 0;
    if ((pad && !out.Write(&zero, 1)) || !Close(out, taken.error)) {
        if (taken.error.empty())
            taken.error = CannotCopy(errno);
        return taken;
    }
    taken.path = copy;
    return taken;
}

} // namespace sonaris::convert
