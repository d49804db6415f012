#pragma once

// One conversion through the wizard itself, without a window: the same step
// machine, pages and jobs as the desktop program, driven as a user clicks
// through the five steps, with the preparation's phases run back to back.

#include "Job.h"
#include "Phases.h"

#include "workflow/OutputGeneration.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sonaris::convert {

struct WizardOutcome {
    bool ok = false;
    // Why it failed, with the library's message where there is one.
    std::string error;
    // Length of the written announcement, bytes of 8 kHz 16-bit mono data.
    uint32_t lengthBytes = 0;
    // Lines for the user about choices the wizard took differently from
    // how they read, such as channel 2 cut off at the end of channel 1.
    std::vector<std::string> notices;
};

// Reports the stage, how far it is (0 … 1) and what runs.
using StageProgress = std::function<void(Stage stage, double within, std::string_view doing)>;

// The name of the program log in a program directory.
inline constexpr const char* LogFileName = "LogFile.txt";

// Runs `job` in `programDir` (ending in a separator; it gets the log and the
// intermediate files) on the recordings `source1` and, with a second
// channel, `source2`, which the chain must take as they are, and writes
// `outputFile`. The job's sections and delay are checked against the
// prepared recordings as the wizard's controls would limit them: a delay in
// whole seconds is typed into the levels page's delay field, which takes or
// refuses it by its own rule; any other is set as the player panel sets one.
WizardOutcome DriveWizard(const std::string& programDir, const Job& job, const std::string& source1,
                          const std::string& source2, const std::string& outputFile,
                          const OutputEnvironment& environment, const StageProgress& progress = {});

// A library message with what it means for the recording where it says
// little by itself: "too quiet: ... (AdjustLevel: Level too low (5))".
std::string Explained(const std::string& message);

// The text of the first error line ("Prefix: #text") of a log from line
// `first` (counted from 0) on; empty when there is none.
std::string FirstLogError(const std::string& logPath, size_t first);
size_t LogLineCount(const std::string& logPath);

} // namespace sonaris::convert
