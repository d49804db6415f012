#pragma once

#include "Wizard.h"

#include <string>

namespace sonaris {

// Tests a chosen source file: it must open, be 16-bit PCM at an accepted
// rate, and hold at least one second of one channel. An accepted file stays
// open and analysed in the state's `wave`; a refused one is closed. Both
// outcomes are logged.
bool CheckSource(Wizard& wizard, const std::string& path);

} // namespace sonaris
