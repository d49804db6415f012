#pragma once

#include "Wizard.h"

namespace sonaris {

// Writes the selected section of the prepared source of a pass (`first`:
// source 1, else source 2) as _temp_cut1.wav or _temp_cut2.wav. The state's
// `wave` must be open and analysed on that prepared file. The outcome shows
// only in the log, on the status line and in the file written.
void CutSelection(Wizard& wizard, bool first);

} // namespace sonaris
