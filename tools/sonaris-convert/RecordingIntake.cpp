/*
 * Turns a recording that cannot be used as it stands into a regular file that can, and takes
 * stamps by which a later change shows. CopyReadOnce drains a FIFO or device into a copy, while
 * WholeDataOf rebuilds a WAVE file around the data it really holds. Both go through OpenBoth, Copy
 * and Close, and report through a TakenRecording whose error has to be looked at before its path
 * is used. A failure part way can leave an unfinished copy on disk, which is not removed here.
 */
#include "RecordingIntake.h"

#include "decode/WaveLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace sonaris::convert {

namespace {

constexpr size_t kCopyBlock = 65536;
constexpr uint64_t kLargestRiffSize = 0xFFFFFFFF;

// Closes both files on each early return. A finished copy goes through Close instead, because this
// deleter drops the result of fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string CannotRead(int failure) { return std::string("cannot read: ") + std::strerror(failure); }
std::string CannotCopy(int failure)
{
    return std::string("cannot copy the recording into the working folder: ") + std::strerror(failure);
}

// Copies up to `bytes` bytes (all that come when unbounded) from `in` to
// `out`; the bytes copied, or nothing with `error` set.
std::optional<uint64_t> Copy(std::FILE* in, std::FILE* out, uint64_t bytes, std::string& error)
{
    std::vector<uint8_t> block(kCopyBlock);
    uint64_t copied = 0;
    while (copied < bytes) {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(block.size(), bytes - copied));
        const size_t got = std::fread(block.data(), 1, wanted, in);
        if (got > 0 && std::fwrite(block.data(), 1, got, out) != got) {
            error = CannotCopy(errno);
            return std::nullopt;
        }
        copied += got;
        // A short read means the end or an error; ferror below tells which. An early end counts as
        // success, so a caller that needs an exact length compares the count.
        if (got < wanted)
            break;
    }
    if (std::ferror(in)) {
        error = CannotRead(errno);
        return std::nullopt;
    }
    return copied;
}

// The recording to read and its copy to write.
bool OpenBoth(const std::string& recording, const std::string& copy, File& in, File& out, std::string& error)
{
    in.reset(std::fopen(recording.c_str(), "rb"));
    if (!in) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    out.reset(std::fopen(copy.c_str(), "wb"));
    if (!out) {
        error = CannotCopy(errno);
        return false;
    }
    return true;
}

bool Close(File& out, std::string& error)
{
    // Buffered bytes may reach the disk only in fclose, so a full disk can show up here first. The
    // pointer is released beforehand, or the deleter would close the file a second time.
    if (std::fclose(out.release()) != 0) {
        error = CannotCopy(errno);
        return false;
    }
    return true;
}

// Lowest byte first, as RIFF sizes are stored, whatever the machine's own order: 1036 (0x040C)
// becomes 0C 04 00 00.
void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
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
    File in;
    File out;
    if (!OpenBoth(recording, copy, in, out, taken.error))
        return taken;
    // One byte more than the longest tells a recording that is too long.
    const auto copied = Copy(in.get(), out.get(), longest + 1, taken.error);
    if (!copied || !Close(out, taken.error))
        return taken;
    // With a longest of 100, 101 bytes are asked for: 100 copied bytes pass, 101 are refused.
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
    // The recording itself is the answer until the copy is complete. When no layout can be read,
    // or there is not exactly one format and one data chunk, it goes on unchanged and without an
    // error.
    taken.path = recording;
    const auto layout = ReadWaveLayout(recording);
    if (!layout || !layout->DataRunsToEnd() || layout->formatChunks != 1 || layout->dataChunks != 1)
        return taken;

    // Whole frames, few enough that the RIFF size of the copy (its pad byte
    // included) still fits 32 bits.
    const uint64_t frame = layout->FrameBytes();
    // The header offset and one possible pad byte are taken off the 32-bit limit. With 1003 bytes
    // held and frames of 4, 1000 are used and the last 3 dropped.
    uint64_t used = std::min(layout->dataHeld, kLargestRiffSize - layout->dataHeader - 1);
    used -= used % frame;
    taken.notice = "header says " + std::to_string(layout->dataDeclared) + " bytes, file holds " +
                   std::to_string(layout->dataHeld) + "; using " + std::to_string(used);
    if (used == 0) {
        // Reuses the notice up to its semicolon, leaving out "using 0".
        taken.error = "holds no sound: " + taken.notice.substr(0, taken.notice.find(';'));
        return taken;
    }

    File in;
    File out;
    if (!OpenBoth(recording, copy, in, out, taken.error))
        return taken;
    // The headers up to the data chunk's as they are, but for the RIFF size.
    uint8_t riff[12];
    if (std::fread(riff, 1, sizeof riff, in.get()) != sizeof riff) {
        // Reaching the end of the file need not set errno, so EIO stands in for a zero.
        taken.error = CannotRead(errno != 0 ? errno : EIO);
        return taken;
    }
    const uint64_t pad = used % 2;
    // The RIFF size leaves out the file's first 8 bytes, which cancels the 8 of the data chunk's
    // header. With that header at 36 and 1000 bytes used, it is 1036 in a file of 1044.
    PutU32(riff + 4, static_cast<uint32_t>(layout->dataHeader + used + pad));
    uint8_t dataHeader[8] = {'d', 'a', 't', 'a'};
    PutU32(dataHeader + 4, static_cast<uint32_t>(used));
    // What lies between the RIFF header and the data chunk, the format chunk among it, is copied
    // unchanged: 36 - 12 = 24 bytes in the same example.
    const uint64_t between = layout->dataHeader - sizeof riff;
    if (std::fwrite(riff, 1, sizeof riff, out.get()) != sizeof riff) {
        taken.error = CannotCopy(errno);
        return taken;
    }
    const auto headers = Copy(in.get(), out.get(), between, taken.error);
    if (!headers)
        return taken;
    // The input skips its old data header while the corrected one is written in its place, so both
    // files stand at the first sound byte afterwards.
    if (fseeko(in.get(), static_cast<off_t>(layout->dataHeader + 8), SEEK_SET) != 0 ||
        std::fwrite(dataHeader, 1, sizeof dataHeader, out.get()) != sizeof dataHeader) {
        taken.error = CannotCopy(errno);
        return taken;
    }
    const auto body = Copy(in.get(), out.get(), used, taken.error);
    if (!body)
        return taken;
    // Copy accepts an early end, but the sizes are already written, so fewer bytes would make the
    // new headers wrong.
    if (*headers != between || *body != used) {
        taken.error = "cannot read: the file became shorter while it was read";
        return taken;
    }
    const uint8_t zero = 0;
    // An odd data size is followed by a zero byte, counted in the RIFF size but not in the data
    // size. Close sets its own error; an empty one therefore means that the pad byte failed.
    if ((pad && std::fwrite(&zero, 1, 1, out.get()) != 1) || !Close(out, taken.error)) {
        if (taken.error.empty())
            taken.error = CannotCopy(errno);
        return taken;
    }
    taken.path = copy;
    return taken;
}

} // namespace sonaris::convert
