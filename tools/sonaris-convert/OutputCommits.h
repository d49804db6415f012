#pragma once

// The last step of a batch's jobs, off the workers' way: each written output
// is put on disk and renamed into place by a small pool of threads, whose
// waits for the disk overlap, while the workers go on with the next
// recordings. The jobs are announced as finished once their outputs are in
// place, in the order the workers handed them in.

#include "JobRunner.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sonaris::convert {

class OutputCommits {
public:
    // Called once per job, from one of the pool's threads at a time.
    using Finished = std::function<void(size_t index, JobResult&& result)>;

    OutputCommits(unsigned threads, Finished finished);
    OutputCommits(const OutputCommits&) = delete;
    OutputCommits& operator=(const OutputCommits&) = delete;
    ~OutputCommits();

    // Hands in a job's result; waits while many outputs are waiting already,
    // so that the open temporary files stay few.
    void Add(size_t index, JobResult&& result);
    // Waits until every job handed in is finished, then syncs each folder
    // that outputs were renamed in, once; the folders that could not be
    // synced, with the system's reason.
    std::vector<std::pair<std::string, int>> Finish();

private:
    struct Entry {
        size_t order;
        size_t index;
        JobResult result;
    };
    void Work();

    Finished finished_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> waiting_;
    // Committed, waiting for the jobs handed in before them.
    std::map<size_t, Entry> done_;
    size_t handedIn_ = 0;
    size_t announced_ = 0;
    size_t busy_ = 0;
    bool announcing_ = false;
    bool closing_ = false;
    std::set<std::string> folders_;
    std::vector<std::thread> threads_;
};

} // namespace sonaris::convert
