#pragma once

// Several jobs on a pool of worker threads. Each job has its own conversion
// state and working folder, so jobs share nothing but the observer, and one
// failing job does not stop the others.

#include "JobRunner.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sonaris::convert {

// Told about every job as it runs; called from the worker threads.
class BatchObserver {
public:
    virtual ~BatchObserver() = default;
    virtual void JobStarted(size_t index) = 0;
    virtual void JobProgress(size_t index, double share, std::string_view doing) = 0;
    virtual void JobFinished(size_t index, const JobResult& result) = 0;
};

struct BatchOutcome {
    // In the order of the jobs.
    std::vector<JobResult> results;
    size_t converted = 0;
    size_t failed = 0;
    // The folders whose renames could not be put on disk, with the
    // system's reason: their outputs may not survive a power cut.
    std::vector<std::pair<std::string, int>> unsyncedFolders;
};

// The number of jobs to run at once for a requested count: 0 is one per
// processor; never more than there are jobs, never fewer than one.
unsigned WorkerCount(unsigned requested, size_t jobCount);

// Runs the jobs, `workers` at a time, taking them in order. Returns once
// every output is on disk under its name, the renames too.
BatchOutcome RunBatch(const std::vector<Job>& jobs, unsigned workers, const RunSettings& settings,
                      BatchObserver* observer = nullptr);

} // namespace sonaris::convert
