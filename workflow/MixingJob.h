#pragma once

#include "Wizard.h"

#include <string>

namespace sonaris {

// The jobs that leave the levels step and that precede every preview there.
// Each channel is read through its `section`, opened on _temp_cut1.wav or
// _temp_cut2.wav by the page of the levels step.

// Brings channel 1 to its chosen level (2 × level1 dB) in `dest`.
bool SetLevelChannel1(Wizard& wizard, const std::string& dest);
// Brings channel 2 to its chosen level (2 × level2 dB) in `dest`.
bool SetLevelChannel2(Wizard& wizard, const std::string& dest);
// Lays _temp_vol2.wav over _temp_vol1.wav with the chosen delay and reduction.
// A failure locks both buttons: the conversion cannot go on.
bool MixChannels(Wizard& wizard, const std::string& dest);

} // namespace sonaris
