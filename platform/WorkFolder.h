#pragma once

// The folders the program writes into while it runs. The program folder
// holds only what ships with the program (text and coder libraries, help
// pages) and may be read-only; the log and the temporary files go into a
// working folder of the user's own, the temporary files of each running
// program into a folder of their own inside it:
//
//   <working folder>/LogFile.txt
//   <working folder>/runs.lock            held briefly while a run folder is made
//   <working folder>/run-XXXXXX/lock      held for as long as that program runs
//   <working folder>/run-XXXXXX/_temp_…   its temporary files

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace sonaris {

// The user's working folder for this program, ending in a path separator;
// empty when the system names none. Not created here.
//   Unix:    $XDG_STATE_HOME/sonaris/ when that is an absolute path, else
//            $HOME/.local/state/sonaris/ (the home from the user database
//            when HOME is not set);
//   Windows: Norvik\Sonaris\ in the user's local application data folder.
std::string UserStateFolder();

// Creates `folder` with the parents it lacks, every new one for the user
// alone (mode 0700 on Unix), and makes an existing `folder` private as well.
// True when `folder` is then a folder of the user's that the user can write.
bool CreatePrivateFolder(const std::string& folder);

// The folder of one running program inside a working folder, for its
// temporary files: new, locked for as long as the object lives, and removed
// with its content when the object goes away. Creating one first removes the
// run folders that nobody holds any longer (left by a crash or a kill).
class RunFolder {
public:
    static constexpr const char* Prefix = "run-";
    static constexpr const char* LockName = "lock";
    static constexpr const char* CreationLockName = "runs.lock";

    // Nothing when no run folder can be made or locked in `workFolder` (which
    // ends in a path separator).
    static std::optional<RunFolder> Create(const std::string& workFolder);

    ~RunFolder() { Release(); }
    RunFolder(RunFolder&& other) noexcept;
    RunFolder& operator=(RunFolder&& other) noexcept;
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // The folder, ending in a path separator.
    const std::string& Path() const { return path_; }

private:
    RunFolder(std::string path, std::intptr_t lock) : path_(std::move(path)), lock_(lock) { }
    // Removes the folder and gives up its lock.
    void Release() noexcept;

    std::string path_;
    // The open lock file: a descriptor on Unix, a handle on Windows; -1 for none.
    std::intptr_t lock_ = -1;
};

} // namespace sonaris
