// System facts of Linux and other Unix systems: the kernel release, the
// locale's language, the browser from $BROWSER or xdg-open.

#include "SystemInfo.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sonaris {

LocalTime CurrentLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday, local.tm_hour, local.tm_min};
}

std::optional<OsVersion> CurrentOsVersion()
{
    utsname name{};
    if (uname(&name) != 0)
        return std::nullopt;
    return OsVersionFromRelease(name.release);
}

uint16_t UserLanguageId()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return LanguageIdForLocale(value);
    }
    return LanguageIdForLocale("C");
}

namespace {

bool IsExecutable(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FindInPath(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return IsExecutable(program) ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (IsExecutable(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

} // namespace

std::string FindBrowser()
{
    // $BROWSER may list several programs separated by colons; the first one
    // that exists is taken.
    if (const char* browser = std::getenv("BROWSER"); browser && *browser) {
        std::string list = browser;
        size_t start = 0;
        while (start <= list.size()) {
            const size_t end = std::min(list.find(':', start), list.size());
            if (std::string found = FindInPath(list.substr(start, end - start)); !found.empty())
                return found;
            start = end + 1;
        }
    }
    return FindInPath("xdg-open");
}

void StartProgram(const std::string& program, const std::string& argument)
{
    // Browsers that have ended since the last start are reaped here, so that
    // no finished child lingers; the program never waits for a running one.
    static std::vector<pid_t> started;
    std::erase_if(started, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    char* const args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ) == 0)
        started.push_back(pid);
}

} // namespace sonaris
