/*
 * Keeps the rows of a conversion list and decides whether they can be converted. Add sorts its
 * paths into recordings and folders, and Check tests each new recording and fills its row. Changes
 * to the rows or to the output folder end in NameOutputs, which names the outputs afresh and looks
 * for a clash; CanConvert relies on that state, so a new method that changes either must call it
 * too.
 */
#include "BatchList.h"

#include "SourceRefusal.h"

#include "SourceCheck.h"
#include "platform/Files.h"

#include <algorithm>
#include <system_error>

namespace sonaris {

namespace fs = std::filesystem;

namespace {

// The reason of a folder that holds no recording, as the window words it.
constexpr TextId NoRecordingsInFolderText{10429};

// Works on the text alone: "a/./b.wav" and "a/x/../b.wav" become equal, but a symbolic link and
// its target stay different.
std::string Normal(const std::string& path) { return Utf8FromPath(PathFromUtf8(path).lexically_normal()); }

} // namespace

BatchList::BatchList(TargetType target, RecordingDecoder* decoder, std::string scratchFile)
    : target_(target), decoder_(decoder), scratchFile_(std::move(scratchFile))
{
}

BatchRecording BatchList::Check(const std::string& path)
{
    BatchRecording row;
    row.path = path;
    // A FIFO or a device is never opened: opening one waits for good.
    if (std::string notAFile = NotARecordingFile(path); !notAFile.empty()) {
        row.reason = std::move(notAFile);
        row.reasonText = RefusalText(SourceRefusal::NotAFile);
        return row;
    }
    std::string checked = path;
    bool decoded = false;
    // The decoder may be null. When decoding fails, the file itself is tested, so the row's reason
    // is that of the recording as it stands.
    if (decoder_ && !decoder_->TakesAsIs(path) && decoder_->Decode(path, scratchFile_).ok) {
        checked = scratchFile_;
        decoded = true;
    }
    WaveFile wave;
    const SourceVerdict verdict = TestSource(wave, checked);
    wave.Close();
    if (decoded)
        RemoveFile(scratchFile_);
    row.accepted = verdict.accepted;
    row.reason = verdict.reason;
    row.reasonText = RefusalText(verdict.refusal);
    if (verdict.accepted) {
        const WaveFormat& f = verdict.format;
        // Computed in 64 bits, since the byte count times 1000 can exceed 32 bits. At 8000 Hz, 16
        // bits, mono this is 16000 bytes per second, so 40000 bytes last 2500 ms. A rate of 0
        // gives 0 ms instead of a division by zero.
        const uint64_t bytesPerSecond = uint64_t{f.samplesPerSec} * f.channels * f.bitsPerSample / 8;
        row.durationMs = bytesPerSecond == 0 ? 0 : uint64_t{verdict.dataSize} * 1000 / bytesPerSecond;
        row.cutToLimit = row.durationMs > uint64_t{LimitSeconds()} * 1000;
    }
    return row;
}

size_t BatchList::Add(const std::vector<std::string>& paths)
{
    std::vector<std::string> recordings;
    std::vector<BatchRecording> refusedFolders;
    for (const std::string& path : paths) {
        std::error_code failed;
        // With the error code nothing is thrown; a path that cannot be examined counts as a
        // recording and is left to Check.
        if (!fs::is_directory(PathFromUtf8(path), failed)) {
            recordings.push_back(path);
            continue;
        }
        std::string error;
        const std::vector<fs::path> found = RecordingsIn(PathFromUtf8(path), error);
        if (!error.empty() || found.empty()) {
            BatchRecording row;
            row.path = path;
            row.reason = error.empty() ? path + ": no recordings in this folder" : error;
            row.reasonText = error.empty() ? NoRecordingsInFolderText : RefusalText(SourceRefusal::CannotOpen);
            refusedFolders.push_back(std::move(row));
        }
        // Files returned along with an error are still added, besides the folder's refused row.
        for (const fs::path& file : found)
            recordings.push_back(Utf8FromPath(file));
    }
    size_t added = 0;
    // Looks at rows_ as it grows, so a path given twice in one call is also added once.
    auto known = [&](const std::string& path) {
        return std::any_of(rows_.begin(), rows_.end(),
                           [&](const BatchRecording& row) { return Normal(row.path) == Normal(path); });
    };
    for (const std::string& path : recordings) {
        if (known(path))
            continue;
        rows_.push_back(Check(path));
        ++added;
    }
    for (BatchRecording& row : refusedFolders) {
        if (known(row.path))
            continue;
        rows_.push_back(std::move(row));
        ++added;
    }
    NameOutputs();
    return added;
}

void BatchList::Remove(size_t index)
{
    if (index >= rows_.size())
        return;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    // The rows behind the removed one move up, so the row numbers in clash_ must be found again.
    NameOutputs();
}

void BatchList::Clear()
{
    rows_.clear();
    NameOutputs();
}

void BatchList::SetOutputFolder(const std::string& folder)
{
    outputFolder_ = folder;
    NameOutputs();
}

std::string BatchList::CreateOutputFolder() const
{
    std::error_code error;
    std::filesystem::create_directories(PathFromUtf8(outputFolder_), error);
    return error ? outputFolder_ + ": cannot create the output folder: " + error.message() : std::string();
}

size_t BatchList::AcceptedCount() const
{
    return static_cast<size_t>(std::count_if(rows_.begin(), rows_.end(), [](const auto& row) { return row.accepted; }));
}

bool BatchList::CanConvert() const { return !outputFolder_.empty() && AcceptedCount() > 0 && !clash_; }

void BatchList::NameOutputs()
{
    clash_.reset();
    std::vector<NamedOutput> outputs;
    std::vector<size_t> rowOf;
    for (size_t index = 0; index < rows_.size(); ++index) {
        BatchRecording& row = rows_[index];
        row.output = row.accepted && !outputFolder_.empty() ? OutputPathIn(outputFolder_, row.path, target_) : "";
        if (row.output.empty())
            continue;
        outputs.push_back({row.path, row.output, {}});
        rowOf.push_back(index);
    }
    if (std::optional<OutputClash> clash = FindOutputClash(outputs)) {
        // The clash counts within `outputs`, which leaves out rows without an output. With row 1
        // of three refused, rowOf is {0, 2}, and a clash at 1 means row 2.
        clash->index = rowOf[clash->index];
        clash->other = rowOf[clash->other];
        clash_ = std::move(clash);
    }
}

} // namespace sonaris
