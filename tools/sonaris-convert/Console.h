#pragma once

// What the user sees while jobs run: a progress board on a terminal, one
// line per finished recording, one line per failure, a line for each notice
// about a recording, and a summary.

#include "BatchRunner.h"
#include "ProgressBoard.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sonaris::convert {

inline constexpr const char* ProgramName = "sonaris-convert";

// Whether a stream goes to a terminal, and how wide the terminal is.
bool IsTerminal(std::FILE* stream);
size_t TerminalWidth(std::FILE* stream);

class Console : public BatchObserver {
public:
    // `board`: show the progress board on `err` (only sensible on a
    // terminal). `quiet`: nothing but errors.
    Console(const std::vector<Job>& jobs, bool quiet, bool board, std::FILE* out = stdout, std::FILE* err = stderr);

    void JobStarted(size_t index) override;
    void JobProgress(size_t index, double share, std::string_view doing) override;
    void JobFinished(size_t index, const JobResult& result) override;

    // The closing line of a batch of several recordings.
    void Summary(const BatchOutcome& outcome);
    // Takes the board off the screen, for a message that must stand alone.
    void ClearBoard();

    // The line for a failed job: "sonaris-convert: FILE: reason".
    static std::string FailureLine(const Job& job, const JobResult& result);
    // A line about what was done with a job's recordings or choices:
    // "sonaris-convert: FILE: notice".
    static std::string NoticeLine(const Job& job, const std::string& notice);
    // The line for a finished one: "converted FILE -> OUTPUT (MOH, 85 s)".
    static std::string SuccessLine(const Job& job, const JobResult& result);

private:
    void Redraw(bool force);
    void Erase();
    // Prints a line with the board out of the way.
    void Print(std::FILE* stream, const std::string& line);

    const std::vector<Job>& jobs_;
    bool quiet_;
    bool board_;
    std::FILE* out_;
    std::FILE* err_;
    std::mutex mutex_;
    ProgressBoard progress_;
    size_t drawnLines_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
};

} // namespace sonaris::convert
