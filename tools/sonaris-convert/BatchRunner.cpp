#include "BatchRunner.h"

#include "OutputCommits.h"
#include "OutputFile.h"
#include "WorkFiles.h"

#include "workflow/SignalPreparation.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <thread>

namespace sonaris::convert {

unsigned WorkerCount(unsigned requested, size_t jobCount)
{
    unsigned workers = requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
    // Eight requested for three jobs gives 3; no jobs gives 1, and work then ends at its first
    // index test.
    if (jobCount < workers)
        workers = static_cast<unsigned>(std::max<size_t>(jobCount, 1));
    return workers;
}

BatchOutcome RunBatch(const std::vector<Job>& jobs, unsigned workers, const RunSettings& settings,
                      BatchObserver* observer)
{
    BatchOutcome outcome;
    outcome.results.resize(jobs.size());
    const unsigned count = WorkerCount(workers, jobs.size());
    // Processors that more jobs than there are could have used prepare the
    // jobs' recordings in pieces side by side: -j 4 on one recording uses
    // four.
    const unsigned asked = workers != 0 ? workers : std::max(1u, std::thread::hardware_concurrency());
    SetPreparationThreads(std::max(1u, asked / count));
    // Several jobs leave their outputs to the pool that puts them on disk;
    // a single one waits for its own.
    RunSettings jobSettings = settings;
    jobSettings.deferCommit = jobs.size() > 1;
    std::set<std::string> folders;
    auto finished = [&](size_t index, JobResult&& result) {
        if (observer)
            observer->JobFinished(index, result);
        outcome.results[index] = std::move(result);
    };
    std::optional<OutputCommits> commits;
    if (jobSettings.deferCommit)
        commits.emplace(std::max(2u, count), finished);

    std::atomic<size_t> next{0};
    auto work = [&] {
        // One working folder for the worker's jobs in memory, one after
        // another.
        WorkFolder spare;
        for (size_t index = next++; index < jobs.size(); index = next++) {
            if (observer)
                observer->JobStarted(index);
            JobResult result = RunJob(
                jobs[index], jobSettings,
                [&](double share, std::string_view doing) {
                    if (observer)
                        observer->JobProgress(index, share, doing);
                },
                &spare);
            if (commits) {
                commits->Add(index, std::move(result));
                continue;
            }
            if (!result.outputFolder.empty())
                folders.insert(result.outputFolder);
            finished(index, std::move(result));
        }
        if (!spare.path().empty())
            spare.Remove();
    };

    if (count == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (unsigned i = 0; i < count; ++i)
            pool.emplace_back(work);
        for (std::thread& thread : pool)
            thread.join();
    }
    // The renames reach the disk with their folders.
    if (commits) {
        outcome.unsyncedFolders = commits->Finish();
    } else {
        for (const std::string& folder : folders)
            if (const int failure = SyncFolder(folder); failure != 0)
                outcome.unsyncedFolders.emplace_back(folder, failure);
    }
    for (const JobResult& result : outcome.results)
        ++(result.ok ? outcome.converted : outcome.failed);
    return outcome;
}

} // namespace sonaris::convert
