#include "WorkFiles.h"

#include "Cleanup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sonaris::convert {

namespace fs = std::filesystem;

namespace {

// The recording's name as a part of a folder name: letters, digits, '-' and
// '_' only, and short, so that the chain's paths stay short.
std::string NamePart(const std::string& recording)
{
    std::string name;
    for (char c : fs::path(recording).stem().string()) {
        if (name.size() >= 24)
            break;
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    return name.empty() ? "recording" : name;
}

// The permission bits that a new file gets under the process's umask.
mode_t NewFileMode()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));
    return 0644;
}

} // namespace

std::string WorkRoot(const std::string& root)
{
    if (!root.empty())
        return root;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

WorkFolder::~WorkFolder()
{
    if (!path_.empty())
        RemoveFromCleanup(path_);
}

bool WorkFolder::Create(const std::string& root, const std::string& recording, std::string& error)
{
    std::string pattern = (fs::path(root) / ("sonaris-" + NamePart(recording) + ".XXXXXX")).string();
    int failure = 0;
    path_ = CreateWithCleanup(
        [&] {
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            if (mkdtemp(buffer.data()))
                return std::string(buffer.data()) + "/";
            failure = errno;
            return std::string();
        },
        true);
    if (path_.empty()) {
        error = "cannot create a working folder in " + root + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

void WorkFolder::Keep() { RemoveFromCleanup(path_); }

void WorkFolder::Remove()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    RemoveFromCleanup(path_);
}

PendingOutput::~PendingOutput()
{
    if (temporary_.empty())
        return;
    std::remove(temporary_.c_str());
    RemoveFromCleanup(temporary_);
}

bool PendingOutput::Create(const std::string& output, std::string& error)
{
    output_ = output;
    const fs::path target(output);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string hidden = ".";
    hidden.append(target.filename().string()).append(".XXXXXX");
    std::string pattern = (folder / hidden).string();
    const mode_t mode = NewFileMode();
    int failure = 0;
    temporary_ = CreateWithCleanup(
        [&] {
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            const int fd = mkstemp(buffer.data());
            if (fd < 0) {
                failure = errno;
                return std::string();
            }
            fchmod(fd, mode);
            close(fd);
            return std::string(buffer.data());
        },
        false);
    if (temporary_.empty()) {
        error = "cannot write into " + folder.string() + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

bool PendingOutput::Commit(std::string& error)
{
    if (std::rename(temporary_.c_str(), output_.c_str()) != 0) {
        error = "cannot write " + output_ + ": " + std::strerror(errno);
        return false;
    }
    RemoveFromCleanup(temporary_);
    temporary_.clear();
    return true;
}

} // namespace sonaris::convert
