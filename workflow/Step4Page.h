#pragma once

#include "Wizard.h"

#include <memory>
#include <string>

namespace sonaris {

// The levels step: the level of each channel, the delay of channel 2 and how
// far channel 1 is lowered under it. The page keeps the two selected sections
// open for the mixing jobs, which run when the user leaves it or previews.
class Step4Page : public WizardPage {
public:
    static constexpr int TimerId = 9;
    static constexpr int TimerDelayMs = 50;
    static constexpr int LowestLevel = -14;
    static constexpr int HighestLevel = -4;
    static constexpr int LongestDelaySeconds = 1200;

    Step4Page(Wizard& wizard, std::unique_ptr<Timer> timer);
    ~Step4Page() override;

    void OnTimer();

    // Slider positions −14 … −4, in 2 dB steps.
    void MoveLevel1(int32_t position);
    void MoveLevel2(int32_t position);
    // The delay field holds a whole number of seconds, 0 … 1200. A delay that
    // leaves channel 2 no room is refused with a message box, and the last
    // accepted one returns. False when the delay was not taken.
    bool ChangeDelay(int32_t seconds);
    // The longest delay the delay field takes for sections of `length1` and
    // `length2` bytes: the difference of their whole seconds (negative when
    // channel 2's section is the longer one).
    static int32_t LongestDelayFor(uint32_t length1, uint32_t length2);
    // Entry 0 … 10 of the reduction list: 0 % … 100 %.
    void ChangeReduction(int index);
    // The switches beside the preview: hear the mix as the caller does, and
    // through a telephone line's band. A running preview stops.
    void ChooseCallerPreview(const CallerChoice& choice);

    int32_t levelPos1 = 0;
    int32_t levelPos2 = 0;
    int32_t delaySeconds = 0;
    uint32_t duration1Seconds = 0;
    uint32_t duration2Seconds = 0;
    // The sections opened; false after a failure, which locks the wizard.
    bool sectionsOpen = false;

private:
    Wizard& wizard_;
    std::unique_ptr<Timer> timer_;
};

} // namespace sonaris
