/*
 * Carries the decisions of the pages to the window. A navigation code is logged and split into
 * button states, the state of the conversion is turned into a header title, and a preview is
 * stopped on request.
 */
#include "Wizard.h"

namespace sonaris {

NavigationButtons NavigationButtons::For(uint32_t code)
{
    NavigationButtons buttons;
    buttons.backEnabled = (code & Nav::BackDisabled) == 0;
    // Either Ready bit turns the forward button into Ready: code 18 is 0x10 + 0x02, so Back works
    // and Ready shows disabled.
    buttons.forwardIsReady = (code & (Nav::ReadyDisabled | Nav::ReadyEnabled)) != 0;
    buttons.forwardEnabled = (code & (Nav::NextDisabled | Nav::ReadyDisabled)) == 0;
    return buttons;
}

namespace {

const char* NavigationLine(uint32_t code)
{
    switch (code) {
    case 5: return "Next 0, Back 0";
    case 6: return "Next 0, Back 1";
    case 9: return "Next 1, Back 0";
    case 10: return "Next 1, Back 1";
    case 17: return "Ready 0, Back 0";
    case 18: return "Ready 0, Back 1";
    case 33: return "Ready 1, Back 0";
    case 34: return "Ready 1, Back 1";
    default: return nullptr;
    }
}

} // namespace

void Wizard::SetNavigation(uint32_t code)
{
    navigationCode_ = code;
    // A code without a line is logged as an error, yet its bits still set the buttons.
    if (const char* line = NavigationLine(code))
        log().Write("Dialog", line);
    else
        log().Error("Dialog", Format("Illegal navigation %04X", code));
    window.ShowButtons(NavigationButtons::For(code));
}

int StepTitleIndex(const ConversionState& state)
{
    const int index = StepNumber(state.step);
    if (index == 3 && state.sourceCount == 2)
        return state.secondPass ? 8 : 7;
    if (index == 4 && state.sourceCount == 1)
        return 9;
    return index;
}

void Wizard::ShowStep()
{
    log().Write("StepInfo", Format("Step %d requested", StepNumber(state.step)));
    titleIndex_ = StepNumber(state.step);
    // From 6 on the header keeps its title, but the index is stored for StepTitleToReload.
    if (titleIndex_ >= 6)
        return;
    titleIndex_ = StepTitleIndex(state);
    window.ShowStepTitle(StepTitle(titleIndex_));
}

void Wizard::StopPreview()
{
    PlayerPanel* panel = window.playerPanel();
    if (panel && panel->playState() != PlayerPanel::Idle)
        panel->StopPlayback(false);
}

} // namespace sonaris
