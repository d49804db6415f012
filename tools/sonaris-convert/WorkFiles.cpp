/*
 * Makes, hands on and disposes of a job's working folder, and probes a folder for free space. A
 * WorkFolder holds just a path, and an empty path means it owns none. Create registers the folder
 * for cleanup on an interrupt; Keep, KeepOnly, Remove and the destructor end that registration.
 * EmptyInto and Adopt move the path between objects instead, so a registered folder stays
 * registered.
 */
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
#include <utility>
#include <vector>

namespace sonaris::convert {

namespace fs = std::filesystem;

namespace {

// The recording's name as a part of a folder name: letters, digits, '-' and
// '_' only, and short, so that the chain's paths stay short.
std::string NamePart(const std::string& recording)
{
    std::string name;
    // Works byte by byte, so a UTF-8 letter of two bytes gives two underscores: "Grüße 1.wav"
    // becomes "Gr____e_1".
    for (char c : fs::path(recording).stem().string()) {
        if (name.size() >= 24)
            break;
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    return name.empty() ? "recording" : name;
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
    // Only the registration ends here; the folder itself stays on disk unless Remove() ran before.
    if (!path_.empty())
        RemoveFromCleanup(path_);
}

bool WorkFolder::Create(const std::string& root, const std::string& recording, std::string& error)
{
    std::string pattern = (fs::path(root) / ("sonaris-" + NamePart(recording) + ".XXXXXX")).string();
    int failure = 0;
    path_ = CreateWithCleanup(
        [&] {
            // mkdtemp writes the final name over the six X's, so it needs a writable,
            // null-terminated copy.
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
    // Deleted before it is deregistered, so an interrupt in between still finds the folder
    // registered.
    fs::remove_all(path_, ignored);
    RemoveFromCleanup(path_);
}

void WorkFolder::Adopt(WorkFolder& spare) { path_ = std::exchange(spare.path_, std::string()); }

void WorkFolder::EmptyInto(WorkFolder& spare)
{
    std::error_code error;
    for (fs::directory_iterator it(path_, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
    // Leaves this object without a path, so its destructor does not deregister the folder that
    // `spare` now holds.
    spare.path_ = std::exchange(path_, std::string());
}

void WorkFolder::KeepOnly(const std::string& kept)
{
    std::error_code error;
    for (fs::directory_iterator it(path_, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        // Compares bare names at the top level, so `kept` must be a file name without a folder.
        if (it->path().filename() != kept)
            fs::remove_all(it->path(), ignored);
    }
    Keep();
}

std::string NoRoomReason(const std::string& folder)
{
    // More than the chain writes at a time, so that a disk that refused one
    // of its blocks refuses this too.
    constexpr size_t kProbeBytes = 256 * 1024;
    std::string pattern = (fs::path(folder) / ".room.XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        // Too many open files, or no right to write there, is no lack of
        // room: the failure then speaks for itself.
        return errno == ENOSPC || errno == EDQUOT ? std::strerror(errno) : std::string();
    }
    const std::vector<char> probe(kProbeBytes, 0);
    int failure = 0;
    size_t done = 0;
    while (failure == 0 && done < probe.size()) {
        // A write may take only part of the block; the loop goes on from `done`.
        const ssize_t written = write(fd, probe.data() + done, probe.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            failure = errno != 0 ? errno : ENOSPC;
        else
            done += static_cast<size_t>(written);
    }
    // A file system may put off allocating blocks, so a lack of room can first show up here or in
    // close.
    if (failure == 0 && fsync(fd) != 0)
        failure = errno;
    if (close(fd) != 0 && failure == 0)
        failure = errno;
    unlink(name.data());
    return failure != 0 ? std::strerror(failure) : std::string();
}

} // namespace sonaris::convert
