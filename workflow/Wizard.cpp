#include "Wizard.h"

namespace sonaris {

NavigationButtons NavigationButtons::For(uint32_t code)
{
    NavigationButtons buttons;
    buttons.backEnabled = (code & Nav::BackDisabled) == 0;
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
    if (const char* line = NavigationLine(code))
        log().Write("Dialog", line);
    else
        log().Error("Dialog", Format("Illegal navigation %04X", code));
    window.ShowButtons(NavigationButtons::For(code));
}

int StepTitleText(const ConversionState& state)
{
    uint32_t index = state.step;
    if (index >= 6)
        return 0;
    if (index == 3 && state.sourceCount == 2)
        index = state.secondPass == 1 ? 8 : 7;
    else if (index == 4 && state.sourceCount == 1)
        index = 9;
    return 10064 + static_cast<int>(index);
}

void Wizard::ShowStep()
{
    log().Write("StepInfo", Format("Step %d requested", static_cast<int>(state.step)));
    if (const int title = StepTitleText(state))
        window.ShowStepTitle(title);
}

void Wizard::StopPreview()
{
    if (state.playerPanel && state.playerPanel->playState() != PlayerPanel::Idle)
        state.playerPanel->StopPlayback(false);
}

} // namespace sonaris
