#include "WizardSequence.h"

namespace sonaris {

void WizardSequence::Move(uint32_t newStep)
{
    wizard_.state.step = newStep;
    wizard_.ShowStep();
    wizard_.ShowStatus(Status::Empty);
}

void WizardSequence::StepForward()
{
    ConversionState& s = wizard_.state;
    const uint32_t oldStep = s.step;
    if (oldStep == 0 || oldStep >= 6) {
        wizard_.log().Error("Dialog", Format("Error when stepping forward (%d)", static_cast<int>(oldStep)));
        return;
    }

    bool firstSource = true; // the source that leaving step 3 cuts
    bool nextPass = false;   // from the first pass of step 3 to the second
    if (oldStep == 2) {
        s.secondPass = 0;
    } else if (oldStep == 3 && s.sourceCount == 2) {
        if (s.secondPass == 0) {
            s.secondPass = 1;
            nextPass = true;
        } else {
            firstSource = false;
        }
    }

    const uint32_t newStep = nextPass ? 3 : oldStep + 1;
    Move(newStep);

    int opened = 0;
    switch (newStep) {
    case 2:
        pages_.ClosePage(1);
        pages_.OpenPage(opened = 2);
        break;
    case 3:
        if (nextPass) {
            pages_.CutSelection(true);
            pages_.ClosePage(3);
        } else {
            pages_.ClosePage(2);
        }
        pages_.OpenPage(opened = 3);
        break;
    case 4:
        wizard_.window.ClosePlayerPanel();
        pages_.CutSelection(firstSource);
        pages_.ClosePage(3);
        pages_.OpenPage(opened = 4);
        break;
    case 5:
        wizard_.window.ClosePlayerPanel();
        if (!LeaveStep4()) {
            // The move is abandoned: the page of step 4 stays, and what the
            // failing job put on the status line and the buttons stays too.
            s.step = 4;
            wizard_.ShowStep();
            return;
        }
        pages_.ClosePage(4);
        pages_.OpenPage(opened = 5);
        break;
    case 6:
        pages_.GenerateOutput();
        break;
    default:
        break;
    }
    if (opened != 0)
        pages_.ActivatePage(opened);
}

bool WizardSequence::LeaveStep4()
{
    const ConversionState& s = wizard_.state;
    if (s.sourceCount == 2)
        return pages_.SetLevelChannel1(s.PathOf(TempFile::Vol1)) && pages_.SetLevelChannel2(s.PathOf(TempFile::Vol2)) &&
               pages_.MixChannels(s.PathOf(TempFile::Mix));
    return pages_.SetLevelChannel1(s.PathOf(TempFile::Mix));
}

void WizardSequence::StepBack()
{
    ConversionState& s = wizard_.state;
    const uint32_t oldStep = s.step;
    if (oldStep <= 1 || oldStep >= 6) {
        wizard_.log().Error("Dialog", Format("Error when stepping back (%d)", static_cast<int>(oldStep)));
        return;
    }

    bool previousPass = false; // from the second pass of step 3 to the first
    if (oldStep == 4) {
        s.secondPass = s.sourceCount == 2 ? 1 : 0;
    } else if (oldStep == 3 && s.sourceCount == 2 && s.secondPass == 1) {
        s.secondPass = 0;
        previousPass = true;
    }

    const uint32_t newStep = previousPass ? 3 : oldStep - 1;
    Move(newStep);

    // The old page always closes before the new one opens.
    pages_.ClosePage(previousPass ? 3 : static_cast<int>(oldStep));
    pages_.OpenPage(static_cast<int>(newStep));
    pages_.ActivatePage(static_cast<int>(newStep));
}

} // namespace sonaris
