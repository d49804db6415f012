/*
 * Shows a running batch on the terminal. The worker threads call the Job methods, which take the
 * mutex, update the progress board and then print lines or draw the board again. The board is
 * rewritten in place on the error stream, and drawnLines_ remembers how many of its lines are on
 * the screen. Print, Erase and Redraw take no lock themselves: their callers hold it, and locking
 * the same mutex twice would hang.
 */
#include "Console.h"

#include "TimeValue.h"
#include "workflow/TargetFacts.h"

#include <cstdlib>
#include <filesystem>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sonaris::convert {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr size_t kDefaultWidth = 80;

// A path that ends in '/' has no file name, so the whole path is shown instead.
std::string FileName(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

} // namespace

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

// Asks the terminal first, then the COLUMNS variable, then falls back to the default. A width of 0
// counts as unknown, so the result is at least 1.
size_t TerminalWidth(std::FILE* stream)
{
    winsize size{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS"); columns && std::atoi(columns) > 0)
        return static_cast<size_t>(std::atoi(columns));
    return kDefaultWidth;
}

// Quiet wins over the board. The jobs are kept by reference, so the vector must outlive the
// console and keep its order, as the methods look jobs up by index.
Console::Console(const std::vector<Job>& jobs, bool quiet, bool board, std::FILE* out, std::FILE* err)
    : jobs_(jobs), quiet_(quiet), board_(board && !quiet), out_(out), err_(err), progress_(jobs.size())
{
}

std::string Console::FailureLine(const Job& job, const JobResult& result)
{
    std::string line = std::string(ProgramName) + ": " + job.channel1.source + ": " + result.error;
    if (!result.workFolder.empty())
        line += std::string(result.intermediatesKept ? " (log and intermediate files kept in " : " (log kept in ") +
                result.workFolder + ")";
    return line;
}

std::string Console::NoticeLine(const Job& job, const std::string& notice)
{
    return std::string(ProgramName) + ": " + job.channel1.source + ": " + notice;
}

std::string Console::SuccessLine(const Job& job, const JobResult& result)
{
    std::string line = "converted " + job.channel1.source;
    if (job.channel2)
        line += " with " + job.channel2->source;
    line += " -> " + job.output + " (" + FactsOf(job.target).label + ", " + FormatTime(result.lengthBytes) + ")";
    if (!result.workFolder.empty())
        line += "; working folder " + result.workFolder;
    return line;
}

void Console::JobStarted(size_t index)
{
    std::lock_guard lock(mutex_);
    progress_.Start(index, FileName(jobs_[index].channel1.source));
    Redraw(true);
}

void Console::JobProgress(size_t index, double share, std::string_view doing)
{
    std::lock_guard lock(mutex_);
    // A new phase always shows; a growing share at most ten times a second.
    Redraw(progress_.Update(index, share, std::string(doing)));
}

void Console::JobFinished(size_t index, const JobResult& result)
{
    std::lock_guard lock(mutex_);
    progress_.Finish(index, result.ok);
    // Notices come before the outcome and are shown for failed jobs too. Quiet drops notices and
    // success lines, but not failures.
    if (!quiet_)
        for (const std::string& notice : result.notices)
            Print(err_, NoticeLine(jobs_[index], notice));
    if (!result.ok)
        Print(err_, FailureLine(jobs_[index], result));
    else if (!quiet_)
        Print(out_, SuccessLine(jobs_[index], result));
    // Print has taken the board off the screen, so it is drawn again now without waiting for the
    // interval.
    Redraw(true);
}

void Console::Summary(const BatchOutcome& outcome)
{
    std::lock_guard lock(mutex_);
    // Comes before the early return, so that the board also goes away when no summary is printed.
    Erase();
    if (quiet_ || outcome.results.size() < 2)
        return;
    std::string line =
        std::to_string(outcome.results.size()) + " recordings: " + std::to_string(outcome.converted) + " converted";
    if (outcome.failed > 0)
        line += ", " + std::to_string(outcome.failed) + " failed";
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

void Console::ClearBoard()
{
    std::lock_guard lock(mutex_);
    Erase();
}

void Console::Print(std::FILE* stream, const std::string& line)
{
    Erase();
    std::fprintf(stream, "%s\n", line.c_str());
    std::fflush(stream);
}

void Console::Erase()
{
    if (!board_ || drawnLines_ == 0)
        return;
    // Back to the start of the board's first line, and clear to the end.
    std::string text = "\r";
    // The cursor rests on the board's last line, so three lines need two steps up. For a single
    // line no move is sent, since terminals commonly take a count of 0 as 1.
    if (drawnLines_ > 1)
        text += "\033[" + std::to_string(drawnLines_ - 1) + "A";
    text += "\033[J";
    std::fputs(text.c_str(), err_);
    std::fflush(err_);
    drawnLines_ = 0;
}

void Console::Redraw(bool force)
{
    if (!board_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // A skipped drawing loses nothing: progress_ already holds the new share, and the next drawing
    // shows it.
    if (!force && now - lastDraw_ < kRedrawInterval)
        return;
    lastDraw_ = now;
    // One column is left free, because a line that wrapped would take two rows on the screen while
    // drawnLines_ counts one.
    const std::vector<std::string> lines = progress_.Render(TerminalWidth(err_) - 1);
    std::string text;
    // Moving up, clearing and the new lines go out as one text, which flickers less than calling
    // Erase first.
    if (drawnLines_ > 0) {
        text = "\r";
        if (drawnLines_ > 1)
            text += "\033[" + std::to_string(drawnLines_ - 1) + "A";
    }
    text += "\033[J";
    // Line breaks stand only between lines, never after the last. The steps up, here and in Erase,
    // rely on this.
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "\n" : "") + lines[i];
    std::fputs(text.c_str(), err_);
    std::fflush(err_);
    drawnLines_ = lines.size();
}

} // namespace sonaris::convert
