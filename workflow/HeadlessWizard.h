#pragma once

#include "Step1Page.h"
#include "Step2Page.h"
#include "Step3Page.h"
#include "Step4Page.h"
#include "Step5Page.h"
#include "WizardSequence.h"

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
class HeadlessWizard : public MainWindow, public PageHost, public Timers, public PreparationView {
public:
    explicit HeadlessWizard(ConversionState& state);
    ~HeadlessWizard() override;

    // What the main window does when its start picture ends: the buttons,
    // the step header and the page of step 1.
    void Start();

    void Next() { sequence_.StepForward(); }
    void Back() { sequence_.StepBack(); }
    // Fires pending timers until none is left (the preparation of step 3,
    // the settling timer of step 4).
    void RunTimers();

    Step1Page* step1() { return step1_.get(); }
    Step2Page* step2() { return step2_.get(); }
    Step3Page* step3() { return step3_.get(); }
    Step4Page* step4() { return step4_.get(); }
    Step5Page* step5() { return step5_.get(); }

    // Step 2: picks a file for a source as the file dialog would, or cancels
    // it with no path.
    bool ChooseSourceFile(int source, const std::optional<std::string>& path);
    // Step 3: sets both sliders, in seconds, as a user dragging begin then end.
    void SetSelection(uint32_t beginSeconds, uint32_t endSeconds);
    // Step 5: chooses the output file.
    void ChooseOutputFile(const std::optional<std::string>& path);

    Wizard& wizard() { return wizard_; }
    uint32_t navigationCode() const { return wizard_.navigationCode(); }

    // What the window side would show.
    NavigationButtons buttons;
    int status = 0;
    int stepTitle = 0;
    bool waitCursor = false;
    bool playerPanelOpen = false;
    std::vector<int> warningBoxes;
    std::vector<std::pair<int, int>> limitBoxes;
    bool phaseListsShown = false;
    std::vector<int> phaseEntries;
    uint32_t sliderRange = 0;
    uint32_t tickSpacing = 0;
    uint32_t beginPosition = 0;
    uint32_t endPosition = 0;
    uint32_t selectedSeconds = 0;
    // Timers that failed to start, by number: StartTimer then returns 0.
    std::vector<int> brokenTimers;
    int closeButtonText = 0;

    // MainWindow
    void ShowButtons(const NavigationButtons& shown) override { buttons = shown; }
    void ShowStatus(int number) override { status = number; }
    void ShowStepTitle(int number) override { stepTitle = number; }
    void SetWaitCursor(bool wait) override { waitCursor = wait; }
    void ShowWarningBox(int number) override { warningBoxes.push_back(number); }
    void ShowLimitBox(int number, int maximum) override { limitBoxes.emplace_back(number, maximum); }
    void ShowCloseButton(int number) override { closeButtonText = number; }
    void OpenPlayerPanel() override { playerPanelOpen = true; }
    void ClosePlayerPanel() override { playerPanelOpen = false; }

    // PageHost
    void OpenPage(int step) override;
    void ClosePage(int step) override;
    void ActivatePage(int) override {}
    void CutSelection(bool first) override;
    bool SetLevelChannel1(const std::string& dest) override;
    bool SetLevelChannel2(const std::string& dest) override;
    bool MixChannels(const std::string& dest) override;
    void GenerateOutput() override;

    // Timers
    int StartTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;

    // PreparationView
    void CreatePhaseLists() override;
    void AddPhaseEntry(int index, int phaseText, int resultText) override;
    void DestroyPhaseLists() override;
    void SetUpTrimmingView(uint32_t seconds, uint32_t spacing, uint32_t begin, uint32_t end,
                           uint32_t selected) override;

    // The periods with which timers were started, in order, as (id, ms).
    std::vector<std::pair<int, int>> timerStarts;

private:
    Wizard wizard_;
    WizardSequence sequence_;
    std::unique_ptr<Step1Page> step1_;
    std::unique_ptr<Step2Page> step2_;
    std::unique_ptr<Step3Page> step3_;
    std::unique_ptr<Step4Page> step4_;
    std::unique_ptr<Step5Page> step5_;
    std::vector<int> pendingTimers_;
};

} // namespace sonaris
