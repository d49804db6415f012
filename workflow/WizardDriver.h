#pragma once

// One conversion through the wizard itself, without a window: the same step
// machine, pages and jobs as the desktop program, driven as a user clicks
// through the five steps, with the preparation's phases run back to back.
// This is the chain of intermediate files, which it leaves in the folder.

#include "ConversionOutcome.h"
#include "Job.h"
#include "OutputGeneration.h"

#include <string>

namespace sonaris {

// The name of the program log in a program directory.
inline constexpr const char* LogFileName = "LogFile.txt";

// Runs `job` in `programDir` (ending in a separator; it gets the log and the
// intermediate files) on the recordings `source1` and, with a second
// channel, `source2`, which the chain must take as they are, and writes
// `outputFile`. The job's sections and delay are checked against the
// prepared recordings as the wizard's controls would limit them: a delay in
// whole seconds is typed into the levels page's delay field, which takes or
// refuses it by its own rule; any other is set as the player panel sets one.
// Failures and notices are worded by `wording`.
ConversionOutcome DriveWizard(const std::string& programDir, const Job& job, const std::string& source1,
                              const std::string& source2, const std::string& outputFile,
                              const OutputEnvironment& environment, const ConversionWording& wording,
                              const StageProgress& progress = {});

} // namespace sonaris
