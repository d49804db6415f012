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
constexpr uint64_t kLargestRiffSize = 0xFFFFFFFF;

std::string CannotRead(int failure) { return std::string("cannot read: ") + std::strerror(failure); }
std::string CannotCopy(int failure)
{
    return std::string("cannot copy the recording into the working folder: ") + std::strerror(failure);
}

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
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}

bool ReadOnce(const std::string& path)
{
    struct stat status { };
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

TakenRecording CopyReadOnce(const std::string& recording, const std::string& copy, uint64_t longest)
{
    TakenRecording taken;
    FileHandle in;
    FileHandle out;
    if (!OpenBoth(recording, copy, in, out, taken.error))
        return taken;
    // One byte more than the longest tells a recording that is too long.
    const auto copied = Copy(in, out, longest + 1, taken.error);
    if (!copied || !Close(out, taken.error))
        return taken;
    if (*copied > longest) {
        taken.error = "too long: more than " + std::to_string(longest) + " bytes";
        return taken;
    }
    taken.path = copy;
    return taken;
}

TakenRecording WholeDataOf(const std::string& recording, const std::string& copy)
{
    TakenRecording taken;
    taken.path = recording;
    const auto layout = ReadWaveLayout(recording);
    if (!layout || !layout->DataRunsToEnd() || layout->formatChunks != 1 || layout->dataChunks != 1)
        return taken;

    // Whole frames, few enough that the RIFF size of the copy (its pad byte
    // included) still fits 32 bits.
    const uint64_t frame = layout->FrameBytes();
    uint64_t used = std::min(layout->dataHeld, kLargestRiffSize - layout->dataHeader - 1);
    used -= used % frame;
    taken.notice = "header says " + std::to_string(layout->dataDeclared) + " bytes, file holds " +
                   std::to_string(layout->dataHeld) + "; using " + std::to_string(used);
    if (used == 0) {
        taken.error = "holds no sound: " + taken.notice.substr(0, taken.notice.find(';'));
        return taken;
    }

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
