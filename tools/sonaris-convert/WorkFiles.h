#pragma once

// The private working folder of one job: the wizard's program directory,
// with its log and intermediate files.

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
    // Leaves the folder with nothing in it but the file `kept`: after a
    // failure the log tells what happened, and the intermediate files would
    // only take the room that the next recording needs.
    void KeepOnly(const std::string& kept);
    // Removes the folder with everything in it.
    void Remove();

    // Takes over the folder of `spare`, made for an earlier job and empty
    // since; `spare` is left without one.
    void Adopt(WorkFolder& spare);
    // Removes everything in the folder and hands the folder to `spare`, for
    // the next job.
    void EmptyInto(WorkFolder& spare);

private:
    std::string path_;
};

// The system's reason why `folder` has no room left for the working files
// ("No space left on device", "Disk quota exceeded"), found by writing a
// little into it; empty when it has room.
std::string NoRoomReason(const std::string& folder);

} // namespace sonaris::convert
