// The settings kept in Norvik/Sonaris/Settings below a configuration folder:
// creating the levels, the level that fails, values stored and read back.

#include "platform/Settings.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// Streams the whole file into a string, so the tests can compare the exact text that was written.
// A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds the parent folders first, so a test can plant a file at any depth before Open runs. The
// stream is a temporary that closes at the end of its statement, so the bytes are in the file when
// the function returns. Existing content is replaced.
void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

TEST(Settings, OpenCreatesEveryLevelBelowTheRoot)
{
    TempDir dir;
    Settings settings(dir / "config");
    // Open gives -1 on success, otherwise the index of the level that failed: 0 for the root, 1
    // and 2 for the two folders below it, 3 for the file.
    ASSERT_EQ(settings.Open(), -1);
    const std::filesystem::path file = dir.path() / "config" / "Norvik" / "Sonaris" / "Settings";
    EXPECT_EQ(settings.FilePath(), file.string());
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    // Open creates the file without a header line; the header appears with the first Write.
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    EXPECT_EQ(settings.Read("Language"), std::nullopt);
}

TEST(Settings, OpenNamesTheLevelThatCannotBeCreated)
{
    // A file where a folder belongs blocks its level; a folder where the
    // settings file belongs blocks level 3.
    struct Case {
        const char* blocker;
        bool blockerIsFolder;
        int level;
    };
    const Case cases[] = {
        {"config", false, 0},
        {"config/Norvik", false, 1},
        {"config/Norvik/Sonaris", false, 2},
        {"config/Norvik/Sonaris/Settings", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocker);
        TempDir dir;
        // WriteText makes the parents of the blocker, so the levels above it are sound. With a
        // file at config/Norvik, level 0 passes and level 1 is the first to fail.
        const std::filesystem::path blocker = dir.path() / c.blocker;
        if (c.blockerIsFolder)
            std::filesystem::create_directories(blocker);
        else
            WriteText(blocker, "in the way\n");
        Settings settings(dir / "config");
        EXPECT_EQ(settings.Open(), c.level);
        // A failed Open leaves the object as unusable as one never opened: Write reports failure.
        EXPECT_FALSE(settings.Write("Lun", 1));
    }
}

TEST(Settings, WriteBeforeOpenFails)
{
    TempDir dir;
    Settings settings(dir / "config");
    EXPECT_FALSE(settings.Write("Language", 1031));
    // Write must not create the levels itself; that is left to Open.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "config"));
}

TEST(Settings, ValuesComeBackAfterTheNextOpen)
{
    // 0 must stay distinct from a missing value, and numbers from 0x80000000 up must not be lost
    // to a signed conversion.
    const uint32_t values[] = {0, 1, 1031, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF6u, UINT32_MAX};
    TempDir dir;
    // The folder is shared by all rounds, so from the second on Write has to replace a stored
    // value.
    for (const uint32_t value : values) {
        SCOPED_TRACE(value);
        Settings writer(dir / "config");
        ASSERT_EQ(writer.Open(), -1);
        ASSERT_TRUE(writer.Write("Top", value));
        EXPECT_EQ(writer.Read("Top"), value);
        // The writer is still alive here, so the value has to be in the file once Write returns,
        // not when the object is destroyed.
        Settings reader(dir / "config");
        ASSERT_EQ(reader.Open(), -1);
        EXPECT_EQ(reader.Read("Top"), value);
    }
}

TEST(Settings, TextsThatAreNoThirtyTwoBitNumberReadAsMissing)
{
    struct Case {
        const char* text;
        std::optional<uint32_t> value;
    };
    // The whole text has to be an unsigned number: 0x1F gives 31, 4294967296 is one past
    // UINT32_MAX, and -1 must not wrap round to UINT32_MAX. An unreadable value does not make Open
    // fail.
    const Case cases[] = {
        {"12", 12u},          {"0x1F", 31u},        {"4294967295", UINT32_MAX}, {"4294967296", std::nullopt},
        {"-1", std::nullopt}, {"+5", std::nullopt}, {"abc", std::nullopt},      {"12abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        WriteText(dir.path() / "config" / "Norvik" / "Sonaris" / "Settings", std::string("Left=") + c.text + "\n");
        Settings settings(dir / "config");
        ASSERT_EQ(settings.Open(), -1);
        EXPECT_EQ(settings.Read("Left"), c.value);
    }
}

TEST(Settings, WriteKeepsTheValuesOfOthersAndDropsComments)
{
    TempDir dir;
    const std::filesystem::path file = dir.path() / "config" / "Norvik" / "Sonaris" / "Settings";
    WriteText(file, "# written by hand\nTheme=dark\nLanguage=1031\nno equals sign\n");
    Settings settings(dir / "config");
    ASSERT_EQ(settings.Open(), -1);
    ASSERT_TRUE(settings.Write("Lun", 1));
    // Write puts out its own header and then the entries sorted by name, so Language moves ahead
    // of Theme. Theme=dark survives although it is no number; the line without an equals sign
    // goes.
    EXPECT_EQ(ReadText(file), "# Sonaris settings\nLanguage=1031\nLun=1\nTheme=dark\n");
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
}

TEST(Settings, AFifoInThePlaceOfTheFileIsRefusedWithoutBeingOpened)
{
    TempDir dir;
    const std::filesystem::path file = dir.path() / "config" / "Norvik" / "Sonaris" / "Settings";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    Settings settings(dir / "config");
    // Should it open the FIFO, a writer comes after a while, so that the
    // test fails instead of hanging.
    auto opened = std::async(std::launch::async, [&] { return settings.Open(); });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the settings opened the FIFO";
        // Opening the write end releases an Open that is blocked on the read end, and closing it
        // at once gives that reader end of file, so get() below can return.
        close(open(file.c_str(), O_WRONLY));
    }
    EXPECT_EQ(opened.get(), 3);
}

TEST(Settings, OfAHugeFileOnlyTheFirstLinesAreReadAndTheRestGoesWithTheNextWrite)
{
    TempDir dir;
    const std::filesystem::path file = dir.path() / "config" / "Norvik" / "Sonaris" / "Settings";
    std::string text = "Language=1031\nTop=20\n";
    // With at least three times the read limit in front of it, Left=30 is certain to lie in the
    // part left unread.
    while (text.size() < 3 * Settings::LongestFile)
        text += "Junk=" + std::string(70, 'x') + "\n";
    text += "Left=30\n";
    WriteText(file, text);
    Settings settings(dir / "config");
    ASSERT_EQ(settings.Open(), -1);
    EXPECT_TRUE(settings.RestIgnored());
    EXPECT_EQ(settings.Read("Language"), 1031u);
    EXPECT_EQ(settings.Read("Top"), 20u);
    EXPECT_EQ(settings.Read("Left"), std::nullopt) << "beyond what is read";
    EXPECT_EQ(settings.Read("Junk"), std::nullopt) << "no line cut in the middle";
    ASSERT_TRUE(settings.Write("Left", 5));
    // Header, Language, Top, Left and one Junk line come to 19 + 14 + 7 + 7 + 76 = 123 bytes.
    // Three Junk lines would already pass 200, so the repeats cannot have been carried over.
    EXPECT_LE(std::filesystem::file_size(file), 200u);
    // Opening the same object again reads the file afresh and resets RestIgnored.
    ASSERT_EQ(settings.Open(), -1);
    EXPECT_FALSE(settings.RestIgnored());
    EXPECT_EQ(settings.Read("Left"), 5u);

    // Exactly as long as what is read: all of it.
    WriteText(file, "Lun=1\n" + std::string(Settings::LongestFile - 8, '#') + "\n\n");
    // The text is 6 + (LongestFile - 8) + 2 bytes, which is LongestFile, so the limit itself still
    // counts as fully read.
    ASSERT_EQ(settings.Open(), -1);
    EXPECT_FALSE(settings.RestIgnored());
    EXPECT_EQ(settings.Read("Lun"), 1u);
}

// The new file that replaces the settings is a file of its own: a link
// planted under its name is not written through, and what it leads to
// keeps its bytes.
TEST(Settings, ALinkInThePlaceOfTheNewFileIsNotWrittenThrough)
{
    TempDir dir;
    const std::filesystem::path file = dir.path() / "config" / "Norvik" / "Sonaris" / "Settings";
    WriteText(file, "Language=1031\n");
    const std::filesystem::path other = dir.path() / "notes.txt";
    WriteText(other, "my notes\n");
    std::filesystem::create_symlink(other, file.string() + ".new");
    Settings settings(dir / "config");
    ASSERT_EQ(settings.Open(), -1);
    ASSERT_TRUE(settings.Write("Lun", 1));
    EXPECT_EQ(ReadText(other), "my notes\n");
    // Had the planted link been renamed into place, the settings would now be a link to the notes.
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(ReadText(file), "# Sonaris settings\nLanguage=1031\nLun=1\n");

    // A link that leads nowhere, in the place of the settings: replaced by
    // an empty file, and nothing made where it pointed.
    std::filesystem::remove(file);
    std::filesystem::create_symlink(dir.path() / "elsewhere", file);
    ASSERT_EQ(settings.Open(), -1);
    // Both checks are needed: is_regular_file follows links, so a link to a regular file would
    // satisfy it alone.
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere"));
}

TEST(Settings, TextValuesBesideTheNumbersSurviveTheNextOpen)
{
    TempDir dir;
    Settings settings(dir / "config");
    ASSERT_EQ(settings.Open(), -1);
    const std::string folder = "/home/anna/Ansagen für Zürich";
    ASSERT_TRUE(settings.Write("Language", 1031));
    ASSERT_TRUE(settings.WriteText("Folder", folder));
    // A line break would split the value.
    EXPECT_FALSE(settings.WriteText("Folder", "/tmp/one\nTop=5"));
    Settings again(dir / "config");
    ASSERT_EQ(again.Open(), -1);
    EXPECT_EQ(again.ReadText("Folder"), folder);
    EXPECT_EQ(again.Read("Language"), 1031u);
    // Numbers and texts share one set of names, so Read finds the entry but cannot turn it into a
    // number.
    EXPECT_EQ(again.Read("Folder"), std::nullopt) << "a path is no number";
    EXPECT_EQ(again.Read("Top"), std::nullopt);
    EXPECT_EQ(again.ReadText("Missing"), std::nullopt);
}
