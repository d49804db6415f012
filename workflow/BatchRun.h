#pragma once

// The conversion of the window's list: one recording after the other on a
// thread of its own, so that the window stays responsive. Cancel stops
// before the next recording; what was written stays, and the recording in
// hand is finished, so only whole outputs are ever left behind. The report
// of the run can be saved as a table for spreadsheets (CSV).

#include "BatchList.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sonaris {

struct BatchItem {
    std::string recording;
    std::string output;
};

struct BatchItemResult {
    enum class State { Waiting, Running, Written, Failed, NotRun };
    State state = State::Waiting;
    // Why it failed, one line.
    std::string error;
    // Length of the announcement, bytes of 8 kHz 16-bit mono data.
    uint32_t lengthBytes = 0;
    // What was done with the recording on the way (cut to the target's
    // longest length, a streamed file taken to its end), one line each.
    std::vector<std::string> notices;
    // The active speech level of the announcement written (dBov); none where
    // no speech was found in it.
    std::optional<double> speechDbov;
};

// Converts one recording of the list into its output, as the command-line
// converter does; called on the run's thread. `progress` takes the share of
// the recording done so far, 0 … 1.
class RecordingConverter {
public:
    virtual ~RecordingConverter() = default;
    virtual BatchItemResult Convert(const BatchItem& item, const std::function<void(double)>& progress) = 0;
};

class BatchRun {
public:
    BatchRun(std::vector<BatchItem> items, RecordingConverter& converter);
    // Cancels and waits for the recording in hand.
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    void Start();
    // No further recording is started; the one in hand is finished.
    void Cancel();
    // Waits until the run has ended.
    void Wait();

    struct Progress {
        size_t done = 0;         // recordings finished, written or not
        size_t current = 0;      // the recording in hand (index)
        double currentShare = 0; // of that recording
        double overall = 0;      // of the whole list, 0 … 1
        bool finished = false;
        bool cancelled = false;
    };
    Progress progress() const;
    std::vector<BatchItemResult> results() const;
    const std::vector<BatchItem>& items() const { return items_; }

    // The items of the accepted, named recordings of a list, in its order.
    static std::vector<BatchItem> ItemsOf(const BatchList& list);

private:
    void Work();

    std::vector<BatchItem> items_;
    RecordingConverter& converter_;
    mutable std::mutex mutex_;
    std::vector<BatchItemResult> results_;
    Progress progress_;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

// One line of the report: a recording of the list and what became of it.
struct ReportRow {
    enum class Result { Written, Refused, Failed, NotConverted };
    std::string recording;
    std::string output;
    Result result = Result::NotConverted;
    // Length of the announcement written, in milliseconds.
    uint64_t durationMs = 0;
    // The active speech level of the announcement written (dBov); none
    // where no speech was found.
    std::optional<double> speechDbov;
    // Why it was not written; for a written one, the notices of its run.
    std::string reason;
    // For a refused one, the reason as the window words it (BatchRecording).
    TextId reasonText{};
};

// Every row of the list in its order: the refused ones with their reason,
// the others with the outcome of the run (not converted when the run was
// cancelled before them).
std::vector<ReportRow> BuildReport(const BatchList& list, const BatchRun& run);

// The column headings and result words of the table in the user's language.
struct ReportLabels {
    std::string recording, output, result, duration, reason;
    std::string written, refused, failed, notConverted;
    std::string speech;
};

// The report as CSV: a heading line, then one line per row, fields in
// double quotes where they need them (a comma, a quote, a line break), the
// duration in seconds with a decimal point, the speech level in dBov to a
// tenth with a decimal point (empty where no speech was found) before the
// reason; lines end in CR LF.
std::string ReportCsv(const std::vector<ReportRow>& rows, const ReportLabels& labels);

// A speech level in dBov to a tenth, with a decimal point: "-26.3".
std::string SpeechLevelTenths(double dbov);

// The word of a result, as the table shows it.
const std::string& ResultWord(ReportRow::Result result, const ReportLabels& labels);

// Writes `text` to `path` as a whole; false when it could not be written.
bool SaveText(const std::string& path, const std::string& text);

} // namespace sonaris
