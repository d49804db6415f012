#include "OutputFile.h"

#include "Cleanup.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace sonaris::convert {

namespace fs = std::filesystem;

namespace {

// As many links in a row as the system itself follows.
constexpr int kMostLinks = 40;
constexpr size_t kCopyBlock = 65536;
constexpr const char* kTemporarySuffix = ".XXXXXX";

// The permission bits that a new file gets under the process's umask.
mode_t NewFileMode()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));
    return 0644;
}

std::string FolderOf(const std::string& path)
{
    const fs::path file(path);
    return file.has_parent_path() ? file.parent_path().string() : std::string(".");
}

// The file that `path` leads to through its symbolic links, which need not
// exist yet; false with `failure` set when the links cannot be followed.
bool FollowLinks(std::string path, std::string& target, int& failure)
{
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat status { };
        if (lstat(path.c_str(), &status) != 0) {
            failure = errno;
            if (failure != ENOENT)
                return false;
            target = path;
            return true;
        }
        if (!S_ISLNK(status.st_mode)) {
            target = path;
            return true;
        }
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t length = readlink(path.c_str(), link.data(), PATH_MAX);
        if (length < 0) {
            failure = errno;
            return false;
        }
        const fs::path next(std::string(link.data(), static_cast<size_t>(length)));
        path = next.is_absolute() ? next.string() : (fs::path(FolderOf(path)) / next).string();
    }
    failure = ELOOP;
    return false;
}

// Root gives the new file the owner of the one it replaces; where that
// fails, the file stays root's, which changes nothing for its readers.
void KeepOwner(int fd, uid_t owner, gid_t group)
{
    if (fchown(fd, owner, group) != 0)
        return;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies the file `from` into the open `to`; the system's reason on failure,
// 0 on success; `readFailed` tells which side failed.
int CopyInto(const std::string& from, int to, bool& readFailed)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    readFailed = in < 0;
    if (in < 0)
        return errno;
    std::vector<uint8_t> block(kCopyBlock);
    int failure = 0;
    while (failure == 0) {
        const ssize_t got = read(in, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            break;
        if (got < 0) {
            failure = errno;
            readFailed = true;
        } else if (!WriteAll(to, block.data(), static_cast<size_t>(got))) {
            failure = errno != 0 ? errno : EIO;
        }
    }
    close(in);
    return failure;
}

} // namespace

std::string TemporaryNamePattern(const std::string& folder, const std::string& name)
{
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    const size_t longest = limit > 0 ? static_cast<size_t>(limit) : size_t{255};
    const size_t room = longest - 1 - std::strlen(kTemporarySuffix);
    std::string kept = name;
    if (kept.size() > room) {
        kept.resize(room);
        // Not in the middle of a character of several bytes.
        while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80)
            kept.pop_back();
        if (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0x80) != 0)
            kept.pop_back();
    }
    return (fs::path(folder) / ("." + kept + kTemporarySuffix)).string();
}

OutputFile::~OutputFile()
{
    if (written_ >= 0)
        close(written_);
    if (temporary_.empty())
        return;
    std::remove(temporary_.c_str());
    RemoveFromCleanup(temporary_);
}

bool OutputFile::Fail(std::string& error, int systemError)
{
    error = "cannot write " + output_ + ": " + std::strerror(systemError);
    return false;
}

bool OutputFile::Prepare(const std::string& output, std::string& error)
{
    output_ = output;
    target_ = output;
    // What the output leads to, the system's way (which also knows the
    // links of /proc, such as /dev/stdout's).
    struct stat status { };
    const bool exists = stat(output.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return Fail(error, errno);
    if (exists) {
        if (S_ISDIR(status.st_mode))
            return Fail(error, EISDIR);
        if (S_ISBLK(status.st_mode) || S_ISSOCK(status.st_mode)) {
            error = output_ + ": is a " + (S_ISBLK(status.st_mode) ? "block device" : "socket") +
                    "; an announcement goes into a file, a character device or a FIFO";
            return false;
        }
        if (access(output.c_str(), W_OK) != 0)
            return Fail(error, errno);
        if (!S_ISREG(status.st_mode)) {
            direct_ = true;
            return true;
        }
        // A file its owner made read-only is not replaced behind the
        // owner's back, not even by root.
        if ((status.st_mode & 0222) == 0) {
            error = output_ + ": the file is read-only, so it is not replaced";
            return false;
        }
        replacing_ = true;
        mode_ = status.st_mode & 0777;
        owner_ = status.st_uid;
        group_ = status.st_gid;
    } else {
        mode_ = NewFileMode();
    }
    // The file is replaced, or made, where the links lead; when they lead
    // to no name of that file (a link of /proc to a file since removed), it
    // is written into where it is.
    int failure = 0;
    if (!FollowLinks(output, target_, failure))
        return Fail(error, failure);
    struct stat targetStatus { };
    if (exists && (stat(target_.c_str(), &targetStatus) != 0 || targetStatus.st_ino != status.st_ino ||
                   targetStatus.st_dev != status.st_dev)) {
        target_ = output;
        direct_ = true;
        return true;
    }

    const std::string folder = FolderOf(target_);
    std::string pattern = TemporaryNamePattern(folder, fs::path(target_).filename().string());
    temporary_ = CreateWithCleanup(
        [&] {
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            const int fd = mkstemp(buffer.data());
            if (fd < 0) {
                failure = errno;
                return std::string();
            }
            if (replacing_ && geteuid() == 0)
                KeepOwner(fd, owner_, group_);
            fchmod(fd, mode_);
            close(fd);
            return std::string(buffer.data());
        },
        false);
    if (temporary_.empty()) {
        error = "cannot write into " + folder + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

bool OutputFile::Write(const std::string& from, std::string& error)
{
    const std::string& written = direct_ ? target_ : temporary_;
    // A device or a FIFO is opened only now: a FIFO waits here for its reader.
    const int fd = open(written.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_TRUNC);
    if (fd < 0)
        return Fail(error, errno);
    bool readFailed = false;
    int failure = CopyInto(from, fd, readFailed);
#ifdef SYNC_FILE_RANGE_WRITE
    // The disk gets the bytes while other work goes on; Commit waits for them.
    if (failure == 0 && !direct_)
        sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    if (failure == 0 && !direct_) {
        written_ = fd;
        return true;
    }
    if (close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0 && readFailed) {
        error = std::string("cannot read the finished announcement: ") + std::strerror(failure);
        return false;
    }
    if (failure != 0)
        return Fail(error, failure);
    return true;
}

bool OutputFile::Commit(std::string& error)
{
    if (direct_)
        return true;
    int failure = fsync(written_) != 0 ? errno : 0;
    if (close(std::exchange(written_, -1)) != 0 && failure == 0)
        failure = errno;
    if (failure != 0)
        return Fail(error, failure);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        return Fail(error, errno);
    RemoveFromCleanup(temporary_);
    temporary_.clear();
    return true;
}

bool OutputFile::TakeInPlace(std::string& error)
{
    if (direct_ || temporary_.empty())
        return Fail(error, EINVAL);
    const int fd = open(temporary_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Fail(error, errno);
#ifdef SYNC_FILE_RANGE_WRITE
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    written_ = fd;
    return true;
}

std::string OutputFile::Folder() const { return direct_ ? std::string() : FolderOf(target_); }

int SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int failure = fsync(fd) != 0 ? errno : 0;
    // Some file systems cannot sync a folder, and need not: their renames
    // are on disk when the call returns.
    if (failure == EINVAL || failure == EROFS)
        failure = 0;
    close(fd);
    return failure;
}

} // namespace sonaris::convert
