#pragma once

// How a recording comes into a job before the chain sees it: a FIFO or a
// device is read once, into the working folder; a WAVE file whose data size
// is not what the file holds (written to a pipe, left by a recorder that
// died) is copied with its data taken as ending at the end of the file; and
// what the recording was at the start is noted, so that a recording
// rewritten during the conversion is noticed at its end.

#include "wave/WaveLayout.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

namespace sonaris::convert {

// Which file a path leads to, how long it is and when it was last written.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
};

// The stamp of a regular file (through its links); nothing for anything else.
std::optional<FileStamp> StampOf(const std::string& path);
bool SameStamp(const FileStamp& a, const FileStamp& b);

// Whether reading `path` uses it up: a FIFO or a device. Such a recording is
// read exactly once.
bool ReadOnce(const std::string& path);

// How the reason starts when a copy cannot be written.
inline constexpr const char* CannotCopyWords = "cannot copy the recording into the working folder: ";

struct TakenRecording {
    // The file that goes on: the recording, or a copy of it.
    std::string path;
    // One line for the user about what was done, or empty.
    std::string notice;
    // Why the recording cannot be taken; empty when it can.
    std::string error;
    bool ok() const { return error.empty(); }
    // Whether it failed in the working folder (its copy could not be
    // written), rather than for what the recording is.
    bool failedInWork() const { return error.rfind(CannotCopyWords, 0) == 0; }
};

// The longest recording read from a FIFO or a device: a WAVE file can be no
// longer.
inline constexpr uint64_t LongestReadOnce = uint64_t{0xFFFFFFFF} + 8;

// Reads a recording that can be read only once into `copy`, whole.
TakenRecording CopyReadOnce(const std::string& recording, const std::string& copy, uint64_t longest = LongestReadOnce);

// What of a WAVE file whose data size is 0, 0xFFFFFFFF or more than the file
// holds is used: the data that the file holds, in whole frames, with the
// notice "header says N bytes, file holds M; using M".
struct DataToEnd {
    // The bytes of the body used; none for any other recording, which is
    // taken as it is.
    std::optional<uint32_t> used;
    std::string notice;
    // Why it cannot be used (it holds no frame); empty when it can.
    std::string error;
    bool ok() const { return error.empty(); }
};
DataToEnd DataToEndOf(const std::string& recording);
DataToEnd DataToEndOf(const WaveLayout& layout);

// Such a WAVE file copied into `copy` with the data that is used and sizes
// that say so, for a reader that takes the sizes as they are; any other
// recording is taken as it is.
TakenRecording WholeDataOf(const std::string& recording, const std::string& copy);

} // namespace sonaris::convert
