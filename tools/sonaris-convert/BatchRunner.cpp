/*
 * Hands jobs to worker threads through one shared counter: each worker claims the next index, runs
 * that job and stores its result at the same index. Results therefore stand in job order, whatever
 * order the jobs finish in. Successes and failures are counted once all workers have ended.
 */
#include "BatchRunner.h"

#include <algorithm>
#include <atomic>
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
    // Sized before any worker starts, so each writes its own element without a lock.
    outcome.results.resize(jobs.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t index = next++; index < jobs.size(); index = next++) {
            if (observer)
                observer->JobStarted(index);
            JobResult result = RunJob(jobs[index], settings, [&](double share, std::string_view doing) {
                if (observer)
                    observer->JobProgress(index, share, doing);
            });
            if (observer)
                observer->JobFinished(index, result);
            outcome.results[index] = std::move(result);
        }
    };

    const unsigned count = WorkerCount(workers, jobs.size());
    if (count == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (unsigned i = 0; i < count; ++i)
            pool.emplace_back(work);
        for (std::thread& thread : pool)
            thread.join();
    }
    for (const JobResult& result : outcome.results)
        ++(result.ok ? outcome.converted : outcome.failed);
    return outcome;
}

} // namespace sonaris::convert
