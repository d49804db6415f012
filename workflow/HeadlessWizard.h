#pragma once

#include "WizardPages.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sonaris {

// The whole wizard without a window: the real step machine, pages and jobs,
// driven by calls that stand for the user's clicks. Timers do not wait:
// RunTimers() fires whatever timer is pending, so a conversion runs back to
// back. What a window would show is kept for the caller to inspect.
class HeadlessWizard : public WizardView, public PageViews, public PreparationView {
public:
    // With the real jobs.
    explicit HeadlessWizard(ConversionState& state);
    // With jobs of the caller's instead of the real ones.
    HeadlessWizard(ConversionState& state, StepJobs& jobs);
    ~HeadlessWizard() override;

    // What the main window does when its start picture ends: the buttons,
    // the step header and the page of the first step.
    void Start();

    void Next() { sequence_.StepForward(); }
    void Back() { sequence_.StepBack(); }
    // Fires pending timers until none is left (the preparation of the
    // trimming step, the settling timer of the levels step).
    void RunTimers();

    Step1Page* step1() { return pages_.step1(); }
    Step2Page* step2() { return pages_.step2(); }
    Step3Page* step3() { return pages_.step3(); }
    Step4Page* step4() { return pages_.step4(); }
    Step5Page* step5() { return pages_.step5(); }

    // Sources step: picks a file for a source as the file dialog would, or
    // cancels it with no path.
    bool ChooseSourceFile(int source, const std::optional<std::string>& path);
    // Trimming step: sets both sliders, in seconds, as a user dragging begin
    // then end.
    void SetSelection(uint32_t beginSeconds, uint32_t endSeconds);
    // Output step: chooses the output file.
    void ChooseOutputFile(const std::optional<std::string>& path);

    Wizard& wizard() { return wizard_; }
    // The pages, to open or close one directly.
    WizardPages& pages() { return pages_; }
    uint32_t navigationCode() const { return wizard_.navigationCode(); }

    // What the window side would show.
    NavigationButtons buttons;
    TextId status = Status::Empty;
    int stepTitle = 0;
    bool waitCursor = false;
    bool playerPanelOpen = false;
    std::vector<int> warningBoxes;
    // The reason of each refusal box, with its number.
    std::vector<std::pair<int, uint64_t>> refusalReasons;
    std::vector<std::pair<int, int>> limitBoxes;
    bool phaseListsShown = false;
    std::vector<int> phaseEntries;
    uint32_t sliderRange = 0;
    uint32_t tickSpacing = 0;
    uint32_t beginPosition = 0;
    uint32_t endPosition = 0;
    uint32_t selectedSeconds = 0;
    // Timers that fail to start, by number.
    std::vector<int> brokenTimers;
    int closeButtonText = 0;
    // The panel the pages see while one is open; none when not set.
    PlayerPanel* panel = nullptr;

    // WizardView
    void ShowButtons(const NavigationButtons& shown) override { buttons = shown; }
    void ShowStatus(TextId text) override { status = text; }
    void ShowStepTitle(TextId text) override { stepTitle = TextNumber(text); }
    void SetWaitCursor(bool wait) override { waitCursor = wait; }
    void ShowWarningBox(TextId text) override { warningBoxes.push_back(TextNumber(text)); }
    void ShowRefusalBox(TextId text, TextId reason, uint64_t number) override
    {
        warningBoxes.push_back(TextNumber(text));
        refusalReasons.emplace_back(TextNumber(reason), number);
    }
    void ShowLimitBox(TextId text, int maximum) override { limitBoxes.emplace_back(TextNumber(text), maximum); }
    void ShowCloseButton(TextId text) override { closeButtonText = TextNumber(text); }
    void OpenPlayerPanel() override { playerPanelOpen = true; }
    void ClosePlayerPanel() override { playerPanelOpen = false; }
    PlayerPanel* playerPanel() override { return playerPanelOpen ? panel : nullptr; }

    // PageViews
    void CreatePageView(Step) override { }
    void DestroyPageView(Step) override { }
    void ActivatePageView(Step) override { }
    PreparationView& preparationView() override { return *this; }
    std::unique_ptr<Timer> CreateTimer(int id, std::function<void()> tick) override;

    // PreparationView
    void CreatePhaseLists() override;
    void AddPhaseEntry(int index, TextId phaseText, TextId resultText) override;
    void DestroyPhaseLists() override;
    void SetUpTrimmingView(uint32_t seconds, uint32_t spacing, uint32_t begin, uint32_t end,
                           uint32_t selected) override;

    // The periods with which timers were started, in order, as (id, ms).
    std::vector<std::pair<int, int>> timerStarts;

private:
    class PendingTimer;
    struct Pending {
        int id;
        std::function<void()> tick;
        const PendingTimer* timer;
    };
    Wizard wizard_;
    StepJobs defaultJobs_;
    WizardPages pages_{wizard_, *this};
    WizardSequence sequence_;
    std::vector<Pending> pending_;
};

} // namespace sonaris
