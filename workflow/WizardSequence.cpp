/*
 * Turns Back and Next/Ready into page changes, with the conversion's jobs run on the way forward.
 * Each move reads the current step and pass from the shared state, settles the pass, stores the
 * new step, and only then runs jobs and swaps pages. The cut returns no result, so it can't hold
 * up a move, whereas a failed level or mixing job returns the state to the levels step. Going back
 * runs no jobs.
 */
#include "WizardSequence.h"

#include "Cutting.h"
#include "MixingJob.h"
#include "Step5Page.h"

namespace sonaris {

// The sonaris:: qualifier is needed here and in the wrappers below: the bare name would find the
// member itself and recurse without end.
void StepJobs::CutSelection(Wizard& wizard, bool first) { sonaris::CutSelection(wizard, first); }

bool StepJobs::SetLevelChannel1(Wizard& wizard, const std::string& dest)
{
    return sonaris::SetLevelChannel1(wizard, dest);
}

bool StepJobs::SetLevelChannel2(Wizard& wizard, const std::string& dest)
{
    return sonaris::SetLevelChannel2(wizard, dest);
}

bool StepJobs::MixChannels(Wizard& wizard, const std::string& dest) { return sonaris::MixChannels(wizard, dest); }

void StepJobs::GenerateOutput(Wizard& wizard, Step5Page* page)
{
    if (page)
        page->ShowResult(sonaris::GenerateOutput(wizard, page->outputFile, page->environment));
}

namespace {

// Neither helper checks its range; the guards at the top of StepForward and StepBack keep the
// result within the known steps.
Step Following(Step step) { return static_cast<Step>(StepNumber(step) + 1); }
Step Preceding(Step step) { return static_cast<Step>(StepNumber(step) - 1); }

} // namespace

void WizardSequence::Begin()
{
    // Both buttons stay off until the first page has opened and set its own code. The state's step
    // is not set here, so it must already name the target step.
    wizard_.SetNavigation(Nav::None);
    wizard_.log().Write("StepInfo", "Dialog entered");
    wizard_.ShowStep();
    pages_.OpenPage(Step::Target);
    pages_.ActivatePage(Step::Target);
    wizard_.ShowStatus(Status::Idle);
    wizard_.SetNavigation(wizard_.navigationCode());
}

void WizardSequence::Move(Step newStep)
{
    wizard_.state.step = newStep;
    wizard_.ShowStep();
    wizard_.ShowStatus(Status::Empty);
}

void WizardSequence::StepForward()
{
    ConversionState& s = wizard_.state;
    const Step oldStep = s.step;
    if (oldStep == Step::None || oldStep >= Step::Written) {
        wizard_.log().Error("Dialog", Format("Error when stepping forward (%d)", StepNumber(oldStep)));
        return;
    }

    // With two sources, Next goes from trimming pass one to pass two, cutting source 1, then from
    // pass two to levels, cutting source 2. With one source there is a single pass and this stays
    // true.
    bool firstSource = true; // the source that leaving the trimming step cuts
    bool nextPass = false;   // from the first pass of the trimming step to the second
    if (oldStep == Step::Sources) {
        // Trimming is entered on its first pass, whatever an earlier visit left behind.
        s.secondPass = false;
    } else if (oldStep == Step::Trim && s.sourceCount == 2) {
        if (!s.secondPass) {
            s.secondPass = true;
            nextPass = true;
        } else {
            firstSource = false;
        }
    }

    const Step newStep = nextPass ? Step::Trim : Following(oldStep);
    Move(newStep);

    Step opened = Step::None;
    switch (newStep) {
    case Step::Sources:
        pages_.ClosePage(Step::Target);
        pages_.OpenPage(opened = Step::Sources);
        break;
    case Step::Trim:
        if (nextPass) {
            // The source is passed explicitly because secondPass is already true while source 1 is
            // being cut.
            jobs_.CutSelection(wizard_, true);
            pages_.ClosePage(Step::Trim);
        } else {
            pages_.ClosePage(Step::Sources);
        }
        pages_.OpenPage(opened = Step::Trim);
        break;
    case Step::Levels:
        wizard_.window.ClosePlayerPanel();
        jobs_.CutSelection(wizard_, firstSource);
        pages_.ClosePage(Step::Trim);
        pages_.OpenPage(opened = Step::Levels);
        break;
    case Step::Output:
        wizard_.window.ClosePlayerPanel();
        if (!LeaveStep4()) {
            // The move is abandoned: the page of the levels step stays, and
            // what the failing job put on the status line and the buttons
            // stays too.
            s.step = Step::Levels;
            wizard_.ShowStep();
            return;
        }
        pages_.ClosePage(Step::Levels);
        pages_.OpenPage(opened = Step::Output);
        break;
    // The step is already Written and stays so whatever the job does; further moves either way
    // only log an error.
    case Step::Written: jobs_.GenerateOutput(wizard_, pages_.outputPage()); break;
    case Step::None:
    case Step::Target: break;
    }
    // After Ready nothing was opened, so the output page simply stays.
    if (opened != Step::None)
        pages_.ActivatePage(opened);
}

bool WizardSequence::LeaveStep4()
{
    const ConversionState& s = wizard_.state;
    // The && chain stops at the first failure, so mixing runs only once both levels are set.
    if (s.sourceCount == 2)
        return jobs_.SetLevelChannel1(wizard_, s.PathOf(TempFile::Vol1)) &&
               jobs_.SetLevelChannel2(wizard_, s.PathOf(TempFile::Vol2)) &&
               jobs_.MixChannels(wizard_, s.PathOf(TempFile::Mix));
    // A single source goes straight to the Mix file, the same path the two-source mix fills.
    return jobs_.SetLevelChannel1(wizard_, s.PathOf(TempFile::Mix));
}

void WizardSequence::StepBack()
{
    ConversionState& s = wizard_.state;
    const Step oldStep = s.step;
    if (oldStep <= Step::Target || oldStep >= Step::Written) {
        wizard_.log().Error("Dialog", Format("Error when stepping back (%d)", StepNumber(oldStep)));
        return;
    }

    bool previousPass = false; // from the second pass of the trimming step to the first
    if (oldStep == Step::Levels) {
        // Back from levels returns to the pass that led there: the second with two sources,
        // otherwise the only one.
        s.secondPass = s.sourceCount == 2;
    } else if (oldStep == Step::Trim && s.sourceCount == 2 && s.secondPass) {
        s.secondPass = false;
        previousPass = true;
    }

    const Step newStep = previousPass ? Step::Trim : Preceding(oldStep);
    Move(newStep);

    pages_.ClosePage(previousPass ? Step::Trim : oldStep);
    pages_.OpenPage(newStep);
    pages_.ActivatePage(newStep);
}

} // namespace sonaris
