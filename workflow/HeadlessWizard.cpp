/*
 * Runs the step machine without a window by acting as its main view, page views and preparation
 * view, and keeping what they are told in public members. Clicks and file dialogs become direct
 * calls to the sequence or to the open page. Timers share one queue that RunTimers empties, so
 * nothing timed happens until the caller asks for it.
 */
#include "HeadlessWizard.h"

#include <algorithm>

namespace sonaris {

// A timer that queues its page's tick for RunTimers() instead of waiting.
class HeadlessWizard::PendingTimer : public Timer {
public:
    PendingTimer(HeadlessWizard& owner, int id, std::function<void()> tick)
        : owner_(owner), id_(id), tick_(std::move(tick))
    {
    }
    // A tick left in the queue after its timer is gone could call into a closed page.
    ~PendingTimer() override { Stop(); }

    bool Start(int milliseconds) override
    {
        // Recorded before the check below, so timerStarts also holds the starts that fail.
        owner_.timerStarts.emplace_back(id_, milliseconds);
        if (std::find(owner_.brokenTimers.begin(), owner_.brokenTimers.end(), id_) != owner_.brokenTimers.end())
            return false;
        // A timer already waiting keeps its place and its single tick when it is started again.
        const bool queued = std::any_of(owner_.pending_.begin(), owner_.pending_.end(),
                                        [this](const Pending& p) { return p.timer == this; });
        if (!queued)
            owner_.pending_.push_back({id_, tick_, this});
        return true;
    }

    void Stop() override
    {
        std::erase_if(owner_.pending_, [this](const Pending& p) { return p.timer == this; });
    }

private:
    HeadlessWizard& owner_;
    int id_;
    std::function<void()> tick_;
};

// The default jobs are a member built before the sequence that uses them.
HeadlessWizard::HeadlessWizard(ConversionState& state) : wizard_(state, *this), sequence_(wizard_, pages_, defaultJobs_)
{
}

HeadlessWizard::HeadlessWizard(ConversionState& state, StepJobs& jobs)
    : wizard_(state, *this), sequence_(wizard_, pages_, jobs)
{
}

// pending_ is declared last and so destroyed first; a timer still held by a page would then search
// a dead list.
HeadlessWizard::~HeadlessWizard()
{
    // Closing the window destroys the open pages without running any job.
    pages_.CloseAll();
}

void HeadlessWizard::Start() { sequence_.Begin(); }

std::unique_ptr<Timer> HeadlessWizard::CreateTimer(int id, std::function<void()> tick)
{
    return std::make_unique<PendingTimer>(*this, id, std::move(tick));
}

void HeadlessWizard::RunTimers()
{
    while (!pending_.empty()) {
        // Copied and removed before the tick runs, because the tick may restart or destroy its
        // timer and so change the queue. A restarted timer goes to the back and fires in this same
        // loop.
        const Pending next = pending_.front();
        pending_.erase(pending_.begin());
        next.tick();
    }
}

bool HeadlessWizard::ChooseSourceFile(int source, const std::optional<std::string>& path)
{
    Step2Page* page = step2();
    if (!page)
        return false;
    page->BeginChooseFile(source);
    return page->EndChooseFile(source, path);
}

void HeadlessWizard::SetSelection(uint32_t beginSeconds, uint32_t endSeconds)
{
    Step3Page* page = step3();
    if (!page)
        return;
    auto show = [this](const SliderSelection& s) {
        beginPosition = s.begin;
        endPosition = s.end;
        selectedSeconds = s.length / BytesPerSecond;
    };
    // Begin moves against the old end, then end against the begin the page answered with. With a
    // sliderRange of 60, a request for 90 goes in as 60.
    show(page->MoveBeginSlider(std::min(beginSeconds, sliderRange), endPosition));
    show(page->MoveEndSlider(beginPosition, std::min(endSeconds, sliderRange)));
}

void HeadlessWizard::ChooseOutputFile(const std::optional<std::string>& path)
{
    Step5Page* page = step5();
    if (!page)
        return;
    page->BeginChooseOutputFile();
    page->EndChooseOutputFile(path);
}

void HeadlessWizard::CreatePhaseLists()
{
    phaseListsShown = true;
    phaseEntries.clear();
}

void HeadlessWizard::AddPhaseEntry(int, TextId phaseText, TextId) { phaseEntries.push_back(TextNumber(phaseText)); }

void HeadlessWizard::DestroyPhaseLists() { phaseListsShown = false; }

void HeadlessWizard::SetUpTrimmingView(uint32_t seconds, uint32_t spacing, uint32_t begin, uint32_t end,
                                       uint32_t selected)
{
    sliderRange = seconds;
    tickSpacing = spacing;
    beginPosition = begin;
    endPosition = end;
    selectedSeconds = selected;
}

} // namespace sonaris
