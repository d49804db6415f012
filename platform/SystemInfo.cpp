#include "SystemInfo.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace sonaris {

LocalTime CurrentLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday, local.tm_hour, local.tm_min};
}

std::optional<OsVersion> OsVersionFromRelease(const std::string& release)
{
    int major = 0;
    int minor = 0;
    char dot = 0;
    if (std::sscanf(release.c_str(), "%d%c%d", &major, &dot, &minor) != 3 || dot != '.')
        return std::nullopt;
    return OsVersion{major, minor, PlatformUnix};
}

std::optional<OsVersion> CurrentOsVersion()
{
#ifdef _WIN32
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma warning(suppress : 4996)
    if (!GetVersionExA(&info))
        return std::nullopt;
    return OsVersion{static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion),
                     static_cast<int>(info.dwPlatformId)};
#else
    utsname name{};
    if (uname(&name) != 0)
        return std::nullopt;
    return OsVersionFromRelease(name.release);
#endif
}

namespace {

struct LocaleId {
    const char* locale; // language, or language_TERRITORY
    uint16_t id;
};

// Windows language identifiers of common locales; a language alone stands
// for its main country.
constexpr LocaleId kLocaleIds[] = {
    {"de_DE", 0x0407}, {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"de", 0x0407},
    {"en_GB", 0x0809}, {"en_US", 0x0409}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409}, {"en_IE", 0x1809},
    {"en_ZA", 0x1C09}, {"en_IN", 0x4009}, {"en", 0x0409},    {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C},
    {"fr_CH", 0x100C}, {"fr_LU", 0x140C}, {"fr", 0x040C},    {"pt_PT", 0x0816}, {"pt_BR", 0x0416}, {"pt", 0x0816},
    {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"it", 0x0410},    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"nl", 0x0413},
    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_AR", 0x2C0A}, {"es_CO", 0x240A}, {"es_CL", 0x340A}, {"es_US", 0x540A},
    {"es", 0x0C0A},    {"da_DK", 0x0406}, {"da", 0x0406},    {"sv_SE", 0x041D}, {"sv_FI", 0x081D}, {"sv", 0x041D},
    {"nb_NO", 0x0414}, {"nn_NO", 0x0814}, {"fi_FI", 0x040B}, {"fi", 0x040B},    {"pl_PL", 0x0415}, {"pl", 0x0415},
    {"cs_CZ", 0x0405}, {"cs", 0x0405},    {"sk_SK", 0x041B}, {"hu_HU", 0x040E}, {"ro_RO", 0x0418}, {"ru_RU", 0x0419},
    {"ru", 0x0419},    {"tr_TR", 0x041F}, {"el_GR", 0x0408}, {"ja_JP", 0x0411}, {"zh_CN", 0x0804}, {"zh_TW", 0x0404},
    {"ko_KR", 0x0412}, {"C", 0x0409},     {"POSIX", 0x0409},
};

} // namespace

uint16_t LanguageIdForLocale(const std::string& locale)
{
    // language[_TERRITORY][.codeset][@modifier]
    const std::string name = locale.substr(0, locale.find_first_of(".@"));
    const std::string language = name.substr(0, name.find('_'));
    for (const LocaleId& entry : kLocaleIds)
        if (name == entry.locale)
            return entry.id;
    for (const LocaleId& entry : kLocaleIds)
        if (language == entry.locale)
            return entry.id;
    return 0;
}

uint16_t UserLanguageId()
{
#ifdef _WIN32
    return GetUserDefaultLangID();
#else
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return LanguageIdForLocale(value);
    }
    return LanguageIdForLocale("C");
#endif
}

#ifndef _WIN32
namespace {

bool IsExecutable(const std::string& path)
{
    struct stat info {};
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
#endif

std::string FindBrowser()
{
#ifdef _WIN32
    return {};
#else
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
#endif
}

void StartProgram(const std::string& program, const std::string& argument)
{
#ifdef _WIN32
    std::string command = "\"" + program + "\" \"" + argument + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                       nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
#else
    // Browsers that have ended since the last start are reaped here, so that
    // no finished child lingers; the program never waits for a running one.
    static std::vector<pid_t> started;
    std::erase_if(started, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    char* const args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ) == 0)
        started.push_back(pid);
#endif
}

std::string FileUrl(const std::string& path)
{
    std::string normal = path;
    for (char& c : normal)
        if (c == '\\')
            c = '/';
    // file:/// is followed by the path without its leading slash.
    size_t start = 0;
    while (start < normal.size() && normal[start] == '/')
        ++start;
    std::string url = "file:///";
    static const char* const kHex = "0123456789ABCDEF";
    for (size_t i = start; i < normal.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(normal[i]);
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c == ':') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

} // namespace sonaris
