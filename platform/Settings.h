#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace sonaris {

// The program's settings: a few 32-bit numbers under the current user's key
// Software / Norvik / Sonaris / Settings. On Windows that is the registry key
// HKEY_CURRENT_USER\Software\Norvik\Sonaris\Settings with DWORD values; on
// other systems it is the file Norvik/Sonaris/Settings below the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), whose folders stand
// for the levels: level 0 the configuration folder, 1 Norvik, 2 Sonaris, 3 the
// file Settings. Each system's half lives in a file of its own
// (SettingsUnix.cpp, SettingsWindows.cpp).
class Settings {
public:
    // `root` is the configuration folder (on Windows the key below
    // HKEY_CURRENT_USER); empty for the user's own.
    explicit Settings(std::string root = {});

    // Opens the key, creating the missing levels. Returns -1 on success, or the
    // number of the level (0 to 3) that could not be opened or created.
    int Open();

    // A settings file holds a few lines; of a longer one (grown by mistake or
    // on purpose) no more than this is read, in whole lines.
    static constexpr size_t LongestFile = 65536;
    // Whether Open() left the rest of a longer file unread.
    bool RestIgnored() const { return restIgnored_; }

    // A value that is missing, or cannot be read as a 32-bit number, is nothing.
    std::optional<uint32_t> Read(const std::string& name) const;
    // Stores a value. The file is replaced as a whole (a new file renamed over
    // the old one), so an interrupted write never leaves half a file; the
    // registry sets one value as a whole.
    bool Write(const std::string& name, uint32_t value);

    // A value that is text (a folder's path in UTF-8), or nothing when it is
    // missing. Text with a line break is not stored.
    std::optional<std::string> ReadText(const std::string& name) const;
    bool WriteText(const std::string& name, const std::string& text);

    // The user's configuration folder (on Windows: Software).
    static std::string UserConfigFolder();
    // Where the values are kept once opened: the file, or on Windows the key's
    // path below HKEY_CURRENT_USER.
    const std::string& FilePath() const { return file_; }

private:
    std::string root_;
    std::string file_;
    // The values read by Open() and stored since, as text (the registry's
    // DWORDs in decimal).
    std::map<std::string, std::string> values_;
    bool restIgnored_ = false;
    // The registry's text values (on other systems every value is text).
    std::map<std::string, std::string> texts_;
};

} // namespace sonaris
