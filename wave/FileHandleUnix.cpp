// File calls of POSIX systems, on a file descriptor.

#include "FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonaris {

namespace {

// The most one read or write call is asked to move.
constexpr size_t kChunkLimit = 0x40000000u;

int Descriptor(std::intptr_t native) { return static_cast<int>(native); }

} // namespace

bool FileHandle::CloseNative(Native native) { return ::close(Descriptor(native)) == 0; }

FileHandle FileHandle::OpenForReading(const std::string& path)
{
    // A failed open returns -1, the same value as kClosed, so IsOpen() is then false.
    return FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

FileHandle FileHandle::OpenForWriting(const std::string& path)
{
    return FileHandle(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
}

int64_t FileHandle::Read(void* buffer, size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    size_t bytesRead = 0;
    while (bytesRead < size) {
        size_t ask = size - bytesRead;
        // A request of 0x90000000 bytes, for example, asks for 0x40000000 twice and then
        // 0x10000000, if each call is fully served.
        if (ask > kChunkLimit)
            ask = kChunkLimit;
        const ssize_t got = ::read(Descriptor(native_), bytes + bytesRead, ask);
        if (got < 0) {
            // A signal arrived before any byte moved, so the same request is repeated.
            if (errno == EINTR)
                continue;
            // Bytes that arrived before the error are still reported, so a caller detects the
            // failure by comparing the count with size.
            return bytesRead > 0 ? static_cast<int64_t>(bytesRead) : -1;
        }
        if (got == 0)
            break;
        bytesRead += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(bytesRead);
}

bool FileHandle::Write(const void* buffer, size_t size)
{
    const auto* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        const size_t ask = size > kChunkLimit ? kChunkLimit : size;
        const ssize_t put = ::write(Descriptor(native_), bytes, ask);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Zero progress on a non-empty request counts as failure; retrying could loop forever.
        if (put == 0)
            return false;
        // A partial write is normal; the loop goes on with the remainder.
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool FileHandle::Seek(uint64_t offset)
{
    // off_t is signed, so a larger offset would turn negative in the cast below.
    if (offset > static_cast<uint64_t>(INT64_MAX))
        return false;
    static_assert(sizeof(off_t) == 8, "build with 64-bit file offsets");
    return ::lseek(Descriptor(native_), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

int64_t FileHandle::Size() const
{
    struct stat info { };
    if (::fstat(Descriptor(native_), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<int64_t>(info.st_size);
}

std::error_code FileHandle::LastSystemError() { return {errno, std::generic_category()}; }

bool FileHandle::Truncate()
{
    // A device or a pipe has no length to cut; writing to it is all there is.
    struct stat info { };
    // When fstat fails, control falls through to ftruncate, whose result then decides.
    if (::fstat(Descriptor(native_), &info) == 0 && !S_ISREG(info.st_mode))
        return true;
    // The file position does not move, so a caller that has already written must seek before
    // writing from the start.
    return ::ftruncate(Descriptor(native_), 0) == 0;
}

bool FileHandle::SameFileAs(const FileHandle& other) const
{
    struct stat mine { };
    struct stat theirs { };
    // False also covers a closed handle or a failed query, so it does not prove that the files
    // differ.
    if (!IsOpen() || !other.IsOpen() || ::fstat(Descriptor(native_), &mine) != 0 ||
        ::fstat(Descriptor(other.native_), &theirs) != 0)
        return false;
    // Inode numbers are unique only within one device, so both must match. Two paths to one file,
    // such as hard links, compare equal.
    return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

} // namespace sonaris
