// The working folders of a Unix user: below the XDG state folder, private to
// the user, with run folders held by flock(2) locks. A lock dies with its
// process, so a run folder whose lock anyone can take has been left behind.

#include "WorkFolder.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sonaris {

namespace {

constexpr const char* kFolderName = "sonaris";

// An open file descriptor, closed when the object goes away.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) { }
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The home folder of the user the program runs as, from the user database.
std::string HomeOfUser()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

// The run folders in `workFolder` by name.
std::vector<std::string> RunFolderNames(const std::string& workFolder)
{
    std::vector<std::string> names;
    DIR* folder = opendir(workFolder.c_str());
    if (!folder)
        return names;
    const std::string prefix = RunFolder::Prefix;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
    closedir(folder);
    return names;
}

// Removes the run folders of `workFolder` whose lock nobody holds, or that
// have no lock file: run folders are only made while the creation lock is
// held, so one without its lock file was left halfway by a crash. Called
// with the creation lock held.
void RemoveEndedRuns(const std::string& workFolder)
{
    for (const std::string& name : RunFolderNames(workFolder)) {
        const std::string folder = workFolder + name;
        struct stat info { };
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        const Descriptor lock(open((folder + "/" + RunFolder::LockName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
        if (lock.get() < 0 && errno != ENOENT)
            continue; // cannot tell: left alone
        if (lock.get() >= 0 && flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // held: its program still runs
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

} // namespace

std::string UserStateFolder()
{
    // Relative values are invalid in the XDG base directory rules and are
    // ignored, as an unset variable would be.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return WithoutTrailingSlashes(state) + "/" + kFolderName + "/";
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable && *variable == '/')
        home = variable;
    else
        home = HomeOfUser();
    if (home.empty() || home[0] != '/')
        return {};
    return WithoutTrailingSlashes(home) + "/.local/state/" + kFolderName + "/";
}

bool CreatePrivateFolder(const std::string& folder)
{
    const std::string path = WithoutTrailingSlashes(folder);
    if (path.empty())
        return false;
    // Each missing parent in turn; those that exist (or cannot be looked at)
    // are left as they are, and the folder itself decides. mkdir's mode
    // passes through the umask, hence chmod.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string parent = path.substr(0, slash);
        if (mkdir(parent.c_str(), 0700) == 0)
            chmod(parent.c_str(), 0700);
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info { };
    // The folder itself, not what a link in its place leads to: a link may
    // lead to any folder of the user's, whose mode is not the program's to
    // change. Such a folder is used only when it is private already.
    const Descriptor own(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (own.get() < 0) {
        if (errno != ELOOP && errno != ENOTDIR)
            return false;
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
            (info.st_mode & 077) != 0)
            return false;
        return access(path.c_str(), W_OK | X_OK) == 0;
    }
    if (fstat(own.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    // Made just now under a umask, or earlier by hand and open to others.
    if ((info.st_mode & 07777) != 0700 && fchmod(own.get(), 0700) != 0)
        return false;
    return access(path.c_str(), W_OK | X_OK) == 0;
}

std::optional<RunFolder> RunFolder::Create(const std::string& workFolder)
{
    // Held while ended runs are removed and the new folder gets its lock, so
    // that no other program ever sees a live run folder without its lock.
    const Descriptor creation(
        open((workFolder + CreationLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (creation.get() < 0 || flock(creation.get(), LOCK_EX) != 0)
        return std::nullopt;
    RemoveEndedRuns(workFolder);

    std::string folder = workFolder + Prefix + "XXXXXX";
    if (!mkdtemp(folder.data())) // mode 0700
        return std::nullopt;
    Descriptor lock(open((folder + "/" + LockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (lock.get() < 0 || flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return std::nullopt;
    }
    return RunFolder(folder + "/", lock.release());
}

void RunFolder::Release() noexcept
{
    // The folder goes first, while the lock still tells other programs that
    // it is in use.
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(WithoutTrailingSlashes(path_), ignored);
        path_.clear();
    }
    if (lock_ >= 0)
        close(static_cast<int>(std::exchange(lock_, -1)));
}

} // namespace sonaris
