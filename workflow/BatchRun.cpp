/*
 * Converts a list of recordings on a worker thread and turns the outcome into a report. Work
 * writes results_ and progress_ under mutex_, and progress() and results() hand out copies taken
 * under the same lock, so a window can poll them during the run. items_ stays as constructed and
 * is read without the lock. BuildReport joins the list's rows with the results, and ReportCsv
 * makes the text that SaveText can store.
 */
#include "BatchRun.h"

#include "platform/Files.h"

#include <cmath>
#include <cstdio>

namespace sonaris {

BatchRun::BatchRun(std::vector<BatchItem> items, RecordingConverter& converter)
    : items_(std::move(items)), converter_(converter), results_(items_.size())
{
}

// Cancel comes first, or Wait would last for the whole list. The join is needed because destroying
// a joinable std::thread ends the program. The converter is held by reference and must outlive the
// run.
BatchRun::~BatchRun()
{
    Cancel();
    Wait();
}

// BuildReport applies the same condition to pair rows with items, so the two must change together.
std::vector<BatchItem> BatchRun::ItemsOf(const BatchList& list)
{
    std::vector<BatchItem> items;
    for (const BatchRecording& row : list.rows())
        if (row.accepted && !row.output.empty())
            items.push_back({row.path, row.output});
    return items;
}

void BatchRun::Start()
{
    // A further Start before Wait does nothing; assigning to a thread that is still joinable would
    // end the program.
    if (!thread_.joinable())
        thread_ = std::thread([this] { Work(); });
}

// Just sets an atomic flag and returns; Work reads it between recordings, so a Wait after it can
// still last one conversion.
void BatchRun::Cancel() { cancel_ = true; }

void BatchRun::Wait()
{
    if (thread_.joinable())
        thread_.join();
}

BatchRun::Progress BatchRun::progress() const
{
    const std::lock_guard lock(mutex_);
    return progress_;
}

std::vector<BatchItemResult> BatchRun::results() const
{
    const std::lock_guard lock(mutex_);
    return results_;
}

void BatchRun::Work()
{
    const double count = items_.empty() ? 1.0 : static_cast<double>(items_.size());
    for (size_t index = 0; index < items_.size(); ++index) {
        {
            const std::lock_guard lock(mutex_);
            // A Cancel during the last recording finds no further turn of the loop, so `cancelled`
            // stays false and the run counts as complete.
            if (cancel_) {
                for (size_t rest = index; rest < items_.size(); ++rest)
                    results_[rest].state = BatchItemResult::State::NotRun;
                progress_.cancelled = true;
                break;
            }
            results_[index].state = BatchItemResult::State::Running;
            progress_.current = index;
            progress_.currentShare = 0;
        }
        // The lock above has been released by its block: the callback takes mutex_ itself and
        // would deadlock if it were still held, and readers would be blocked for the whole
        // conversion.
        BatchItemResult result = converter_.Convert(items_[index], [&](double share) {
            const std::lock_guard lock(mutex_);
            progress_.currentShare = share;
            // Half of the second of four recordings gives (1 + 0.5) / 4 = 0.375.
            progress_.overall = (static_cast<double>(index) + share) / count;
        });
        const std::lock_guard lock(mutex_);
        // The run knows two outcomes of a conversion, so a result left at Waiting, for example, is
        // recorded as Failed.
        if (result.state != BatchItemResult::State::Written)
            result.state = BatchItemResult::State::Failed;
        results_[index] = std::move(result);
        progress_.done = index + 1;
        progress_.currentShare = 1;
        progress_.overall = static_cast<double>(index + 1) / count;
    }
    const std::lock_guard lock(mutex_);
    // Reached after a cancel as well: `finished` says that the worker is done, not that everything
    // was converted.
    progress_.finished = true;
}

std::vector<ReportRow> BuildReport(const BatchList& list, const BatchRun& run)
{
    const std::vector<BatchItemResult> results = run.results();
    std::vector<ReportRow> rows;
    size_t item = 0;
    for (const BatchRecording& recording : list.rows()) {
        ReportRow row;
        row.recording = recording.path;
        if (!recording.accepted || recording.output.empty()) {
            row.result = ReportRow::Result::Refused;
            row.reason = recording.reason;
            row.reasonText = recording.reasonText;
            rows.push_back(std::move(row));
            continue;
        }
        row.output = recording.output;
        // `item` moves on only when a row takes its result. With A refused and B and C accepted, A
        // leaves it at 0, B takes result 0 and C result 1. A row that does not match the item in
        // turn stays NotConverted.
        if (item < results.size() && run.items()[item].recording == recording.path) {
            const BatchItemResult& result = results[item++];
            if (result.state == BatchItemResult::State::Written) {
                row.result = ReportRow::Result::Written;
                row.durationMs = uint64_t{result.lengthBytes} / BytesPerMillisecond;
                row.speechDbov = result.speechDbov;
                for (const std::string& notice : result.notices)
                    row.reason += (row.reason.empty() ? "" : "; ") + notice;
            } else if (result.state == BatchItemResult::State::Failed) {
                row.result = ReportRow::Result::Failed;
                row.reason = result.error;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Returns a reference into `labels`, which must outlive its use.
const std::string& ResultWord(ReportRow::Result result, const ReportLabels& labels)
{
    switch (result) {
    case ReportRow::Result::Written: return labels.written;
    case ReportRow::Result::Refused: return labels.refused;
    case ReportRow::Result::Failed: return labels.failed;
    case ReportRow::Result::NotConverted: break;
    }
    return labels.notConverted;
}

namespace {

// A quote inside a quoted field is doubled: a "b" becomes "a ""b""".
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The remainder is padded to three digits, so 2005 ms gives 2.005 and not 2.5.
std::string Seconds(uint64_t milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(milliseconds / 1000),
                  static_cast<unsigned long long>(milliseconds % 1000));
    return text;
}

} // namespace

std::string SpeechLevelTenths(double dbov)
{
    // Rounded in whole tenths, so that the text is the same whatever the
    // locale's decimal sign; a level that rounds to zero has no sign.
    const long long tenths = std::llround(dbov * 10.0);
    // The sign is written separately, because -5 tenths divided by 10 is 0 and would lose it:
    // -0.5. For -26.34 the tenths are -263, which gives -26.3.
    const unsigned long long magnitude = static_cast<unsigned long long>(tenths < 0 ? -tenths : tenths);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%llu", tenths < 0 ? "-" : "", magnitude / 10, magnitude % 10);
    return text;
}

std::string ReportCsv(const std::vector<ReportRow>& rows, const ReportLabels& labels)
{
    std::string csv;
    auto line = [&csv](std::initializer_list<std::string> fields) {
        bool first = true;
        for (const std::string& field : fields) {
            if (!first)
                csv += ',';
            csv += CsvField(field);
            first = false;
        }
        csv += "\r\n";
    };
    line({labels.recording, labels.output, labels.result, labels.duration, labels.speech, labels.reason});
    for (const ReportRow& row : rows) {
        // Other rows leave duration and level empty, so that a failed one does not show 0.000.
        const bool written = row.result == ReportRow::Result::Written;
        line({row.recording, row.output, ResultWord(row.result, labels),
              written ? Seconds(row.durationMs) : std::string(),
              written && row.speechDbov ? SpeechLevelTenths(*row.speechDbov) : std::string(), row.reason});
    }
    return csv;
}

bool SaveText(const std::string& path, const std::string& text)
{
    // Binary mode keeps the CR LF of the table as it is; text mode on Windows would add a second
    // CR.
    std::FILE* file = OpenFile(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even after a short write, and the result of fclose counts because
    // buffered data may only reach the disk there.
    return std::fclose(file) == 0 && written;
}

} // namespace sonaris
