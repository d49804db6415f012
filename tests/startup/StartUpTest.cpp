/*
 * Runs the whole program start with a fake system and checks what it leaves behind: log lines,
 * settings file, conversion state and temporary folders. The fixture builds a program folder and a
 * configuration folder in a temporary directory; a test then prepares settings or obstacles and
 * calls Run, which hands the shared state, system and settings to RunProgram. A callback stands in
 * for the main window, so a test can act between start-up and the storing of the settings. The
 * tests without a fixture check parts of this path alone: language rows, locale names, program
 * folder, help page, text libraries and help texts.
 */
#include "workflow/StartUp.h"
#include "tests/support/WaveBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// The system as start-up sees it, with answers the test chooses.
class FakeSystem : public StartUpSystem {
public:
    std::string programFile;
    // Empty: the log and the temporary files stay in the program folder.
    std::string workFolder;
    // The clock stands still, so the first and last line of a log carry the same time, 09:05 on
    // 15.12.2026.
    LocalTime now{2026, 12, 15, 2, 9, 5};
    // No value stands for a system whose version cannot be read. The default is logged as "OS: 6.1
    // , Platform: 4".
    std::optional<OsVersion> osVersion = OsVersion{6, 1, PlatformUnix};
    // German, row 0 of the language table. A test that changes nothing and stores no language
    // therefore loads TextGer.dll.
    uint16_t userLanguage = 0x0407;
    int audioOutputs = 1;
    std::optional<std::string> browser = std::string("/usr/bin/xdg-open");
    std::vector<std::string> fatalErrors;
    int mainWindowRuns = 0;
    // Called in place of the user's work in the window: start-up is done and the state filled, but
    // the window position, the chooser's folder and the other settings are not yet stored. May
    // stay empty.
    std::function<void()> whileMainWindowRuns;
    std::vector<std::pair<std::string, std::string>> started;

    std::string ProgramFile() override { return programFile; }
    std::string UserWorkFolder() override { return workFolder; }
    LocalTime Now() override { return now; }
    std::optional<OsVersion> CurrentOsVersion() override { return osVersion; }
    uint16_t UserLanguageId() override { return userLanguage; }
    int AudioOutputCount() override { return audioOutputs; }
    std::optional<std::string> BrowserPath() override { return browser; }
    void ShowFatalError(const std::string& text) override { fatalErrors.push_back(text); }
    void RunMainWindow() override
    {
        ++mainWindowRuns;
        // Calling an empty std::function throws, and most tests set no callback.
        if (whileMainWindowRuns)
            whileMainWindowRuns();
    }
    void StartProgram(const std::string& program, const std::string& argument) override
    {
        started.emplace_back(program, argument);
    }
};

// One temporary directory holds both the program folder and the configuration folder, so a test
// can damage either without touching the build. No settings file exists at first: unless a test
// stores one, Run is a first start.
class StartUpTest : public ::testing::Test {
protected:
    StartUpTest()
    {
        // The folder must exist before the libraries are copied, because copy_file does not create
        // parent folders.
        std::filesystem::create_directories(dir.path() / "app");
        std::filesystem::create_directories(dir.path() / "config");
        system.programFile = (dir.path() / "app" / "sonaris").string();
        // The seven text libraries beside the program, as the build places them.
        for (const Language& language : Languages)
            std::filesystem::copy_file(std::string(SONARIS_PROGRAM_DIR) + "/" + language.library,
                                       dir.path() / "app" / language.library);
    }

    std::string AppDir() const { return (dir.path() / "app").string() + "/"; }
    // The file lies below three folders, and the number in "Registry key access failed" tells
    // which level failed: 0 for the configuration folder, 2 for the Sonaris folder, 3 for the file
    // itself.
    std::string SettingsFile() const { return (dir.path() / "config" / "Norvik" / "Sonaris" / "Settings").string(); }

    // Replaces the whole file, so a key left out of the text is missing for the next run, even if
    // an earlier run stored it. The temporary stream closes at the end of its statement, which
    // puts the text on disk before Run is called.
    void StoreSettings(const std::string& text)
    {
        std::filesystem::create_directories(dir.path() / "config" / "Norvik" / "Sonaris");
        std::ofstream(SettingsFile()) << text;
    }

    // Reads the file anew on each call. A log that cannot be opened gives an empty list, so an
    // index is valid only after a run that wrote that many lines.
    std::vector<std::string> LogLines() const
    {
        std::ifstream in(AppDir() + "LogFile.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The count is limited to the lines there are: asking for 2 of 6 gives the fifth and sixth,
    // asking for 2 of 1 gives that one.
    std::vector<std::string> LastLines(size_t count) const
    {
        const auto lines = LogLines();
        return std::vector<std::string>(lines.end() - static_cast<long>(std::min(count, lines.size())), lines.end());
    }

    // The objects are the fixture's, so a second Run in the same test starts with the state, the
    // counters and the settings file that the first one left.
    bool Run() { return RunProgram(state, system, settings); }

    // Declared before the settings, whose initializer already uses its path; members are
    // initialized in the order of their declaration.
    TempDir dir;
    FakeSystem system;
    Settings settings{(dir.path() / "config").string()};
    ConversionState state;
};

TEST_F(StartUpTest, FirstStartStoresTheUsersLanguageAndRunsTheWizard)
{
    // Moves the window as a user would. The new position can reach the file only if the settings
    // are stored after the window has closed.
    system.whileMainWindowRuns = [&] {
        state.windowRect.top = 100;
        state.windowRect.left = 200;
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(state.programDir, AppDir());
    EXPECT_EQ(state.languageId, 0x0407);
    EXPECT_EQ(state.languageIndex, 0);
    EXPECT_EQ(state.languageUnset, 1);
    EXPECT_EQ(state.playbackAvailable, 1);
    EXPECT_EQ(state.browserPath, "/usr/bin/xdg-open");
    EXPECT_EQ(system.mainWindowRuns, 1);
    EXPECT_THAT(LogLines(), ElementsAre("Sonaris: Application started at 09:05 on 15.12.2026",
                                        "Sonaris: OS: 6.1 , Platform: 4, User Language: 0407",
                                        "Sonaris: Language 00000407 stored in registry",
                                        "Sonaris: Selected language: 0407", "Sonaris: DLL TextGer.dll loaded",
                                        "Sonaris: Application terminated at 09:05 on 15.12.2026"));
    // A second object reads the file from disk, so the checks do not depend on what the first one
    // holds in memory.
    Settings stored((dir.path() / "config").string());
    // Success is -1, not a truth value: a plain ASSERT_TRUE would pass for any other number except
    // 0 as well.
    ASSERT_EQ(stored.Open(), -1);
    // The file keeps identifiers in decimal: 0x0407 is 4 * 256 + 7 = 1031.
    EXPECT_EQ(stored.Read("Language"), 1031u);
    EXPECT_EQ(stored.Read("Top"), 100u);
    EXPECT_EQ(stored.Read("Left"), 200u);
}

TEST_F(StartUpTest, UserLanguageOutsideTheTableGivesEnglish)
{
    // A Russian system. The log line of the system keeps the identifier as reported, while the one
    // stored and used is that of English.
    system.userLanguage = 0x0419;
    ASSERT_TRUE(Run());
    EXPECT_EQ(state.languageId, 0x0809);
    EXPECT_EQ(LogLines()[1], "Sonaris: OS: 6.1 , Platform: 4, User Language: 0419");
    EXPECT_EQ(LogLines()[2], "Sonaris: Language 00000809 stored in registry");
    EXPECT_EQ(LogLines()[4], "Sonaris: DLL TextEng.dll loaded");
}

// A first start in the language of the user's locale, whatever its region:
// the log names the identifier the system reports, the settings keep the
// table's identifier of that language.
TEST_F(StartUpTest, FirstStartFindsTheLanguageOfEveryRegion)
{
    // The reported identifier includes the region, the stored one is the table's for that
    // language. For es_MX the system reports 0x080A, the settings get 0x040A.
    struct Case {
        const char* locale;
        uint16_t reported;
        uint16_t stored;
        const char* library;
    };
    const Case cases[] = {
        {"es_ES.UTF-8", 0x0C0A, 0x040A, "TextSpa.dll"}, {"es_MX.UTF-8", 0x080A, 0x040A, "TextSpa.dll"},
        {"de_AT.UTF-8", 0x0C07, 0x0407, "TextGer.dll"}, {"de_CH.UTF-8", 0x0807, 0x0407, "TextGer.dll"},
        {"fr_BE.UTF-8", 0x080C, 0x040C, "TextFre.dll"}, {"fr_CA.UTF-8", 0x0C0C, 0x040C, "TextFre.dll"},
        {"fr_CH.UTF-8", 0x100C, 0x040C, "TextFre.dll"}, {"pt_BR.UTF-8", 0x0416, 0x0816, "TextPor.dll"},
        {"pt_PT.UTF-8", 0x0816, 0x0816, "TextPor.dll"}, {"nl_BE.UTF-8", 0x0813, 0x0413, "TextNed.dll"},
        {"it_CH.UTF-8", 0x0810, 0x0410, "TextIta.dll"}, {"en_US.UTF-8", 0x0409, 0x0809, "TextEng.dll"},
        {"en_GB.UTF-8", 0x0809, 0x0809, "TextEng.dll"}, {"ru_RU.UTF-8", 0x0419, 0x0809, "TextEng.dll"},
        {"xx_YY.UTF-8", 0x0000, 0x0809, "TextEng.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Makes each case a first start. With the file left in place, the language stored by the
        // case before would be taken and the system's never asked.
        std::filesystem::remove(SettingsFile());
        // The state is reused for all cases, so the log and the library that the previous run left
        // open in it are given up first.
        state.logFile.Close();
        state.textLibrary.reset();
        // The identifier comes from the real locale conversion, so the case covers the path from
        // the locale's name to the library that is loaded.
        system.userLanguage = LanguageIdForLocale(c.locale);
        ASSERT_EQ(system.userLanguage, c.reported);
        ASSERT_TRUE(Run());
        EXPECT_EQ(state.languageId, c.stored);
        EXPECT_EQ(state.languageIndex, LanguageRow(c.stored));
        EXPECT_TRUE(state.languageUnset);
        const auto lines = LogLines();
        ASSERT_GE(lines.size(), 5u);
        char reported[64];
        // Two widths are in use: four digits for the system's identifier, eight for the stored
        // one, as in 0807 and 00000407 for de_CH.
        std::snprintf(reported, sizeof reported, "Sonaris: OS: 6.1 , Platform: 4, User Language: %04X", c.reported);
        EXPECT_EQ(lines[1], reported);
        char stored[64];
        std::snprintf(stored, sizeof stored, "Sonaris: Language %08X stored in registry", c.stored);
        EXPECT_EQ(lines[2], stored);
        EXPECT_EQ(lines[4], std::string("Sonaris: DLL ") + c.library + " loaded");
        Settings written((dir.path() / "config").string());
        ASSERT_EQ(written.Open(), -1);
        EXPECT_EQ(written.Read("Language"), c.stored);
    }
}

// A stored identifier still has to be one of the table's: the primary
// language decides only what a first start takes from the system.
TEST(LanguageRows, ExactForTheTablePrimaryLanguageForTheUser)
{
    // Rows count from 0 in the order German, English, French, Portuguese, Italian, Dutch, Spanish;
    // 7, one past the last, means that no row fits.
    struct Case {
        uint32_t id;
        int exact;
        int user;
    };
    // The primary language is the low ten bits of an identifier. 0x0C07 has 0x007 there, as 0x0407
    // does, so the user's row is 0 although the exact search ends at 7. 0x10407 finds row 0 both
    // ways: bits above the lower sixteen do not count.
    const Case cases[] = {
        {0x0407, 0, 0}, {0x0C07, 7, 0},  {0x0809, 1, 1}, {0x0409, 7, 1}, {0x0C0A, 7, 6}, {0x040A, 6, 6},
        {0x0416, 7, 3}, {0x10407, 0, 0}, {0x0419, 7, 7}, {0x0000, 7, 7}, {0x0413, 5, 5}, {0x0813, 7, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LanguageRow(c.id), c.exact);
        EXPECT_EQ(UserLanguageRow(c.id), c.user);
    }
}

TEST_F(StartUpTest, StoredLanguagesValidAndInvalid)
{
    // The last two fields differ in meaning: a stored number that is not in the table is replaced,
    // yet the language does not count as unset. Only a value that cannot be read as a number of 32
    // bits does.
    struct Case {
        const char* stored;
        uint16_t language;
        int unset;
        bool rewritten;
    };
    // 1040 is 0x0410 and 3079 is 0x0C07. 4294967296 is 2 to the power of 32, one more than fits;
    // cut to 32 bits it would be 0, a number outside the table, and the language would not count
    // as unset.
    const Case cases[] = {
        {"Language=1040\n", 0x0410, 0, false}, // Italian, kept
        {"Language=3079\n", 0x0407, 0, true},  // German (Austria): not in the table, replaced
        {"Language=abc\n", 0x0407, 1, true},   // not a number: missing
        {"Language=4294967296\n", 0x0407, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StoreSettings(c.stored);
        state.logFile.Close();
        state.textLibrary.reset();
        ASSERT_TRUE(Run());
        EXPECT_EQ(state.languageId, c.language);
        EXPECT_EQ(state.languageUnset, c.unset);
        // The third line tells the two cases apart: it reports the storing if there was one,
        // otherwise it is already "Selected language".
        const bool rewritten = LogLines()[2].find("stored in registry") != std::string::npos;
        EXPECT_EQ(rewritten, c.rewritten);
    }
}

TEST_F(StartUpTest, PositionAndLunComeFromTheSettings)
{
    // Positions are stored as unsigned 32-bit numbers and read back as signed: 4294967286 is 2 to
    // the power of 32 less 10, so the top is -10, as on a screen above the main one. Lun is a
    // switch, and its 5 becomes 1.
    StoreSettings("Language=2057\nTop=4294967286\nLeft=30\nLun=5\n");
    system.audioOutputs = 0;
    ASSERT_TRUE(Run());
    EXPECT_EQ(state.windowRect.top, -10);
    EXPECT_EQ(state.windowRect.left, 30);
    EXPECT_EQ(state.lunEnabled, 1);
    EXPECT_EQ(state.playbackAvailable, 0);
    EXPECT_FALSE(state.windowRect.centre);
    StoreSettings("Language=2057\nLun=0\n");
    ASSERT_TRUE(Run());
    EXPECT_EQ(state.lunEnabled, 0);
    // No position stored: the window opens centred, and 0 is stored as before.
    EXPECT_TRUE(state.windowRect.centre);
    // The run before left -10 in the same state, so the 0 shows that a missing position is reset
    // and not simply skipped.
    EXPECT_EQ(state.windowRect.top, 0);
    // A Top of 0 with no Left beside it does not place the window either.
    StoreSettings("Language=2057\nTop=0\n");
    ASSERT_TRUE(Run());
    EXPECT_TRUE(state.windowRect.centre);
}

TEST_F(StartUpTest, PortableNameLengthComesFromTheSettings)
{
    // The value of a state that no start has touched yet; it remains in force when the settings
    // name none.
    EXPECT_EQ(state.portableNameLength, 31u);
    StoreSettings("Language=2057\nNameLength=12\n");
    ASSERT_TRUE(Run());
    EXPECT_EQ(state.portableNameLength, 12u);
}

TEST_F(StartUpTest, PortableNameLengthOutsideOneTo255IsIgnored)
{
    // 0 and 256 are the nearest numbers outside the range on either side. Neither is moved to the
    // nearest limit: the default of 31 stays.
    for (const char* stored : {"Language=2057\nNameLength=0\n", "Language=2057\nNameLength=256\n"}) {
        StoreSettings(stored);
        ASSERT_TRUE(Run());
        EXPECT_EQ(state.portableNameLength, 31u) << stored;
    }
}

// The folder the choosers last opened in, for the next start: stored only
// once one was chosen from.
TEST_F(StartUpTest, TheChoosersFolderIsKeptForTheNextStart)
{
    StoreSettings("Language=2057\n");
    ASSERT_TRUE(Run());
    EXPECT_EQ(state.lastFolder, "");
    Settings untouched((dir.path() / "config").string());
    ASSERT_EQ(untouched.Open(), -1);
    // No value means that the key is missing, which is different from a key with an empty text.
    EXPECT_EQ(untouched.ReadText("Folder"), std::nullopt);

    // Stands for a user who picks a file in that folder while the window is open.
    system.whileMainWindowRuns = [&] { state.lastFolder = "/srv/prompts/menu"; };
    ASSERT_TRUE(Run());
    // Both steps are needed for the last run to prove anything: the folder must be gone from
    // memory, and the callback must not set it again. What the state then holds can only come from
    // the file.
    state.lastFolder.clear();
    system.whileMainWindowRuns = nullptr;
    ASSERT_TRUE(Run());
    EXPECT_EQ(state.lastFolder, "/srv/prompts/menu");
}

TEST_F(StartUpTest, MissingTextLibraryEndsStartUp)
{
    // The library of the language chosen on this first start. No other language takes its place,
    // and the window is never opened.
    std::filesystem::remove(dir.path() / "app" / "TextGer.dll");
    EXPECT_FALSE(Run());
    EXPECT_EQ(system.mainWindowRuns, 0);
    EXPECT_EQ(LogLines().back(), "Sonaris: #Cannot load DLL " + AppDir() + "TextGer.dll");
}

TEST_F(StartUpTest, DamagedTextLibraryEndsStartUpAsAMissingOneDoes)
{
    // Cut short, with its program headers moved, or a FIFO in its place:
    // the loader would die on the first two and wait for good on the last.
    const std::filesystem::path library = dir.path() / "app" / "TextGer.dll";
    // Read before the first round removes the file, since each damaged form is made from the
    // intact bytes.
    const Bytes whole = ReadFile(library);
    Bytes moved = whole;
    // The 64-bit ELF header keeps the offset of the program headers in the eight bytes from 32 on,
    // lowest byte first. Changing bit 4 of the third byte shifts that offset by 0x100000, which is
    // 1 MiB.
    moved.at(32 + 2) ^= 0x10;
    // The empty entry is a sign for the FIFO, not an empty library.
    for (const Bytes& damaged :
         {Bytes(whole.begin(), whole.begin() + 9000), Bytes(whole.begin(), whole.end() - 1), moved, Bytes{}}) {
        SCOPED_TRACE(damaged.size());
        // mkfifo fails if the name is taken, so the file of the round before has to go.
        std::filesystem::remove(library);
        if (damaged.empty())
            ASSERT_EQ(mkfifo(library.c_str(), 0600), 0);
        else
            WriteFile(library, damaged);
        EXPECT_FALSE(Run());
        EXPECT_EQ(system.mainWindowRuns, 0);
        // Only the last line is the same in all rounds: the first round stores the language, the
        // later ones find it in the settings and log no storing.
        EXPECT_EQ(LogLines().back(), "Sonaris: #Cannot load DLL " + AppDir() + "TextGer.dll");
    }
}

TEST_F(StartUpTest, AHugeSettingsFileIsReadInPartAndAFifoNotAtAll)
{
    // The key stands at the very beginning, within the part that is read. 1036 is 0x040C, French.
    std::string text = "Language=1036\n";
    // Filler lines of 63 bytes each, up to twice the length that is read.
    while (text.size() < 2 * Settings::LongestFile)
        text += "# " + std::string(60, '=') + "\n";
    StoreSettings(text);
    ASSERT_TRUE(Run());
    EXPECT_EQ(state.languageId, 0x040C);
    EXPECT_THAT(LogLines(), ::testing::Contains("Sonaris: Settings: only the first 65536 bytes of " + SettingsFile() +
                                                " are read, the rest is ignored"));
    // Storing at the end writes the known keys only, so the filler is gone and the file is small
    // again.
    EXPECT_LE(std::filesystem::file_size(SettingsFile()), 200u) << "written anew at the end";

    std::filesystem::remove(SettingsFile());
    // Opening a FIFO to read waits until someone writes to it. Start-up has to refuse it instead,
    // or this test would never end.
    ASSERT_EQ(mkfifo(SettingsFile().c_str(), 0600), 0);
    EXPECT_FALSE(Run());
    // The one window is that of the first run; the count is not reset between runs.
    EXPECT_EQ(system.mainWindowRuns, 1);
    const std::vector<std::string> lines = LogLines();
    EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()),
                ElementsAre("Sonaris: Registry key access failed (3)", "Sonaris: #Unable to access registry (1)"));
}

TEST_F(StartUpTest, UnwritableLogShowsTheFatalMessage)
{
    // A folder cannot be opened as a file for writing. With no log to write to, the message can
    // only go to the user.
    std::filesystem::create_directory(dir.path() / "app" / "LogFile.txt"); // a folder where the log belongs
    EXPECT_FALSE(Run());
    EXPECT_THAT(system.fatalErrors, ElementsAre("Fatal error: Cannot open log file!"));
    EXPECT_EQ(system.mainWindowRuns, 0);
}

TEST_F(StartUpTest, SettingsLevelThatCannotBeCreatedIsNamed)
{
    // A file where the folder of level 2 belongs.
    std::filesystem::create_directories(dir.path() / "config" / "Norvik");
    // Opening the stream is enough to create the empty file. A folder cannot then be made under
    // the same name, and the log names level 2.
    std::ofstream(dir.path() / "config" / "Norvik" / "Sonaris") << "";
    EXPECT_FALSE(Run());
    EXPECT_THAT(LastLines(2),
                ElementsAre("Sonaris: Registry key access failed (2)", "Sonaris: #Unable to access registry (1)"));
}

TEST_F(StartUpTest, SettingsThatCannotBeOpenedAtTheEndAreNotStored)
{
    // While the wizard runs, the configuration folder is replaced by a file.
    system.whileMainWindowRuns = [&] {
        // Everything was in order at the start, so the failure falls to the second access. The
        // last line tells the two apart: (1) before the window, (2) after it. Run reports failure
        // although the window ran.
        std::filesystem::remove_all(dir.path() / "config");
        std::ofstream(dir.path() / "config") << "";
    };
    EXPECT_FALSE(Run());
    EXPECT_THAT(LastLines(2),
                ElementsAre("Sonaris: Registry key access failed (0)", "Sonaris: #Unable to access registry (2)"));
}

TEST_F(StartUpTest, LanguageThatCannotBeWrittenEndsStartUp)
{
    // The settings are replaced through a new file; a folder in its place makes the write fail.
    StoreSettings("Language=3079\n");
    // The stored 3079 is needed too: it is not in the table, so start-up must write a replacement.
    // With a language of the table nothing would be written at this point.
    std::filesystem::create_directory(SettingsFile() + ".new");
    EXPECT_FALSE(Run());
    EXPECT_THAT(LastLines(2), ElementsAre("Sonaris: Language 00000407 could not be stored in registry",
                                          "Sonaris: #Unable to write into registry (1)"));
}

TEST_F(StartUpTest, UnreadableOsVersionIsLoggedWithMinusOne)
{
    // An unknown version does not stop the start. One more line is logged, which moves the line of
    // the system from index 1 to index 2, with -1 for each number.
    system.osVersion.reset();
    ASSERT_TRUE(Run());
    EXPECT_EQ(LogLines()[1], "Sonaris: Unable to read OS version");
    EXPECT_EQ(LogLines()[2], "Sonaris: OS: -1.-1 , Platform: -1, User Language: 0407");
}

TEST(ProgramDir, BuildFoldersAreLeftForTheFolderAbove)
{
    // The folder's name is matched without regard to case, and the result ends in a slash so that
    // file names can be appended to it.
    EXPECT_EQ(ProgramDirFor("/opt/build/Release/sonaris"), "/opt/build/");
    EXPECT_EQ(ProgramDirFor("/opt/build/qern_release/sonaris"), "/opt/build/");
    EXPECT_EQ(ProgramDirFor("/opt/build/DEBUG/sonaris"), "/opt/build/");
    EXPECT_EQ(ProgramDirFor("/opt/apps/conv/sonaris"), "/opt/apps/conv/");
    EXPECT_EQ(ProgramDirFor("/opt/MyRelease/sonaris"), "/opt/My");
}

TEST(Help, OpensThePageOfTheLanguageInTheBrowser)
{
    FakeSystem system;
    ConversionState state;
    state.programDir = "/opt/sonaris/";
    // Row 4 is Italian, whose help folder is "it". The page need not exist, because the fake
    // system only notes what it was asked to start.
    state.languageIndex = 4;
    state.browserPath = "/usr/bin/xdg-open";
    // No value means that the browser was started; otherwise the answer is the path of the page,
    // for the caller to show.
    EXPECT_EQ(OpenHelp(state, system), std::nullopt);
    EXPECT_THAT(system.started, ElementsAre(std::make_pair(std::string("/usr/bin/xdg-open"),
                                                           std::string("file:///opt/sonaris/help/it/index.htm"))));
}

TEST(Help, WithoutABrowserSaysWhereThePageIsAndLogsIt)
{
    FakeSystem system;
    ConversionState state;
    TempDir dir;
    state.programDir = dir.path().string() + "/";
    // RunProgram is not called here, so the test has to open the log itself before OpenHelp can
    // write to it.
    state.logFile.Create(state.programDir + "LogFile.txt");
    state.languageIndex = 4;
    const std::string page = state.programDir + "help/it/index.htm";
    // The fake system does offer a browser, but OpenHelp goes by the path in the state, which is
    // empty here.
    EXPECT_EQ(OpenHelp(state, system), page);
    EXPECT_TRUE(system.started.empty());
    // Closed first, so that the line is in the file when it is read.
    state.logFile.Close();
    std::ifstream in(state.programDir + "LogFile.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Sonaris: #No browser to show the help page " + page);
}

TEST(Help, FileUrlsForBothPlatforms)
{
    EXPECT_EQ(FileUrl("/home/ana/Sonaris/help/de/index.htm"), "file:///home/ana/Sonaris/help/de/index.htm");
    // A drive letter gets a third slash in front of it, and backslashes become slashes; the colon
    // stays.
    EXPECT_EQ(FileUrl("C:\\Tools\\Converter/help/de/index.htm"), "file:///C:/Tools/Converter/help/de/index.htm");
    // A bare # would begin the fragment of a URL and cut the path there, so it is written as %23,
    // and a blank as %20.
    EXPECT_EQ(FileUrl("/home/ana/Mes Documents/#1/index.htm"), "file:///home/ana/Mes%20Documents/%231/index.htm");
}

TEST(Locale, WindowsLanguageIdentifiers)
{
    // An identifier is the region's number times 1024 plus the language: de_AT is 3 * 1024 + 7 =
    // 0x0C07. Encoding and modifier are ignored, a language without a region gets its default one,
    // "C" counts as American English, and an unknown language gives 0.
    const std::pair<const char*, uint16_t> cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"de_AT.UTF-8", 0x0C07}, {"en_GB.UTF-8", 0x0809}, {"en_US.UTF-8", 0x0409},
        {"fr_FR.UTF-8", 0x040C}, {"pt_PT.UTF-8", 0x0816}, {"pt_BR.UTF-8", 0x0416}, {"it_IT.UTF-8", 0x0410},
        {"nl_NL.UTF-8", 0x0413}, {"es_ES.UTF-8", 0x0C0A}, {"de", 0x0407},          {"fr_FR@euro", 0x040C},
        {"xx_YY.UTF-8", 0},      {"C", 0x0409},
    };
    for (const auto& [locale, id] : cases)
        EXPECT_EQ(LanguageIdForLocale(locale), id) << locale;
}

TEST(Texts, EveryNumberTheProgramUsesIsInEveryLanguage)
{
    // Every text number the program loads, by the windows that show them.
    std::vector<int> numbers = {10000, 10001, 10002, 10004, 10005, 10006, 10007, 10008, 10009,
                                10010, 10012, 10016, 10017, 10018, 10019, 10020, 10032, 10033,
                                10144, 10146, 10147, 10148, 10149, 10150, 10165};
    for (int n = 10035; n <= 10041; ++n)
        numbers.push_back(n);
    for (int n = 10065; n <= 10073; ++n)
        numbers.push_back(n);
    for (int n = 10080; n <= 10083; ++n)
        numbers.push_back(n);
    for (int n = 10096; n <= 10107; ++n)
        numbers.push_back(n);
    for (int n = 10112; n <= 10129; ++n)
        numbers.push_back(n);
    for (int n = 10160; n <= 10164; ++n)
        numbers.push_back(n);
    for (int n = 10176; n <= 10179; ++n)
        numbers.push_back(n);
    for (int n = 10190; n <= 10195; ++n)
        numbers.push_back(n);
    for (int n = 10530; n <= 10540; ++n)
        numbers.push_back(n);
    for (int n = 10400; n <= 10428; ++n)
        numbers.push_back(n);
    for (const Language& language : Languages) {
        SCOPED_TRACE(language.library);
        const auto library = TextLibrary::Load(std::string(SONARIS_PROGRAM_DIR) + "/" + language.library);
        ASSERT_TRUE(library.has_value());
        for (int number : numbers) {
            // The room in characters that a text is given: 300 for 10020, 200 for 10161 to 10164,
            // 120 for the others.
            const size_t buffer = number == 10020 ? 300 : (number >= 10161 && number <= 10164 ? 200 : 120);
            // Loaded with 1000 to spare and again with the real size: the two are equal only if
            // nothing was cut. A translation of 130 characters in a room of 120 would differ.
            const auto text = library->LoadText(number, buffer + 1000);
            ASSERT_TRUE(text.has_value()) << number;
            EXPECT_FALSE(text->empty()) << number;
            EXPECT_EQ(*text, *library->LoadText(number, buffer)) << number << " is longer than its buffer";
        }
        // A number without a text gives no value rather than an empty string.
        EXPECT_FALSE(library->LoadText(10003).has_value());
    }
}

// The language list names each language in its own language, whichever
// language the window is in: a reader finds their own among words they
// cannot read. In the rows of the language table, from 10035 on.
TEST(Texts, TheLanguageListNamesEachLanguageInItsOwnLanguage)
{
    const std::vector<std::string> names = {"Deutsch",  "English",    "Français", "Português",
                                            "Italiano", "Nederlands", "Español"};
    // The names are compared by row, so a language added to the table needs its name here, in the
    // same position.
    ASSERT_EQ(names.size(), Languages.size());
    for (const Language& language : Languages) {
        SCOPED_TRACE(language.library);
        const auto library = TextLibrary::Load(std::string(SONARIS_PROGRAM_DIR) + "/" + language.library);
        ASSERT_TRUE(library.has_value());
        // The number is 10035 plus the row: German is 10035, Spanish, in row 6, is 10041. All
        // seven are looked up in each library.
        for (size_t row = 0; row < names.size(); ++row)
            EXPECT_EQ(library->LoadText(10035 + static_cast<int>(row)), names[row]) << Languages[row].library;
    }
}

// The program gives the captions their access keys and puts numbers into
// the texts that have places for them; the texts themselves keep to one
// ellipsis character.
TEST(Texts, NoAccessKeysOneEllipsisAndEveryPlaceForANumber)
{
    for (const Language& language : Languages) {
        SCOPED_TRACE(language.library);
        const auto library = TextLibrary::Load(std::string(SONARIS_PROGRAM_DIR) + "/" + language.library);
        ASSERT_TRUE(library.has_value());
        // Goes through the whole range rather than a list, so a newly added text is covered as
        // well. Gaps in the numbering are skipped.
        for (int number = 10000; number < 11000; ++number) {
            const auto text = library->LoadText(number, 300);
            if (!text)
                continue;
            EXPECT_EQ(text->find('&'), std::string::npos) << number;
            EXPECT_EQ(text->find("..."), std::string::npos) << number;
        }
        const auto selection = library->LoadText(10129);
        ASSERT_TRUE(selection.has_value());
        for (const char* place : {"%1", "%2", "%3"})
            EXPECT_NE(selection->find(place), std::string::npos) << place;
        // The reasons of a refused source: only the rate has a number.
        for (int number = 10530; number <= 10540; ++number) {
            const auto reason = library->LoadText(number);
            ASSERT_TRUE(reason.has_value()) << number;
            EXPECT_EQ(reason->find('&'), std::string::npos) << number;
            // Compares two truth values, so it fails both when 10533 lacks its place for the rate
            // and when another reason has one that nothing would fill.
            EXPECT_EQ(reason->find("%1") != std::string::npos, number == 10533) << number;
        }
    }
}

namespace {

// Text with every run of white space (line breaks, no-break spaces, the
// "\n" of a message) as one blank and the entities of a page resolved.
std::string Folded(const std::string& text)
{
    std::string plain = text;
    // The order matters: the ampersand's entity comes after those of the angle brackets, so a page
    // that spells out such an entity keeps it as text. The no-break spaces take several bytes in
    // UTF-8 and must be replaced as strings, before the loop below looks at single bytes.
    for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&nbsp;", " "},
                                            {"&lt;", "<"},
                                            {"&gt;", ">"},
                                            {"&amp;", "&"},
                                            {"\u00a0", " "},
                                            {"\u202f", " "}})
        for (size_t at = plain.find(entity); at != std::string::npos; at = plain.find(entity, at))
            plain.replace(at, entity.size(), character);
    std::string folded;
    for (const char c : plain) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        // Blanks at the start are dropped and runs shortened to one, but a single blank at the end
        // remains.
        if (blank && (folded.empty() || folded.back() == ' '))
            continue;
        folded += blank ? ' ' : c;
    }
    return folded;
}

} // namespace

// Each help page quotes the window as it is in its language, and says
// nothing that holds on Windows alone: no browser of its own, no paths with
// backslashes into the program folder, the log and the temporary files in
// the user's working folder of each system.
TEST(HelpPages, QuoteTheirLanguageAndHoldOnBothSystems)
{
    for (const Language& language : Languages) {
        SCOPED_TRACE(language.helpFolder);
        std::ifstream in(std::string(SONARIS_PROGRAM_DIR) + "/help/" + language.helpFolder + "index.htm");
        ASSERT_TRUE(in);
        // The whole page is folded at once, so a caption that the page breaks over two lines is
        // still found as one phrase.
        const std::string page = Folded(std::string(std::istreambuf_iterator<char>(in), {}));
        const auto library = TextLibrary::Load(std::string(SONARIS_PROGRAM_DIR) + "/" + language.library);
        ASSERT_TRUE(library.has_value());
        // The texts the page has to quote word for word. A changed translation fails here until
        // the help page of that language is changed with it.
        for (int number : {10005, 10006, 10007, 10008, 10012, 10103, 10112, 10470, 10472, 10503, 10504, 10505, 10400,
                           10401, 10411, 10412, 10416, 10417}) {
            const auto text = library->LoadText(number);
            ASSERT_TRUE(text.has_value()) << number;
            EXPECT_NE(page.find(Folded(*text)), std::string::npos) << number << ": " << *text;
        }
        for (const char* windowsOnly : {"Internet Explorer", "IEXPLORE", "help\\"})
            EXPECT_EQ(page.find(windowsOnly), std::string::npos) << windowsOnly;
        for (const char* bothSystems : {"~/.local/state/sonaris/", "%LOCALAPPDATA%\\Norvik\\Sonaris\\", "run-",
                                        "~/.config/Norvik/Sonaris/Settings", "☰", "xdg-open", "LC_MESSAGES"})
            EXPECT_NE(page.find(bothSystems), std::string::npos) << bothSystems;
    }
}

TEST(Texts, CutToTheBufferAtWholeCharacters)
{
    // The limit counts characters, not bytes: seven characters of this word take eight bytes,
    // because ä has two, and two euro signs take six. A cut at a byte count could split a
    // character.
    EXPECT_EQ(FirstCharacters("Lautstärke", 6), "Lautst");
    EXPECT_EQ(FirstCharacters("Lautstärke", 7), "Lautstä");
    EXPECT_EQ(FirstCharacters("€€€", 2), "€€");
    EXPECT_EQ(FirstCharacters("abc", 10), "abc");
}

// Start-up with a working folder of the user's own, as the desktop program
// has: the program folder is only read.
class WorkFolderStartUpTest : public StartUpTest {
protected:
    // Only names the folder. It is not created here, so start-up has to make it and its parent.
    WorkFolderStartUpTest() { system.workFolder = WorkFolder(); }

    std::string WorkFolder() const { return (dir.path() / "state" / "sonaris").string() + "/"; }

    std::vector<std::string> WorkLogLines() const
    {
        std::ifstream in(WorkFolder() + "LogFile.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Keeps the permission bits and drops the file type: a private folder gives 0700. A missing
    // path gives 0, which equals none of the modes expected here.
    static unsigned Mode(const std::string& path)
    {
        struct stat info { };
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777u : 0u;
    }

    static std::vector<std::string> Entries(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, and the lists are compared before and
        // after a run.
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(WorkFolderStartUpTest, LogGoesToTheWorkFolderAndTemporaryFilesToAFolderOfTheRun)
{
    std::string workDir;
    system.whileMainWindowRuns = [&] {
        // Copied while the window runs, because the folder is to be gone once Run returns.
        workDir = state.workDir;
        // A search backwards that may only match at position 0, which tests for a beginning.
        EXPECT_EQ(workDir.rfind(WorkFolder() + "run-", 0), 0u) << workDir;
        EXPECT_EQ(Mode(workDir), 0700u);
        EXPECT_EQ(state.PathOf(TempFile::Mix), workDir + "_temp_mix.wav");
        // A file in the folder makes sure that removal also works when it is not empty.
        std::ofstream(state.PathOf(TempFile::Mix)) << "RIFF";
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(state.programDir, AppDir());
    EXPECT_EQ(Mode(WorkFolder()), 0700u);
    EXPECT_THAT(WorkLogLines(), ElementsAre("Sonaris: Application started at 09:05 on 15.12.2026",
                                            "Sonaris: OS: 6.1 , Platform: 4, User Language: 0407",
                                            "Sonaris: Language 00000407 stored in registry",
                                            "Sonaris: Selected language: 0407", "Sonaris: DLL TextGer.dll loaded",
                                            "Sonaris: Application terminated at 09:05 on 15.12.2026"));
    EXPECT_FALSE(std::filesystem::exists(AppDir() + "LogFile.txt"));
    // An empty path does not exist either, so without this the next check would pass even if the
    // callback had never run.
    ASSERT_FALSE(workDir.empty());
    EXPECT_FALSE(std::filesystem::exists(workDir)) << "removed with its files when the program ends";
}

TEST_F(WorkFolderStartUpTest, ReadOnlyProgramFolderStartsAndStaysAsItWas)
{
    const std::vector<std::string> before = Entries(AppDir());
    std::filesystem::permissions(dir.path() / "app", std::filesystem::perms(0555));
    system.whileMainWindowRuns = [&] {
        std::ofstream(state.PathOf(TempFile::Cut1)) << "RIFF";
        EXPECT_TRUE(std::filesystem::exists(state.PathOf(TempFile::Cut1)));
    };
    const bool ran = Run();
    // Restored before the result is checked: a failed ASSERT leaves the test at once, and the
    // folder's files could then not be removed. For the same reason the result is kept in a
    // variable.
    std::filesystem::permissions(dir.path() / "app", std::filesystem::perms(0755));
    ASSERT_TRUE(ran);
    EXPECT_EQ(system.mainWindowRuns, 1);
    EXPECT_EQ(Entries(AppDir()), before);
    EXPECT_EQ(WorkLogLines().back(), "Sonaris: Application terminated at 09:05 on 15.12.2026");
}

TEST_F(WorkFolderStartUpTest, SecondWizardOfTheUserGetsTemporaryFilesOfItsOwn)
{
    FakeSystem secondSystem;
    secondSystem.programFile = system.programFile;
    secondSystem.workFolder = WorkFolder();
    Settings secondSettings{(dir.path() / "config").string()};
    ConversionState second;
    std::string firstDir;
    std::string secondDir;
    // Runs inside the first wizard's callback, so both are alive here. The second start clears
    // away folders of ended runs and must spare this one.
    secondSystem.whileMainWindowRuns = [&] {
        secondDir = second.workDir;
        EXPECT_TRUE(std::filesystem::is_directory(firstDir)) << "the second start left the first one's folder";
        std::ofstream(second.PathOf(TempFile::Mix)) << "second";
    };
    system.whileMainWindowRuns = [&] {
        firstDir = state.workDir;
        std::ofstream(state.PathOf(TempFile::Mix)) << "first";
        // The second program starts and ends completely while the first is still in its window.
        // Its own clean-up must not touch the first one's file, which has the same name in another
        // folder.
        EXPECT_TRUE(RunProgram(second, secondSystem, secondSettings));
        EXPECT_EQ(ReadAll(state.PathOf(TempFile::Mix)), "first");
    };
    ASSERT_TRUE(Run());
    EXPECT_FALSE(secondDir.empty());
    EXPECT_NE(firstDir, secondDir);
    // The second start emptied the shared log; the first wizard's last line
    // follows the second's lines.
    EXPECT_THAT(WorkLogLines(),
                ElementsAre("Sonaris: Application started at 09:05 on 15.12.2026",
                            "Sonaris: OS: 6.1 , Platform: 4, User Language: 0407", "Sonaris: Selected language: 0407",
                            "Sonaris: DLL TextGer.dll loaded", "Sonaris: Application terminated at 09:05 on 15.12.2026",
                            "Sonaris: Application terminated at 09:05 on 15.12.2026"));
}

TEST_F(WorkFolderStartUpTest, FolderLeftByAnEndedWizardIsRemoved)
{
    std::filesystem::create_directories(WorkFolder() + "run-ended");
    // The lock file is there, but no running wizard holds it.
    std::ofstream(WorkFolder() + "run-ended/lock") << "";
    std::ofstream(WorkFolder() + "run-ended/_temp_mix.wav") << "RIFF";
    ASSERT_TRUE(Run());
    EXPECT_FALSE(std::filesystem::exists(WorkFolder() + "run-ended"));
}

TEST_F(WorkFolderStartUpTest, WorkFolderOpenToOthersIsMadePrivate)
{
    std::filesystem::create_directories(WorkFolder());
    // Set in a step of its own, because the process's umask would take bits away from the mode of
    // a newly created folder.
    std::filesystem::permissions(WorkFolder(), std::filesystem::perms(0777));
    ASSERT_TRUE(Run());
    EXPECT_EQ(Mode(WorkFolder()), 0700u);
}

TEST_F(WorkFolderStartUpTest, WorkFolderThatCannotBeMadeShowsTheFatalMessage)
{
    std::ofstream(dir.path() / "state") << ""; // a file where the folder's parent belongs
    EXPECT_FALSE(Run());
    EXPECT_THAT(system.fatalErrors, ElementsAre("Fatal error: Cannot open log file!"));
    EXPECT_EQ(system.mainWindowRuns, 0);
    // The log does not fall back to the program folder when the working folder fails.
    EXPECT_FALSE(std::filesystem::exists(AppDir() + "LogFile.txt"));
}

TEST_F(WorkFolderStartUpTest, NoFolderForTemporaryFilesEndsStartUp)
{
    std::filesystem::create_directories(WorkFolder() + "runs.lock"); // a folder where the lock file belongs
    EXPECT_FALSE(Run());
    EXPECT_EQ(system.mainWindowRuns, 0);
    // The log is already open at this point, so the reason is written there and no fatal message
    // is needed. The log ends before any line about the language: the folder for temporary files
    // comes first.
    EXPECT_THAT(WorkLogLines(), ElementsAre("Sonaris: Application started at 09:05 on 15.12.2026",
                                            "Sonaris: OS: 6.1 , Platform: 4, User Language: 0407",
                                            "Sonaris: #Cannot create a folder for temporary files in " + WorkFolder()));
}

TEST(ProgramDir, LinkToTheProgramStandsForTheFileItLeadsTo)
{
    TempDir dir;
    const std::filesystem::path installed = dir.path() / "lib" / "sonaris";
    std::filesystem::create_directories(installed);
    std::filesystem::create_directories(dir.path() / "bin");
    std::ofstream(installed / "sonaris") << "";
    // The target is relative to the folder of the link, not to the current one.
    std::filesystem::create_symlink("../lib/sonaris/sonaris", dir.path() / "bin" / "sonaris");
    std::filesystem::create_symlink("../lib/missing", dir.path() / "bin" / "broken");
    // Following the link also resolves links above the temporary directory, so the expected path
    // must be resolved in the same way. A path that is not a link is expected back as it was
    // given.
    const std::string real = std::filesystem::canonical(installed).string() + "/";
    EXPECT_EQ(ProgramDirFor((dir.path() / "bin" / "sonaris").string()), real);
    EXPECT_EQ(ProgramDirFor((installed / "sonaris").string()), installed.string() + "/");
    // A link that leads nowhere is taken as it stands.
    EXPECT_EQ(ProgramDirFor((dir.path() / "bin" / "broken").string()), (dir.path() / "bin").string() + "/");
}

} // namespace
