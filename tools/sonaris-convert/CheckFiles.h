#pragma once

// sonaris-convert --check: the checklist of written announcement files.

#include "Options.h"

#include <cstdio>

namespace sonaris::convert {

// Checks every file of `options.sources` and prints each one's checklist on
// `out`; 0 when every item of every file passed, 1 otherwise.
int CheckFiles(const Options& options, std::FILE* out);

} // namespace sonaris::convert
