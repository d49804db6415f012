#pragma once

// The window's list of recordings to convert at once: every recording is
// checked the moment it is added, as a single source is, and named into the
// output folder as the converter names the recordings of a folder. One
// target and one level hold for the whole list; each recording is taken
// whole, up to the target's longest announcement.

#include "ConversionState.h"
#include "OutputNaming.h"
#include "RecordingDecoder.h"
#include "SourceRefusal.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonaris {

struct BatchRecording {
    // As added.
    std::string path;
    bool accepted = false;
    // Why it is refused: the check's message, or why a folder gave nothing
    // (for the log and the report's table), and the same as the window words
    // it, the reason of the sources page's refusal box.
    std::string reason;
    TextId reasonText{};
    // Length of the recording in milliseconds, when it was accepted.
    uint64_t durationMs = 0;
    // Longer than the target takes: only its first part is converted.
    bool cutToLimit = false;
    // Where its output goes once a folder is set; empty before.
    std::string output;
};

class BatchList {
public:
    // `scratchFile` is where a recording in another format is decoded for
    // its check; it is removed after each check.
    BatchList(TargetType target, RecordingDecoder* decoder, std::string scratchFile);

    // Adds the recordings in order; a folder adds its recordings, sorted by
    // name. A recording already in the list is not added again. Returns the
    // number of rows added.
    size_t Add(const std::vector<std::string>& paths);
    void Remove(size_t index);
    void Clear();

    void SetOutputFolder(const std::string& folder);
    const std::string& outputFolder() const { return outputFolder_; }
    // Makes the output folder where it is missing, as the converter does;
    // the converter's message when that fails, else empty.
    std::string CreateOutputFolder() const;

    const std::vector<BatchRecording>& rows() const { return rows_; }
    size_t AcceptedCount() const;
    // The first clash of the outputs of the accepted recordings, if any: the
    // row and the converter's message.
    const std::optional<OutputClash>& clash() const { return clash_; }
    // At least one accepted recording, an output folder, and no clash.
    bool CanConvert() const;

    TargetType target() const { return target_; }
    // The longest part of a recording the target takes, in seconds.
    uint32_t LimitSeconds() const { return MaxSelectionLength(target_) / BytesPerSecond; }

private:
    BatchRecording Check(const std::string& path);
    void NameOutputs();

    TargetType target_;
    RecordingDecoder* decoder_;
    std::string scratchFile_;
    std::string outputFolder_;
    std::vector<BatchRecording> rows_;
    std::optional<OutputClash> clash_;
};

} // namespace sonaris
