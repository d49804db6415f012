// System facts on Linux: the kernel release, the local time, the language of
// the locale variables, the browser from $BROWSER.

#include "platform/SystemInfo.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/utsname.h>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// Sets or clears an environment variable for one test and puts the old value
// back afterwards.
class ScopedVariable {
public:
    // A null value clears the variable. The name is kept as a pointer, not copied, so it must
    // outlive the object; the tests pass string literals.
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // The old value is copied into a string before Set runs, because the pointer from getenv
        // may no longer be valid once the environment is changed.
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    // A variable that was unset is kept apart from one that was set to empty text: without an old
    // value Set gets null and removes the variable again.
    ~ScopedVariable() { Set(old_ ? old_->c_str() : nullptr); }
    // A copy would put the old value back a second time, possibly over a value set in the
    // meantime.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const char* value) const
    {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(SystemInfo, KernelReleasesGiveMajorAndMinor)
{
    // A major below 0 marks a release that must give no version at all.
    struct Case {
        const char* release;
        int major;
        int minor;
    };
    // Two numbers joined by a dot are needed, and what follows the second is ignored:
    // "6.1.0-18-amd64" gives 6 and 1, while "6" and "6-1" give nothing. The minor is read whole,
    // so "5.10" gives 10 and not 1.
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1}, {"5.10", 5, 10}, {"4.19.0", 4, 19}, {"10.0.19045", 10, 0}, {"6", -1, -1},
        {"6-1", -1, -1},          {"", -1, -1},    {"linux", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        const std::optional<OsVersion> version = OsVersionFromRelease(c.release);
        if (c.major < 0) {
            EXPECT_FALSE(version);
            continue;
        }
        ASSERT_TRUE(version);
        EXPECT_EQ(version->major, c.major);
        EXPECT_EQ(version->minor, c.minor);
        EXPECT_EQ(version->platform, PlatformUnix);
    }
}

TEST(SystemInfo, TheOsVersionIsTheRunningKernels)
{
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    // The expected value goes through the same parser that the table above checks, so this test is
    // about where the release comes from.
    const std::optional<OsVersion> expected = OsVersionFromRelease(name.release);
    const std::optional<OsVersion> version = CurrentOsVersion();
    ASSERT_TRUE(expected);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, expected->major);
    EXPECT_EQ(version->minor, expected->minor);
    EXPECT_EQ(version->platform, PlatformUnix);
}

TEST(SystemInfo, TheLocalTimeIsTheClocks)
{
    // Taken twice around the call, so that a minute that turns over in
    // between is told apart from a wrong field.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const LocalTime now = CurrentLocalTime();
        const std::time_t after = std::time(nullptr);
        std::tm local{};
        localtime_r(&before, &local);
        // Both times are in seconds, so dividing by 60 compares whole minutes: 119 and 120 give 1
        // and 2, and the attempt is dropped.
        if (before / 60 != after / 60)
            continue;
        // The C library counts years from 1900 and months from 0, so January 2024 is 124 and 0
        // there. The weekday needs no shift: both sides count from Sunday as 0.
        EXPECT_EQ(now.year, local.tm_year + 1900);
        EXPECT_EQ(now.month, local.tm_mon + 1);
        EXPECT_EQ(now.day, local.tm_mday);
        EXPECT_EQ(now.weekday, local.tm_wday);
        EXPECT_EQ(now.hour, local.tm_hour);
        EXPECT_EQ(now.minute, local.tm_min);
        return;
    }
}

TEST(SystemInfo, TheFirstLocaleVariableThatIsSetGivesTheLanguage)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        uint16_t id;
    };
    // The order is LC_ALL, LC_MESSAGES, LANG, and an empty value counts as unset: in the second
    // row the empty LC_ALL is passed over and de_AT decides. An unknown language gives 0, unlike
    // no variable at all.
    const Case cases[] = {
        {"fr_FR.UTF-8", "de_DE.UTF-8", "it_IT.UTF-8", 0x040C},
        {"", "de_AT.UTF-8", "it_IT.UTF-8", 0x0C07},
        {nullptr, nullptr, "pt_BR.UTF-8", 0x0416},
        {nullptr, "", "nl_BE", 0x0813},
        {nullptr, nullptr, nullptr, 0x0409}, // the C locale
        {nullptr, nullptr, "xx_YY", 0},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so an unset variable is shown as
        // "-".
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        // All three are set or cleared for every row, so the locale of the machine running the
        // test has no influence.
        const ScopedVariable lcAll("LC_ALL", c.lcAll);
        const ScopedVariable lcMessages("LC_MESSAGES", c.lcMessages);
        const ScopedVariable lang("LANG", c.lang);
        EXPECT_EQ(UserLanguageId(), c.id);
    }
}

TEST(SystemInfo, TheBrowserIsTheFirstProgramOfBrowserThatExists)
{
    TempDir dir;
    const std::string program = dir / "viewer";
    WriteFile(program, Bytes{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    // The permission to execute sets this file apart from the notes file below, which exists but
    // must be passed over.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string notExecutable = dir / "notes";
    WriteFile(notExecutable, Bytes{'x'});

    struct Case {
        std::string browser;
        std::string found;
    };
    // Entries are separated by colons. Before the program stand in turn a missing file, a file
    // that cannot be executed and an empty entry, and the search must go on past each.
    const Case cases[] = {
        {program, program},
        {dir / "missing" + ":" + program, program},
        {notExecutable + ":" + program, program},
        {":" + program, program},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.browser);
        const ScopedVariable browser("BROWSER", c.browser.c_str());
        EXPECT_EQ(FindBrowser(), c.found);
    }
}

TEST(SystemInfo, WithoutABrowserXdgOpenIsLookedForOnThePath)
{
    TempDir dir;
    const std::string xdgOpen = dir / "xdg-open";
    WriteFile(xdgOpen, Bytes{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    std::filesystem::permissions(xdgOpen, std::filesystem::perms::owner_all);
    const ScopedVariable browser("BROWSER", nullptr);
    {
        // The folder "empty" is not created, so the search has to get past a missing folder before
        // it reaches the one with xdg-open.
        const std::string folders = (dir.path() / "empty").string() + ":" + dir.path().string();
        const ScopedVariable path("PATH", folders.c_str());
        EXPECT_EQ(FindBrowser(), xdgOpen);
    }
    {
        const std::string folders = (dir.path() / "empty").string();
        const ScopedVariable path("PATH", folders.c_str());
        EXPECT_EQ(FindBrowser(), "");
    }
}
