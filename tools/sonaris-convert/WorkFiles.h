#pragma once

// The files of one job outside its output: a private working folder that is
// the wizard's program directory (its log and intermediate files), and the
// temporary file that becomes the output when it is complete.

#include <string>

namespace sonaris::convert {

// The folder for working folders: `root` when given, else $TMPDIR, else /tmp.
std::string WorkRoot(const std::string& root);

// A new folder of its own (mode 0700) under `root`, named after the
// recording. Removed on an interrupt until Keep() or Remove().
class WorkFolder {
public:
    WorkFolder() = default;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder();

    // False with `error` set when no folder could be made.
    bool Create(const std::string& root, const std::string& recording, std::string& error);
    // The path, ending in a separator, as the wizard's program directory.
    const std::string& path() const { return path_; }

    // Leaves the folder for inspection.
    void Keep();
    // Removes the folder with everything in it.
    void Remove();

private:
    std::string path_;
};

// The output written under a temporary name in the output's folder, so that
// no partial file ever stands under the output's name: Commit() renames it,
// and it is removed when not committed.
class PendingOutput {
public:
    PendingOutput() = default;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput();

    // Creates the temporary file next to `output`, with the permissions a
    // new file gets; false with `error` set when it cannot be created.
    bool Create(const std::string& output, std::string& error);
    const std::string& temporaryPath() const { return temporary_; }

    // Renames the temporary file to the output; false with `error` set.
    bool Commit(std::string& error);

private:
    std::string output_;
    std::string temporary_;
};

} // namespace sonaris::convert
