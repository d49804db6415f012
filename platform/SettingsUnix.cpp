// The settings as a file of name=value lines below the user's configuration
// folder, its folders standing for the levels of the key.

#include "Settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sonaris {

namespace {

constexpr const char* kLevels[] = {"", "Norvik", "Sonaris", "Settings"};

// Makes sure the folder exists; true when it does afterwards.
bool EnsureFolder(const std::string& path)
{
    struct stat info { };
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::string Settings::UserConfigFolder()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    return {};
}

int Settings::Open()
{
    values_.clear();
    if (root_.empty() || !EnsureFolder(root_))
        return 0;
    std::string folder = root_;
    for (int level = 1; level <= 2; ++level) {
        folder += std::string("/") + kLevels[level];
        if (!EnsureFolder(folder))
            return level;
    }
    file_ = folder + "/" + kLevels[3];
    struct stat info { };
    if (stat(file_.c_str(), &info) == 0) {
        std::ifstream in(file_);
        if (!S_ISREG(info.st_mode) || !in)
            return 3;
        for (std::string line; std::getline(in, line);) {
            const size_t equals = line.find('=');
            if (line.empty() || line[0] == '#' || equals == std::string::npos)
                continue;
            values_[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return -1;
    }
    // A new key: the empty file is created at once, as a key would be.
    std::ofstream create(file_);
    return create ? -1 : 3;
}

bool Settings::Write(const std::string& name, uint32_t value) { return WriteText(name, std::to_string(value)); }

std::optional<std::string> Settings::ReadText(const std::string& name) const
{
    const auto it = values_.find(name);
    return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

bool Settings::WriteText(const std::string& name, const std::string& text)
{
    if (file_.empty() || text.find_first_of("\r\n") != std::string::npos)
        return false;
    std::map<std::string, std::string> values = values_;
    values[name] = text;
    const std::string fresh = file_ + ".new";
    {
        std::ofstream out(fresh, std::ios::trunc);
        out << "# Sonaris settings\n";
        for (const auto& [key, text] : values)
            out << key << '=' << text << '\n';
        out.flush();
        if (!out) {
            std::remove(fresh.c_str());
            return false;
        }
    }
    if (std::rename(fresh.c_str(), file_.c_str()) != 0) {
        std::remove(fresh.c_str());
        return false;
    }
    values_ = std::move(values);
    return true;
}

} // namespace sonaris
