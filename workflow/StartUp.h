#pragma once

#include "ConversionState.h"
#include "platform/Settings.h"
#include "platform/SystemInfo.h"

#include <array>
#include <optional>
#include <string>

namespace sonaris {

// One row of the language table: its identifier, text library and help folder.
struct Language {
    uint16_t id;
    const char* library;
    const char* helpFolder;
};
inline constexpr std::array<Language, 7> Languages = {{
    {0x0407, "TextGer.dll", "de/"},
    {0x0809, "TextEng.dll", "en/"},
    {0x040C, "TextFre.dll", "fr/"},
    {0x0816, "TextPor.dll", "pt/"},
    {0x0410, "TextIta.dll", "it/"},
    {0x0413, "TextNed.dll", "nl/"},
    {0x040A, "TextSpa.dll", "es/"},
}};
inline constexpr uint16_t DefaultLanguageId = 0x0809;
// The row of a language identifier (its low 16 bits), or 7 when none matches.
int LanguageRow(uint32_t id);
// The row for the language a user's system reports: the row of that exact
// identifier, else the first row of the same primary language (the low 10
// bits), so that Spanish of Spain (0x0C0A), German of Austria (0x0C07) or
// Portuguese of Brazil (0x0416) find their language; 7 when none matches.
int UserLanguageRow(uint32_t id);

// What start-up asks of the system; the application supplies the real one,
// tests a fake.
class StartUpSystem {
public:
    virtual ~StartUpSystem() = default;
    virtual std::string ProgramFile() = 0;
    // The user's own working folder (ending in a path separator), which
    // start-up creates and gives the log and, in a folder of each run, the
    // temporary files. Empty: both stay in the program folder, as they do
    // for a system that names none.
    virtual std::string UserWorkFolder() { return {}; }
    virtual LocalTime Now() = 0;
    virtual std::optional<OsVersion> CurrentOsVersion() = 0;
    virtual uint16_t UserLanguageId() = 0;
    virtual int AudioOutputCount() = 0;
    // The browser that shows the help: empty when none is installed, nothing
    // when the place where it is registered cannot be read.
    virtual std::optional<std::string> BrowserPath() = 0;
    virtual void ShowFatalError(const std::string& text) = 0;
    // Creates the main window and runs it until it closes.
    virtual void RunMainWindow() = 0;
    virtual void StartProgram(const std::string& program, const std::string& argument) = 0;
};

// The folder of the program file, without a build folder's name at its end:
// "…/Release", "…/Debug" and "…/QERN_Release" (any case) give the folder
// above; any other folder is taken with "/" appended. A program file that is
// a symbolic link (a command in bin/ standing for the program in its
// installed folder) stands for the file it leads to.
std::string ProgramDirFor(const std::string& programFile);

// The program from start to end: the working folder and the log, the
// settings, the text language, the environment, the main window, and the
// settings stored again. Returns false when start-up ended early.
bool RunProgram(ConversionState& state, StartUpSystem& system, Settings& settings);

// Opens the help page of the current language in the browser. Without a
// browser it logs that and returns the page's path, for the window to show.
std::optional<std::string> OpenHelp(ConversionState& state, StartUpSystem& system);

// Text `number` of the current language, or nothing.
std::optional<std::string> LoadText(const ConversionState& state, int number,
                                    size_t buffer = TextLibrary::DefaultBuffer);

} // namespace sonaris
