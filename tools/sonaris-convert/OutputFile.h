#pragma once

// The output as the user named it, looked at before any work and written
// once the announcement is complete: a regular file is replaced in one step
// (written under a temporary name next to it, then renamed), keeping the mode
// of the file it replaces; a symbolic link is followed to the file it names;
// a character device or a FIFO is written into directly. Refused: a folder,
// a block device, a socket, and an existing file that is read-only.

#include <string>
#include <sys/types.h>

namespace sonaris::convert {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Looks at `output` and, for a file, creates the temporary file beside
    // it, so that an output that cannot be written is refused before any
    // work; false with `error` set.
    bool Prepare(const std::string& output, std::string& error);

    // Writes the bytes of the finished file `from` to the output; false with
    // `error` set, the output then left as it was (a device or a FIFO may
    // have taken part of it). Write and then Commit.
    bool Deliver(const std::string& from, std::string& error) { return Write(from, error) && Commit(error); }

    // Writes the bytes of `from` into a device or a FIFO, or into the
    // temporary file, whose bytes the system starts to put on disk; nothing
    // is under the output's name yet.
    bool Write(const std::string& from, std::string& error);
    // Waits until the temporary file is on disk and renames it to the
    // output, which then holds the whole file or, on failure, what it held
    // before. The rename is on disk once the output's folder is synced (see
    // SyncFolder).
    bool Commit(std::string& error);

    // The folder the output is renamed in; empty for a device or a FIFO.
    std::string Folder() const;

    // Whether the output is written into directly (a device or a FIFO).
    bool direct() const { return direct_; }

    // The temporary file beside a file output, which the conversion may
    // write the announcement into itself, so that it takes no room in the
    // working folder and is not copied; empty for a device or a FIFO.
    std::string InPlace() const { return direct_ ? std::string() : temporary_; }
    // Takes the announcement written into InPlace() as Write takes one it
    // copies; Commit then puts it in the output's place.
    bool TakeInPlace(std::string& error);

private:
    bool Fail(std::string& error, int systemError);

    // As named by the user, for messages.
    std::string output_;
    // The file written: the output, or the file its links lead to.
    std::string target_;
    std::string temporary_;
    // The temporary file between Write and Commit.
    int written_ = -1;
    bool direct_ = false;
    mode_t mode_ = 0;
    // The owner of a file being replaced, kept where the process may.
    bool replacing_ = false;
    uid_t owner_ = 0;
    gid_t group_ = 0;
};

// Puts the renames in `folder` on disk; the system's reason on failure, 0 on
// success.
int SyncFolder(const std::string& folder);

// The name for the temporary file that becomes `output`: hidden, next to it,
// with room for mkstemp's six characters, and no longer than a name in
// `folder` may be.
std::string TemporaryNamePattern(const std::string& folder, const std::string& name);

} // namespace sonaris::convert
