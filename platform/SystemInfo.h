#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sonaris {

// What the program asks of the operating system. The functions that differ
// between systems live in SystemInfoUnix.cpp and SystemInfoWindows.cpp.

// The local date and time, to the minute.
struct LocalTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int weekday = 0; // 0 Sunday … 6 Saturday
    int hour = 0;
    int minute = 0;
};
LocalTime CurrentLocalTime();

// The operating system's version as the log reports it. The platform number
// follows the common numbering of platform families: 2 for Windows NT, 4 for
// Unix systems such as Linux.
struct OsVersion {
    int major = -1;
    int minor = -1;
    int platform = -1;
};
inline constexpr int PlatformWindowsNt = 2;
inline constexpr int PlatformUnix = 4;
std::optional<OsVersion> CurrentOsVersion();
// Major and minor of a kernel release such as "6.1.0-18-amd64".
std::optional<OsVersion> OsVersionFromRelease(const std::string& release);

// The user's default language as a Windows language identifier: the
// system's own on Windows, from the locale (LC_ALL, LC_MESSAGES, LANG, the
// first that is set) on Linux. A locale without a known identifier gives 0.
uint16_t UserLanguageId();
uint16_t LanguageIdForLocale(const std::string& locale);

// The program that opens a file URL in the user's browser: $BROWSER when it
// is set, else xdg-open from the PATH; on Windows the program registered for
// http addresses. Empty when there is none.
std::string FindBrowser();

// Starts `program` with `argument` as its only argument, without a shell and
// without waiting for it.
void StartProgram(const std::string& program, const std::string& argument);

// "file:///" followed by the path, with the separators and characters a URL needs.
std::string FileUrl(const std::string& path);

} // namespace sonaris
