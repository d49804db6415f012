#pragma once

#include "LevelRules.h"
#include "Wizard.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sonaris {

// The levels step: the level of each channel, the delay of channel 2 and how
// far channel 1 is lowered under it. The page keeps the two selected sections
// open for the mixing jobs, which run when the user leaves it or previews.
class Step4Page : public WizardPage {
public:
    static constexpr int TimerId = 9;
    static constexpr int TimerDelayMs = 50;

    Step4Page(Wizard& wizard, std::unique_ptr<Timer> timer);
    ~Step4Page() override;

    void OnTimer();

    // Slider positions of channel 1 or 2 (LevelRules::LowestLevel …
    // HighestLevel, in 2 dB steps).
    void MoveLevel(int channel, int32_t position);
    void MoveLevel1(int32_t position) { MoveLevel(1, position); }
    void MoveLevel2(int32_t position) { MoveLevel(2, position); }
    // The delay field holds a whole number of seconds, 0 … 1200. A delay that
    // leaves channel 2 no room is refused with a message box, and the last
    // accepted one returns. False when the delay was not taken.
    bool ChangeDelay(int32_t seconds);
    // Entry 0 … 10 of the reduction list: 0 % … 100 %.
    void ChangeReduction(int index);

    // What the page shows of each channel: its level slider's position and
    // its section's whole seconds.
    struct LevelChannel {
        int32_t levelPos = 0;
        uint32_t durationSeconds = 0;
    };
    std::array<LevelChannel, 2> channels;
    int32_t delaySeconds = 0;
    // The sections opened; false after a failure, which locks the wizard.
    bool sectionsOpen = false;

    // The one writer of channel 2's delay: stores `bytes` in the state, shows
    // its whole seconds in the delay field of `page` when that is open, tells
    // `shown`, and logs it under `prefix` (without a line when `prefix` is
    // empty: the converter sets a heard position's delay as no user action).
    static void StoreDelay(Wizard& wizard, Step4Page* page, uint32_t bytes, std::string_view prefix,
                           const std::function<void()>& shown = {});

private:
    Wizard& wizard_;
    std::unique_ptr<Timer> timer_;
};

} // namespace sonaris
