#pragma once

#include "Preparation.h"

#include <memory>

namespace sonaris {

// Positions of the begin and end sliders, in seconds of prepared data, and
// the selected length in bytes.
struct SliderSelection {
    uint32_t begin = 0;
    uint32_t end = 0;
    uint32_t length = 0;
};

// Step 3: prepares the source of the pass, then lets the user trim it with a
// begin and an end slider in whole seconds, never longer than the pass allows.
class Step3Page : public WizardPage {
public:
    Step3Page(Wizard& wizard, PreparationView& view, std::unique_ptr<Timer> timer);
    ~Step3Page() override;

    // A tick of the preparation's timer.
    void OnTimer() { preparation.Tick(); }

    // The begin slider moved to `begin` while the end slider stands at `end`:
    // the end follows when passed, and stays within the longest selection.
    SliderSelection MoveBeginSlider(uint32_t begin, uint32_t end);
    // The end slider moved: the begin follows in the same way.
    SliderSelection MoveEndSlider(uint32_t begin, uint32_t end);

    Preparation preparation;

private:
    SliderSelection Store(uint32_t begin, uint32_t end, uint32_t length);

    Wizard& wizard_;
    PreparationView& view_;
};

} // namespace sonaris
