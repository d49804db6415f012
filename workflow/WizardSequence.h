#pragma once

#include "Wizard.h"

#include <string>

namespace sonaris {

// The pages as the step machine sees them: opened and closed by step number
// (1 to 5), and the page operations that run on the way forward.
class PageHost {
public:
    virtual ~PageHost() = default;
    // Creates the page of `step`; it initialises itself and sets its navigation code.
    virtual void OpenPage(int step) = 0;
    // Destroys the open page of `step`; pages of steps 3 and 4 close the player panel too.
    virtual void ClosePage(int step) = 0;
    // Makes the page of `step` the active window and shows it.
    virtual void ActivatePage(int step) = 0;

    // Operations of the open page of step 3.
    virtual void CutSelection(bool first) = 0;
    // Operations of the open page of step 4.
    virtual bool SetLevelChannel1(const std::string& dest) = 0;
    virtual bool SetLevelChannel2(const std::string& dest) = 0;
    virtual bool MixChannels(const std::string& dest) = 0;
    // Operation of the open page of step 5.
    virtual void GenerateOutput() = 0;
};

// The step machine behind Back and Next/Ready: which page follows which,
// which jobs run on the way forward, and the two passes of step 3 with two
// sources.
class WizardSequence {
public:
    WizardSequence(Wizard& wizard, PageHost& pages) : wizard_(wizard), pages_(pages) {}

    void StepForward();
    void StepBack();

private:
    // Runs the jobs that leave step 4; false when one of them failed.
    bool LeaveStep4();
    void Move(uint32_t newStep);

    Wizard& wizard_;
    PageHost& pages_;
};

} // namespace sonaris
