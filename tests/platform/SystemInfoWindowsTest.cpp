// System facts on Windows: the version of the running system, the local
// time, the user's language and the browser registered for web addresses.

#include "platform/ProgramVersion.h"
#include "platform/SystemInfo.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace sonaris;
using namespace sonaris::test;

// Holds most answers against the Windows API itself, asked in the same process: the version
// against ntdll, the time against GetLocalTime, the language against GetUserDefaultLangID. Which
// browser is registered depends on the machine, so there the test accepts an empty answer and
// otherwise asks for an existing file. The file URL is compared with a fixed text.
TEST(SystemInfo, TheOsVersionIsTheRunningSystemsNt)
{
    // What the kernel says of itself, whatever the program was declared for
    // (kernel32.dll's version resource may say otherwise: wine's does).
    using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto rtlGetVersion = reinterpret_cast<RtlGetVersionCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    ASSERT_NE(rtlGetVersion, nullptr);
    OSVERSIONINFOW expected{};
    // RtlGetVersion learns from this size which form of the structure it has to fill, so it must
    // be set before the call.
    expected.dwOSVersionInfoSize = sizeof expected;
    ASSERT_EQ(rtlGetVersion(&expected), 0);

    const std::optional<OsVersion> version = CurrentOsVersion();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, static_cast<int>(expected.dwMajorVersion));
    EXPECT_EQ(version->minor, static_cast<int>(expected.dwMinorVersion));
    EXPECT_EQ(version->platform, PlatformWindowsNt);
}

TEST(SystemInfo, TheLocalTimeIsTheSystemsLocalTime)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        SYSTEMTIME before{};
        GetLocalTime(&before);
        const LocalTime now = CurrentLocalTime();
        SYSTEMTIME after{};
        GetLocalTime(&after);
        // Fields are compared down to the minute, so a second that passes between the two readings
        // does no harm, but a new minute calls for another attempt.
        if (before.wMinute != after.wMinute)
            continue;
        EXPECT_EQ(now.year, before.wYear);
        EXPECT_EQ(now.month, before.wMonth);
        EXPECT_EQ(now.day, before.wDay);
        EXPECT_EQ(now.weekday, before.wDayOfWeek);
        EXPECT_EQ(now.hour, before.wHour);
        EXPECT_EQ(now.minute, before.wMinute);
        return;
    }
}

TEST(SystemInfo, TheUsersLanguageIsTheSystemsDefault) { EXPECT_EQ(UserLanguageId(), GetUserDefaultLangID()); }

TEST(SystemInfo, TheBrowserIsAProgramFileOrNone)
{
    const std::string browser = FindBrowser();
    if (browser.empty())
        GTEST_SKIP() << "no program is registered for web addresses here";
    // The path comes as UTF-8 and is converted first, so that letters outside ASCII still name the
    // right file.
    EXPECT_TRUE(std::filesystem::is_regular_file(FromUtf8(browser))) << browser;
}

TEST(SystemInfo, FileUrlsUseForwardSlashesAndADriveLetter)
{
    EXPECT_EQ(FileUrl("C:\\Tools\\Sonaris/help/de/index.htm"), "file:///C:/Tools/Sonaris/help/de/index.htm");
}
