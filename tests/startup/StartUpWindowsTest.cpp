// Start-up on Windows: the settings in the registry, the text libraries
// loaded as DLLs, the program folder of a Windows path, and the working
// folder whose run folders are held by a lock file open without sharing.

#include "platform/Files.h"
#include "platform/WorkFolder.h"
#include "tests/support/WaveBuilder.h"
#include "workflow/StartUp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// The system as start-up sees it, with answers the test chooses; the
// settings, the text libraries and the folders are the real ones.
class FakeSystem : public StartUpSystem {
public:
    std::string programFile;
    std::string workFolder;
    // The log lines expected further down print the last two fields as 09:05, so hour and minute
    // are padded to two digits.
    LocalTime now{2026, 12, 15, 2, 9, 5};
    // Runs in place of the user's work: after start-up has prepared the state, and before the
    // closing steps save settings and remove the run folder.
    std::function<void()> whileMainWindowRuns;

    std::string ProgramFile() override { return programFile; }
    std::string UserWorkFolder() override { return workFolder; }
    LocalTime Now() override { return now; }
    std::optional<OsVersion> CurrentOsVersion() override { return OsVersion{10, 0, PlatformWindowsNt}; }
    // 0x0407 is 1031 in decimal. The log shows it in hexadecimal and the registry holds the
    // decimal value; it also makes start-up choose TextGer.dll.
    uint16_t UserLanguageId() override { return 0x0407; }
    int AudioOutputCount() override { return 0; }
    std::optional<std::string> BrowserPath() override { return std::string(); }
    void ShowFatalError(const std::string&) override { }
    void RunMainWindow() override
    {
        // Calling an empty std::function throws, so tests that set no callback need this check.
        if (whileMainWindowRuns)
            whileMainWindowRuns();
    }
    void StartProgram(const std::string&, const std::string&) override { }
};

std::vector<std::string> Lines(const std::string& path)
{
    // The path holds characters outside the ANSI code page, so it goes through FromUtf8 and not as
    // a narrow string. A file that cannot be opened gives an empty list.
    std::ifstream in(FromUtf8(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FromUtf8(folder)))
        names.push_back(Utf8(entry.path().filename()));
    // A directory iterator promises no order; sorting lets the tests compare with ElementsAre.
    std::sort(names.begin(), names.end());
    return names;
}

// The program in a folder whose name the ANSI code page cannot spell, its
// settings below a registry key of the test's own, its working folder beside it.
class StartUpTest : public ::testing::Test {
protected:
    StartUpTest()
    {
        std::random_device seed;
        // Two random draws make the key name, so that runs side by side, or one after a crash, do
        // not read each other's settings.
        settingsKey = "Software\\Sonaris tests\\" + std::to_string(seed()) + std::to_string(seed());
        fs::create_directories(FromUtf8(AppDir()));
        system.programFile = dir / "Programme ß é\\sonaris.exe";
        system.workFolder = dir / "Arbeit ß é\\";
        // Start-up loads the libraries from the folder of programFile, so each is copied there.
        // The copies also let one test delete a DLL without touching the built one.
        for (const Language& language : Languages)
            fs::copy_file(std::string(SONARIS_PROGRAM_DIR) + "/" + language.library,
                          FromUtf8(AppDir() + language.library));
    }
    // Removes the key with all its subkeys. The result is ignored, as a test may end without
    // having written a setting.
    ~StartUpTest() override { RegDeleteTreeA(HKEY_CURRENT_USER, settingsKey.c_str()); }

    // Ends in a forward slash after backslashes or not at all, because ProgramDirFor appends "/"
    // to an ordinary folder and the tests compare the strings exactly.
    std::string AppDir() const { return dir / "Programme ß é/"; }

    // Members are destroyed in reverse order, so state goes before this folder does. Windows
    // refuses to delete the file of a DLL that is still loaded.
    TempDir dir;
    std::string settingsKey;
    FakeSystem system;
    ConversionState state;
};

} // namespace

TEST_F(StartUpTest, SettingsInTheRegistryTextsFromTheirDllAndTheLogInTheWorkFolder)
{
    std::string workDir;
    // The run folder's path is noted and the window moved while the program is running, since
    // RunProgram saves the position and removes the folder before it returns.
    system.whileMainWindowRuns = [&] {
        workDir = state.workDir;
        state.windowRect.top = 100;
        state.windowRect.left = -20;
    };
    Settings settings(settingsKey);
    ASSERT_TRUE(RunProgram(state, system, settings));
    EXPECT_EQ(state.programDir, AppDir());
    EXPECT_EQ(state.languageIndex, 0);
    EXPECT_THAT(Lines(system.workFolder + "LogFile.txt"),
                ElementsAre("Sonaris: Application started at 09:05 on 15.12.2026",
                            "Sonaris: OS: 10.0 , Platform: 2, User Language: 0407",
                            "Sonaris: Language 00000407 stored in registry", "Sonaris: Selected language: 0407",
                            "Sonaris: DLL TextGer.dll loaded",
                            "Sonaris: Application terminated at 09:05 on 15.12.2026"));
    // The texts are the German ones, read from TextGer.dll.
    const std::optional<std::string> ready = LoadText(state, 10004);
    ASSERT_TRUE(ready);
    // The expected text comes from a separate load of the same DLL, so the test does not repeat
    // the wording.
    EXPECT_EQ(*ready, *TextLibrary::Load(AppDir() + "TextGer.dll")->LoadText(10004));

    // The run's temporary files were in a folder of their own, gone now.
    ASSERT_EQ(workDir.rfind(system.workFolder + RunFolder::Prefix, 0), 0u) << workDir;
    EXPECT_FALSE(fs::exists(FromUtf8(workDir)));
    // The creation lock file stays behind after the run; only the run folder is removed.
    EXPECT_THAT(Entries(system.workFolder), ElementsAre("LogFile.txt", RunFolder::CreationLockName));

    // The values as DWORDs of HKEY_CURRENT_USER\<root>\Norvik\Sonaris\Settings.
    const std::string key = settingsKey + "\\Norvik\\Sonaris\\Settings";
    // Negative positions are stored as their 32-bit two's complement: -20 becomes 4294967296 - 20
    // = 0xFFFFFFEC.
    const std::pair<const char*, DWORD> expected[] = {{"Language", 1031}, {"Top", 100}, {"Left", 0xFFFFFFECu}};
    for (const auto& [name, value] : expected) {
        DWORD type = 0;
        DWORD stored = 0;
        // RegGetValueA overwrites the size with the bytes it stored, so it has to be set anew for
        // each value.
        DWORD size = sizeof stored;
        // RRF_RT_ANY accepts every type, so a value of the wrong type is reported by the type
        // check below and not as a failed read.
        ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY, &type, &stored, &size), ERROR_SUCCESS)
            << name;
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << name;
        EXPECT_EQ(stored, value) << name;
    }

    // The next start reads them back and keeps the language.
    ConversionState next;
    Settings again(settingsKey);
    // The callback is still set, but it captured `state`, not `next`. The position found in `next`
    // can therefore come only from the registry.
    ASSERT_TRUE(RunProgram(next, system, again));
    EXPECT_EQ(next.windowRect.top, 100);
    EXPECT_EQ(next.windowRect.left, -20);
    EXPECT_EQ(next.languageUnset, 0);
}

TEST_F(StartUpTest, LunFromTheRegistryMakesLunSelectable)
{
    const std::string key = settingsKey + "\\Norvik\\Sonaris\\Settings";
    const DWORD lun = 5;
    // The value must be there before start-up reads the settings. RegSetKeyValueA creates the
    // missing subkeys itself.
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Lun", REG_DWORD, &lun, sizeof lun), ERROR_SUCCESS);
    Settings settings(settingsKey);
    ASSERT_TRUE(RunProgram(state, system, settings));
    EXPECT_EQ(state.lunEnabled, 1);
}

TEST_F(StartUpTest, MissingTextLibraryEndsStartUpNamingItsPath)
{
    ASSERT_TRUE(RemoveFile(AppDir() + "TextGer.dll"));
    Settings settings(settingsKey);
    EXPECT_FALSE(RunProgram(state, system, settings));
    // The message is the last line: a failed start-up writes no "Application terminated" line
    // after it.
    EXPECT_EQ(Lines(system.workFolder + "LogFile.txt").back(), "Sonaris: #Cannot load DLL " + AppDir() + "TextGer.dll");
}

TEST(ProgramDir, WindowsPathsAndBuildFolders)
{
    // A build folder, "Release" or a name such as "qern_release", is dropped and its parent is the
    // result, with its backslash kept. Other folders stay whole and end in "/".
    EXPECT_EQ(ProgramDirFor("D:\\Build\\Release\\sonaris.exe"), "D:\\Build\\");
    EXPECT_EQ(ProgramDirFor("D:\\Build\\qern_release\\sonaris.exe"), "D:\\Build\\");
    EXPECT_EQ(ProgramDirFor("D:\\Apps\\Conv\\sonaris.exe"), "D:\\Apps\\Conv/");
    EXPECT_EQ(ProgramDirFor("C:\\Programme\\Ansage ß é\\sonaris.exe"), "C:\\Programme\\Ansage ß é/");
}

TEST(Texts, EveryLanguageLoadsFromItsDll)
{
    for (const Language& language : Languages) {
        SCOPED_TRACE(language.library);
        const auto library = TextLibrary::Load(std::string(SONARIS_PROGRAM_DIR) + "/" + language.library);
        ASSERT_TRUE(library.has_value());
        for (int number : {10004, 10009, 10112, 10161}) {
            const std::optional<std::string> text = library->LoadText(number);
            ASSERT_TRUE(text.has_value()) << number;
            EXPECT_FALSE(text->empty()) << number;
        }
        // A number without a text gives no value, which differs from an empty text.
        EXPECT_FALSE(library->LoadText(10003).has_value());
    }
}

TEST(WorkFolder, IsBelowTheLocalApplicationData)
{
    wchar_t folder[MAX_PATH];
    // The wide call keeps user names that the ANSI code page cannot spell. It returns 0 when the
    // variable is unset.
    ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH), 0u);
    const std::string expected = Utf8(fs::path(folder)) + "\\Norvik\\Sonaris\\";
    EXPECT_EQ(UserStateFolder(), expected);
}

TEST(RunFolder, EachRunHasItsOwnFolderHeldUntilItEnds)
{
    TempDir dir;
    const std::string work = dir / "Arbeit ß/";
    // The working folder has to exist first, as run folders are made inside it.
    ASSERT_TRUE(CreatePrivateFolder(work));
    std::optional<RunFolder> first = RunFolder::Create(work);
    std::optional<RunFolder> second = RunFolder::Create(work);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->Path(), second->Path());
    // Copied, because the path is needed after first.reset() has destroyed its owner.
    const std::string held = first->Path();
    // The lock file of a running program can be neither removed nor opened.
    const fs::path lock = FromUtf8(held + RunFolder::LockName);
    EXPECT_FALSE(DeleteFileW(lock.c_str()));
    // Must directly follow the failed call, before another one replaces the error code. This code
    // tells a file held open from one that is missing.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // With a file in it, the folder can be removed only together with its contents.
    WriteFile(FromUtf8(held + "_temp_mix.wav"), Bytes{1, 2});
    first.reset();
    EXPECT_FALSE(fs::exists(FromUtf8(held)));
    EXPECT_TRUE(fs::exists(FromUtf8(second->Path())));
}

TEST(RunFolder, AFolderNobodyHoldsIsRemovedByTheNextRun)
{
    TempDir dir;
    const std::string work = dir / "Arbeit ß/";
    ASSERT_TRUE(CreatePrivateFolder(work));
    // Left by a program that ended without removing it: its lock file is closed.
    const std::string left = work + RunFolder::Prefix + "4711-0";
    fs::create_directory(FromUtf8(left));
    WriteFile(FromUtf8(left + "\\" + RunFolder::LockName), Bytes{});
    WriteFile(FromUtf8(left + "\\_temp_mix.wav"), Bytes{1});
    // Creating a run folder also clears away those left over, so this one call is the step under
    // test.
    const std::optional<RunFolder> run = RunFolder::Create(work);
    ASSERT_TRUE(run);
    EXPECT_FALSE(fs::exists(FromUtf8(left)));
}
