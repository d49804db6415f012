// Unix systems take the bytes of a path as they are: UTF-8 in, UTF-8 out.

#include "Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace sonaris {

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* CreateLogFile(const std::string& path)
{
    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    struct stat info { };
    // A link in the log's place leads to another file of the user's: the
    // link goes, and the log is a file of its own.
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && unlink(path.c_str()) != 0)
        return nullptr;
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0)
        return nullptr;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    if (info.st_nlink > 1) {
        // A second name of another file: emptying it would empty that file.
        close(fd);
        if (unlink(path.c_str()) != 0 || (fd = open(path.c_str(), flags | O_EXCL, 0666)) < 0)
            return nullptr;
    }
    if (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, O_APPEND) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "a");
    if (!file)
        close(fd);
    return file;
}

bool ReplaceWithCopy(const std::string& from, const std::string& to)
{
    std::error_code error;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error) && !error;
}

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

} // namespace sonaris
