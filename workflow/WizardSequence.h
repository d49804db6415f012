#pragma once

#include "Wizard.h"

#include <string>

namespace sonaris {

class Step5Page;

// The pages as the step machine sees them: opened, closed and shown by step.
// The old page always closes before the new one opens.
class PageHost {
public:
    virtual ~PageHost() = default;
    // Creates the page of `step`; it initialises itself and sets its navigation code.
    virtual void OpenPage(Step step) = 0;
    // Destroys the open page of `step`; pages of the trimming and levels steps
    // close the player panel too.
    virtual void ClosePage(Step step) = 0;
    // Makes the page of `step` the active window and shows it.
    virtual void ActivatePage(Step step) = 0;
    // The open page of the output step, or none.
    virtual Step5Page* outputPage() = 0;
};

// The jobs that run on the way forward. The defaults run the real ones;
// tests replace them to record what runs when.
class StepJobs {
public:
    virtual ~StepJobs() = default;
    // Leaving the trimming step: the selection of the pass's source.
    virtual void CutSelection(Wizard& wizard, bool first);
    // Leaving the levels step, and before each preview there.
    virtual bool SetLevelChannel1(Wizard& wizard, const std::string& dest);
    virtual bool SetLevelChannel2(Wizard& wizard, const std::string& dest);
    virtual bool MixChannels(Wizard& wizard, const std::string& dest);
    // Ready on the output step, with its open page (nothing without one).
    virtual void GenerateOutput(Wizard& wizard, Step5Page* page);
};

// The step machine behind Back and Next/Ready: which page follows which,
// which jobs run on the way forward, and the two passes of the trimming step
// with two sources.
class WizardSequence {
public:
    WizardSequence(Wizard& wizard, PageHost& pages, StepJobs& jobs) : wizard_(wizard), pages_(pages), jobs_(jobs) { }

    // The end of the start picture: the buttons, the step header's first
    // title and the page of the first step, then the window's idle status
    // and its buttons applied once more.
    void Begin();
    void StepForward();
    void StepBack();

private:
    // Runs the jobs that leave the levels step; false when one of them failed.
    bool LeaveStep4();
    void Move(Step newStep);

    Wizard& wizard_;
    PageHost& pages_;
    StepJobs& jobs_;
};

} // namespace sonaris
