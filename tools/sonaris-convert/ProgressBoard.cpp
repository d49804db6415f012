/*
 * Keeps the state of the running jobs of a run and turns it into lines of text on request. A job
 * enters the map through Start, changes through Update and leaves through Finish, which leaves
 * only a count of it behind. Render joins both, the finished count and the shares still in the
 * map, and changes nothing. Nothing here locks, so calls from several threads have to be kept
 * apart by the caller.
 */
#include "ProgressBoard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sonaris::convert {

namespace {

constexpr size_t kBarWidth = 24;

std::string Percent(double share)
{
    char text[8];
    // Rounding down keeps 100% for a share of 1: 0.999 shows as " 99%".
    std::snprintf(text, sizeof text, "%3d%%", static_cast<int>(std::floor(std::clamp(share, 0.0, 1.0) * 100)));
    return text;
}

// Shortens `text` to `width` characters, with "..." where it was cut.
std::string Fit(const std::string& text, size_t width)
{
    if (text.size() <= width)
        return text;
    if (width <= 3)
        return text.substr(0, width);
    return text.substr(0, width - 3) + "...";
}

} // namespace

std::string Bar(double share, size_t width)
{
    const auto filled = static_cast<size_t>(std::floor(std::clamp(share, 0.0, 1.0) * static_cast<double>(width)));
    std::string bar = "[";
    bar.append(filled, '#').append(width - filled, '-').append("]");
    return bar;
}

void ProgressBoard::Start(size_t job, std::string name) { running_[job] = Running{std::move(name), 0, "starting"}; }

bool ProgressBoard::Update(size_t job, double share, std::string doing)
{
    auto it = running_.find(job);
    if (it == running_.end())
        return false;
    // The share never goes back, and it is stored even when the result is false. A job not
    // started, or already finished, is ignored.
    it->second.share = std::max(it->second.share, share);
    if (it->second.doing == doing)
        return false;
    it->second.doing = std::move(doing);
    return true;
}

void ProgressBoard::Finish(size_t job, bool ok)
{
    running_.erase(job);
    ++finished_;
    if (!ok)
        ++failed_;
}

std::vector<std::string> ProgressBoard::Render(size_t width) const
{
    std::vector<std::string> lines;
    if (jobCount_ > 1) {
        double done = static_cast<double>(finished_);
        for (const auto& [job, running] : running_)
            done += running.share;
        // With 4 jobs, one finished and one half done, the share is 1.5 / 4 = 0.375: 9 of 24 marks
        // and " 37%".
        const double share = jobCount_ ? done / static_cast<double>(jobCount_) : 1.0;
        std::string line = Bar(share, kBarWidth) + " " + Percent(share) + "  " + std::to_string(finished_) + " of " +
                           std::to_string(jobCount_) + " done";
        if (failed_ > 0)
            line += ", " + std::to_string(failed_) + " failed";
        lines.push_back(Fit(line, width));
    }
    // Each job: "name [bar] nn% doing", the name cut to leave the rest room.
    for (const auto& [job, running] : running_) {
        std::string rest = " ";
        rest.append(Bar(running.share, kBarWidth)).append(" ").append(Percent(running.share)).append("  ");
        rest.append(running.doing);
        // With a width of 80 and 47 characters in `rest`, the name gets 28; with 60 it gets 13. In
        // a line too narrow for 8, the last Fit cuts the end instead.
        const size_t nameWidth = width > rest.size() + 8 ? std::min<size_t>(28, width - rest.size()) : 8;
        std::string name = Fit(running.name, nameWidth);
        name.resize(std::max(name.size(), std::min<size_t>(nameWidth, 20)), ' ');
        lines.push_back(Fit(name + rest, width));
    }
    return lines;
}

} // namespace sonaris::convert
