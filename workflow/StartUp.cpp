/*
 * Takes the program from its first log line to its last, and serves help pages and texts in the
 * chosen language. RunProgram hands over to StartUp::Run, whose steps build on each other through
 * the shared ConversionState: the program folder locates the log and text library, the settings
 * give the language, and the language selects the library. The main window runs in the middle, and
 * what it leaves in the state is stored afterwards. Each failing step ends the run early with
 * false. The functions after the class work out folders and language rows, or read the state that
 * start-up filled.
 */
#include "StartUp.h"

#include "platform/Files.h"
#include "platform/WorkFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace sonaris {

namespace {

constexpr const char* kPrefix = "Sonaris";

bool EndsWithIgnoringCase(const std::string& text, const std::string& ending)
{
    // Also keeps the subtraction below from wrapping around when the text is shorter than the
    // ending.
    if (text.size() < ending.size())
        return false;
    // The casts to unsigned char are needed because std::tolower is undefined for negative values,
    // which bytes of UTF-8 text can be where char is signed.
    for (size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - ending.size() + i])) !=
            std::tolower(static_cast<unsigned char>(ending[i])))
            return false;
    return true;
}

std::string TimeOfDay(const LocalTime& t)
{
    return Format("%02d:%02d on %d.%d.%d", t.hour, t.minute, t.day, t.month, t.year);
}

// Holds references only, so the state, the system and the settings must outlive it. `log_` is the
// state's own log file, which OpenHelp also writes to.
class StartUp {
public:
    StartUp(ConversionState& state, StartUpSystem& system, Settings& settings)
        : state_(state), system_(system), settings_(settings), log_(state.logFile)
    {
    }

    bool Run()
    {
        state_.programDir = ProgramDirFor(system_.ProgramFile());
        const std::string workFolder = system_.UserWorkFolder();
        const std::string logFolder = workFolder.empty() ? state_.programDir : workFolder;
        // The folder has to exist before the log can be created in it. Until the log is open, a
        // message to the user is the only way to report a failure.
        if ((!workFolder.empty() && !CreatePrivateFolder(workFolder)) || !log_.Create(logFolder + "LogFile.txt")) {
            system_.ShowFatalError("Fatal error: Cannot open log file!");
            return false;
        }
        log_.Write(kPrefix, "Application started at " + TimeOfDay(system_.Now()));
        LogOsVersion();
        // The temporary files of this run, apart from those of any other
        // wizard the user runs at the same time; removed when Run() ends.
        std::optional<RunFolder> runFolder;
        if (!workFolder.empty()) {
            runFolder = RunFolder::Create(workFolder);
            if (!runFolder) {
                log_.Error(kPrefix, "Cannot create a folder for temporary files in " + workFolder);
                return false;
            }
            // Without a work folder of the user's own, workDir keeps the value it came with.
            state_.workDir = runFolder->Path();
        }
        // The order is fixed: ChooseLanguage reads and writes the settings, and LoadTextLibrary
        // needs the language it settles on. The first failure skips the rest.
        if (!OpenSettings(1) || !ChooseLanguage() || !LoadTextLibrary())
            return false;
        ReadWindowAndLun();
        state_.playbackAvailable = system_.AudioOutputCount() > 0;
        const std::optional<std::string> browser = system_.BrowserPath();
        // Only an unreadable registration stops the program. An empty path means no browser is
        // installed; start-up goes on and OpenHelp deals with it.
        if (!browser) {
            log_.Error(kPrefix, "Unable to access registry (3)");
            return false;
        }
        state_.browserPath = *browser;

        // Returns when the window closes, so everything below is the shutdown.
        system_.RunMainWindow();

        // The settings are opened again before writing. If that fails, the window position,
        // language and folder of this run are not stored, and the log shows failure number 2
        // instead of 1.
        if (!OpenSettings(2))
            return false;
        StoreSettings();
        log_.Write(kPrefix, "Application terminated at " + TimeOfDay(system_.Now()));
        log_.Close();
        return true;
    }

private:
    void LogOsVersion()
    {
        std::optional<OsVersion> version = system_.CurrentOsVersion();
        if (!version) {
            log_.Write(kPrefix, "Unable to read OS version");
            // An unknown version does not stop start-up; the line below then reads "OS: -1.-1 ,
            // Platform: -1".
            version = OsVersion{-1, -1, -1};
        }
        log_.Write(kPrefix, Format("OS: %d.%d , Platform: %d, User Language: %04X", version->major, version->minor,
                                   version->platform, system_.UserLanguageId() & 0xFFFFu));
    }

    // `failure` numbers the "Unable to access registry" line.
    bool OpenSettings(int failure)
    {
        const int failedLevel = settings_.Open();
        // A negative result means success; otherwise it is the level at which opening failed,
        // which goes into the log.
        if (failedLevel < 0) {
            if (settings_.RestIgnored())
                log_.Write(kPrefix, Format("Settings: only the first %d bytes of %s are read, the rest is ignored",
                                           static_cast<int>(Settings::LongestFile), settings_.FilePath().c_str()));
            return true;
        }
        log_.Write(kPrefix, Format("Registry key access failed (%d)", failedLevel));
        log_.Error(kPrefix, Format("Unable to access registry (%d)", failure));
        return false;
    }

    // Stores the state's current language. `announce` silences only the success line; a failure is
    // logged either way.
    bool WriteLanguage(bool announce)
    {
        if (!settings_.Write("Language", state_.languageId)) {
            log_.Write(kPrefix, Format("Language %08X could not be stored in registry", state_.languageId));
            return false;
        }
        if (announce)
            log_.Write(kPrefix, Format("Language %08X stored in registry", state_.languageId));
        return true;
    }

    bool ChooseLanguage()
    {
        const std::optional<uint32_t> stored = settings_.Read("Language");
        // LanguageRow compares only the low 16 bits, the same ones the cast keeps: a stored
        // 0x00010407 is taken as 0x0407.
        if (stored && LanguageRow(*stored) < 7) {
            state_.languageId = static_cast<uint16_t>(*stored);
            state_.languageUnset = false;
        } else {
            // The user's own language when there are texts for it, else
            // English; stored as the table's identifier of that language.
            const int row = UserLanguageRow(system_.UserLanguageId());
            state_.languageId = row < 7 ? Languages[static_cast<size_t>(row)].id : DefaultLanguageId;
            if (!WriteLanguage(true)) {
                log_.Error(kPrefix, Format("Unable to write into registry (%d)", stored ? 1 : 2));
                return false;
            }
            // True only when nothing was stored. A stored identifier without a table row is
            // replaced too, but does not count as unset.
            state_.languageUnset = !stored;
        }
        log_.Write(kPrefix, Format("Selected language: %04X", state_.languageId));
        return true;
    }

    bool LoadTextLibrary()
    {
        // The row is a valid index because ChooseLanguage leaves only identifiers from the table
        // in languageId; any other would give 7, one past the last row.
        const int row = LanguageRow(state_.languageId);
        const std::string path = state_.programDir + Languages[static_cast<size_t>(row)].library;
        state_.textLibrary = TextLibrary::Load(path);
        if (!state_.textLibrary) {
            log_.Error(kPrefix, Format("Cannot load DLL %s", path.c_str()));
            return false;
        }
        log_.Write(kPrefix, Format("DLL %s loaded", Languages[static_cast<size_t>(row)].library));
        // Set only once the library is loaded, so the index goes with the texts in use.
        state_.languageIndex = row;
        return true;
    }

    void ReadWindowAndLun()
    {
        const auto top = settings_.Read("Top");
        const auto left = settings_.Read("Left");
        // The cast restores the sign: a window at −8 is stored as 0xFFFFFFF8 and comes back as −8.
        state_.windowRect.top = static_cast<int32_t>(top.value_or(0));
        state_.windowRect.left = static_cast<int32_t>(left.value_or(0));
        // One coordinate alone is not enough to place the window, so a missing one has it centred.
        state_.windowRect.centre = !top || !left;
        state_.lunEnabled = settings_.Read("Lun").value_or(0) != 0;
        // The longest portable output name; a value out of 1 … 255 is ignored.
        if (const auto length = settings_.Read("NameLength"); length && *length >= 1 && *length <= 255)
            state_.portableNameLength = static_cast<uint32_t>(*length);
        state_.lastFolder = settings_.ReadText("Folder").value_or("");
    }

    void StoreSettings()
    {
        // Written again so that the next start finds the language as it stands at exit. The result
        // is ignored because nothing depends on it any more.
        WriteLanguage(false);
        const auto top = static_cast<uint32_t>(state_.windowRect.top);
        const auto left = static_cast<uint32_t>(state_.windowRect.left);
        // Left is tried only after Top was stored. Failures here are logged and do not change the
        // result of the run.
        if (!settings_.Write("Top", top))
            log_.Write(kPrefix, Format("Position Top %08X could not be stored in registry", top));
        else if (!settings_.Write("Left", left))
            log_.Write(kPrefix, Format("Position Left %08X could not be stored in registry", left));
        // Only a folder that was chosen from is kept.
        if (!state_.lastFolder.empty() && !settings_.WriteText("Folder", state_.lastFolder))
            log_.Write(kPrefix, "Folder " + state_.lastFolder + " could not be stored in registry");
    }

    ConversionState& state_;
    StartUpSystem& system_;
    Settings& settings_;
    ProgramLog& log_;
};

} // namespace

int LanguageRow(uint32_t id)
{
    for (size_t row = 0; row < Languages.size(); ++row)
        if (Languages[row].id == (id & 0xFFFFu))
            return static_cast<int>(row);
    // One past the last row. The callers test for `< 7`, so a table of another length needs this
    // number and those tests changed together.
    return 7;
}

int UserLanguageRow(uint32_t id)
{
    // An exact match comes first, so that a regional variant with its own row is not given to
    // another row of the same language.
    if (const int row = LanguageRow(id); row < 7)
        return row;
    constexpr uint32_t PrimaryLanguage = 0x3FFu;
    // For 0x0409 the low 10 bits are 0x009, as they are for 0x0809, so English of the United
    // States finds row 1.
    for (size_t row = 0; row < Languages.size(); ++row)
        if ((Languages[row].id & PrimaryLanguage) == (id & PrimaryLanguage))
            return static_cast<int>(row);
    return 7;
}

std::string ProgramDirFor(const std::string& programFile)
{
    std::string file = programFile;
    std::error_code failed;
    const std::filesystem::path path = PathFromUtf8(programFile);
    // If the link cannot be resolved, the path of the link itself is used.
    if (std::filesystem::is_symlink(path, failed)) {
        const std::filesystem::path target = std::filesystem::canonical(path, failed);
        if (!failed)
            file = Utf8FromPath(target);
    }
    const size_t slash = file.find_last_of("/\\");
    std::string dir = slash == std::string::npos ? std::string() : file.substr(0, slash);
    // "QERN_Release" must come before "Release", which it also ends in; the other way round,
    // "/opt/app/QERN_Release" would become "/opt/app/QERN_".
    for (const char* ending : {"QERN_Release", "Release", "Debug"}) {
        // Only the name is cut and the slash before it stays: "/opt/app/Release" gives
        // "/opt/app/".
        if (EndsWithIgnoringCase(dir, ending))
            return dir.substr(0, dir.size() - std::string(ending).size());
    }
    return dir + "/";
}

bool RunProgram(ConversionState& state, StartUpSystem& system, Settings& settings)
{
    return StartUp(state, system, settings).Run();
}

std::optional<std::string> OpenHelp(ConversionState& state, StartUpSystem& system)
{
    // The clamp keeps the lookup inside the table whatever the state holds.
    const int row = std::clamp(state.languageIndex, 0, static_cast<int>(Languages.size()) - 1);
    const std::string page = state.programDir + "help/" + Languages[static_cast<size_t>(row)].helpFolder + "index.htm";
    if (state.browserPath.empty()) {
        // Without a browser the user is told where the page is, and so is the log.
        state.logFile.Error(kPrefix, Format("No browser to show the help page %s", page.c_str()));
        return page;
    }
    system.StartProgram(state.browserPath, FileUrl(page));
    return std::nullopt;
}

std::optional<std::string> LoadText(const ConversionState& state, int number, size_t buffer)
{
    // Before a library is loaded there is no text, and the caller gets nothing.
    return state.textLibrary ? state.textLibrary->LoadText(number, buffer) : std::nullopt;
}

} // namespace sonaris
