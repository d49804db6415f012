/*
 * Commits job results on a small pool of threads and reports them in the order of hand-in. Add
 * queues a result, a Work thread commits it outside the lock and parks it in done_, and a thread
 * that finds no other announcing passes on the results whose turn has come. Finish drains all
 * this, ends the threads and syncs the folders.
 */
#include "OutputCommits.h"

#include "OutputFile.h"

namespace sonaris::convert {

namespace {

// Outputs written but not yet committed, per thread of the pool, before a
// worker waits: each holds an open file.
constexpr size_t kWaitingPerThread = 8;

} // namespace

OutputCommits::OutputCommits(unsigned threads, Finished finished) : finished_(std::move(finished))
{
    for (unsigned i = 0; i < std::max(1u, threads); ++i)
        threads_.emplace_back([this] { Work(); });
}

OutputCommits::~OutputCommits() { Finish(); }

void OutputCommits::Add(size_t index, JobResult&& result)
{
    std::unique_lock lock(mutex_);
    // With 4 threads, Add blocks at 32 queued results; those being committed no longer count.
    changed_.wait(lock, [this] { return waiting_.size() < kWaitingPerThread * threads_.size(); });
    waiting_.push_back({handedIn_++, index, std::move(result)});
    changed_.notify_all();
}

void OutputCommits::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty())
            return;
        Entry entry = std::move(waiting_.front());
        waiting_.pop_front();
        // Counted before the lock is released, so that Finish does not take an empty queue for the
        // end of the work.
        ++busy_;
        changed_.notify_all();
        lock.unlock();
        CommitOutput(entry.result);
        lock.lock();
        --busy_;
        if (!entry.result.outputFolder.empty())
            folders_.insert(entry.result.outputFolder);
        done_.emplace(entry.order, std::move(entry));
        // One thread announces at a time, in the order the jobs came in.
        if (announcing_)
            continue;
        announcing_ = true;
        // If order 1 is committed before order 0, it stays in done_ until the thread that brings 0
        // announces both.
        for (auto next = done_.find(announced_); next != done_.end(); next = done_.find(announced_)) {
            Entry ready = std::move(next->second);
            done_.erase(next);
            lock.unlock();
            finished_(ready.index, std::move(ready.result));
            lock.lock();
            ++announced_;
        }
        announcing_ = false;
        changed_.notify_all();
    }
}

std::vector<std::pair<std::string, int>> OutputCommits::Finish()
{
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.empty() && busy_ == 0 && !announcing_ && done_.empty(); });
        closing_ = true;
        changed_.notify_all();
    }
    for (std::thread& thread : threads_)
        thread.join();
    // The destructor's later call finds nothing to join; an Add after this would wait forever, its
    // limit being 0.
    threads_.clear();
    std::vector<std::pair<std::string, int>> failures;
    for (const std::string& folder : folders_)
        if (const int failure = SyncFolder(folder); failure != 0)
            failures.emplace_back(folder, failure);
    folders_.clear();
    return failures;
}

} // namespace sonaris::convert
