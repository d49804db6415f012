#include "FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

#ifdef _WIN32
#include <io.h>
#define SONARIS_READ _read
#define SONARIS_WRITE _write
#define SONARIS_CLOSE _close
#else
#include <unistd.h>
#define SONARIS_READ ::read
#define SONARIS_WRITE ::write
#define SONARIS_CLOSE ::close
#endif

namespace sonaris {

namespace {

#ifdef _WIN32
constexpr int kBinary = _O_BINARY;
constexpr unsigned kChunkLimit = 0x40000000u; // _read/_write take an unsigned int
#else
constexpr int kBinary = 0;
constexpr size_t kChunkLimit = 0x40000000u;
#endif

} // namespace

FileHandle::~FileHandle()
{
    if (fd_ >= 0)
        SONARIS_CLOSE(fd_);
}

FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            SONARIS_CLOSE(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileHandle FileHandle::OpenForReading(const std::string& path)
{
#ifdef _WIN32
    return FileHandle(_open(path.c_str(), _O_RDONLY | kBinary));
#else
    return FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC | kBinary));
#endif
}

FileHandle FileHandle::OpenForWriting(const std::string& path)
{
#ifdef _WIN32
    return FileHandle(_open(path.c_str(), _O_WRONLY | _O_CREAT | kBinary, _S_IREAD | _S_IWRITE));
#else
    return FileHandle(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | kBinary, 0666));
#endif
}

int64_t FileHandle::Read(void* buffer, size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    size_t bytesRead = 0;
    while (bytesRead < size) {
        size_t ask = size - bytesRead;
        if (ask > kChunkLimit)
            ask = kChunkLimit;
        auto got = SONARIS_READ(fd_, bytes + bytesRead, ask);
        if (got < 0) {
            if (errno == EINTR)
                continue;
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
        size_t ask = size > kChunkLimit ? kChunkLimit : size;
        auto put = SONARIS_WRITE(fd_, bytes, ask);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (put == 0)
            return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool FileHandle::Seek(uint64_t offset)
{
    if (offset > static_cast<uint64_t>(INT64_MAX))
        return false;
#ifdef _WIN32
    return _lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) >= 0;
#else
    static_assert(sizeof(off_t) == 8, "build with 64-bit file offsets");
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
#endif
}

bool FileHandle::Truncate()
{
#ifdef _WIN32
    return _chsize_s(fd_, 0) == 0;
#else
    // A device or a pipe has no length to cut; writing to it is all there is.
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && !S_ISREG(info.st_mode))
        return true;
    return ::ftruncate(fd_, 0) == 0;
#endif
}

bool FileHandle::SameFileAs(const FileHandle& other) const
{
#ifdef _WIN32
    // The C runtime offers no file identity; callers compare paths as well.
    (void)other;
    return false;
#else
    struct stat mine {};
    struct stat theirs {};
    if (fd_ < 0 || other.fd_ < 0 || ::fstat(fd_, &mine) != 0 || ::fstat(other.fd_, &theirs) != 0)
        return false;
    return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
#endif
}

bool FileHandle::Close()
{
    if (fd_ < 0)
        return true;
    int result = SONARIS_CLOSE(std::exchange(fd_, -1));
    return result == 0;
}

} // namespace sonaris
