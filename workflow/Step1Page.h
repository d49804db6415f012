#pragma once

#include "Wizard.h"

namespace sonaris {

// Step 1: the choice of the target type. Opening the page forgets the sources
// chosen before; the target chosen before stays selected.
class Step1Page : public WizardPage {
public:
    explicit Step1Page(Wizard& wizard);
    ~Step1Page() override;

    // The user picks a target; LUN only when it is enabled. False when the
    // choice is not offered.
    bool ChooseTarget(TargetType target);

private:
    Wizard& wizard_;
};

} // namespace sonaris
