#pragma once

// One job from the recording to the finished output file: a private working
// folder, decoding where the chain needs it, the wizard's run, and the
// output renamed into place when it is complete.

#include "Job.h"
#include "Phases.h"

#include "workflow/OutputGeneration.h"

#include <string>

namespace sonaris::convert {

struct RunSettings {
    // The folder that the working folders go into (see WorkRoot).
    std::string workRoot;
    // Keep the working folder after a success too.
    bool keepWork = false;
    // The coder folder, the version for MOH files and the clock for KOR
    // headers.
    OutputEnvironment environment;
};

struct JobResult {
    bool ok = false;
    // Why the job failed, one line.
    std::string error;
    // The working folder, when it was kept.
    std::string workFolder;
    // Length of the announcement, bytes of 8 kHz 16-bit mono data.
    uint32_t lengthBytes = 0;
    // The files that went into the chain: the recordings themselves, or
    // their decoded copies in the working folder.
    std::string chainSource1;
    std::string chainSource2;
    bool decoded1 = false;
    bool decoded2 = false;
};

// Runs `job`. Never leaves a partial file under the output's name; the
// working folder stays after a failure (when the wizard got to write into
// it) and, with keepWork, after a success.
JobResult RunJob(const Job& job, const RunSettings& settings, const JobProgress& progress = {});

} // namespace sonaris::convert
