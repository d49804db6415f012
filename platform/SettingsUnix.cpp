// The settings as a file of name=value lines below the user's configuration
// folder, its folders standing for the levels of the key.

#include "Settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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
    restIgnored_ = false;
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
        // Looked at before it is opened: opening a FIFO would wait for a
        // writer for good.
        if (!S_ISREG(info.st_mode))
            return 3;
        std::ifstream in(file_, std::ios::binary);
        if (!in)
            return 3;
        // The first lines only: what lies past them, in a file grown by
        // mistake, is left unread and goes when the file is next written.
        std::string text(LongestFile, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        if (text.size() == LongestFile && in.peek() != std::char_traits<char>::eof()) {
            restIgnored_ = true;
            text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        }
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            const size_t equals = line.find('=');
            if (line.empty() || line[0] == '#' || equals == std::string::npos)
                continue;
            values_[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return -1;
    }
    // A new key: the empty file is created at once, as a key would be.
    // A link that leads nowhere is no file: it goes, and is not followed.
    if (lstat(file_.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        unlink(file_.c_str());
    const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd >= 0 && close(fd) == 0 ? -1 : 3;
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
        std::string contents = "# Sonaris settings\n";
        for (const auto& [key, stored] : values)
            contents.append(key).append("=").append(stored).append("\n");
        // A new file of its own: whatever lies under the name (a link to
        // another file of the user's, left there by anyone) goes first
        // rather than being written through.
        unlink(fresh.c_str());
        const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        size_t done = 0;
        while (done < contents.size()) {
            const ssize_t written = write(fd, contents.data() + done, contents.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            done += static_cast<size_t>(written);
        }
        if (close(fd) != 0 || done < contents.size()) {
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
