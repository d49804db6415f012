#pragma once

// From the command line to the list of jobs: folders of recordings are
// expanded, and every recording gets its output file.

#include "Options.h"

#include "workflow/Job.h"
#include "workflow/OutputNaming.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sonaris::convert {

struct JobPlan {
    std::vector<Job> jobs;
    // True when the output is a folder that the outputs go into.
    bool outputIsFolder = false;
    // Why no plan could be made; empty when it could.
    std::string error;
    bool ok() const { return error.empty(); }
};

// One job per recording. The output is a folder when there are several
// recordings, when a recording is a folder, or when the output already is a
// folder or ends in a separator; each output is then named after its
// recording with the target's extension. Refused: a folder without
// recordings, two recordings that would give the same output, an output that
// would replace its own recording.
JobPlan PlanJobs(const Options& options);

} // namespace sonaris::convert
