#pragma once

// The coder library of a KOR or KOR_HQ target, tried before any recording is
// worked on: a library that is missing or broken would otherwise be found
// only when the whole chain has run.

#include "workflow/ConversionState.h"

#include <string>

namespace sonaris::convert {

// Whether the target's coder library in `coderDir` loads, has its entry and
// answers the information call; MOH and LUN need none. False with `error`
// set, in the words of the wizard's log and with the loader's reason.
bool CoderAvailable(TargetType target, const std::string& coderDir, std::string& error);

} // namespace sonaris::convert
