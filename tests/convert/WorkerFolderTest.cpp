// A batch's worker makes one working folder for its jobs in memory and lends
// it to each in turn, emptied between them, instead of making and removing
// one per recording; nothing stays after the batch.

#include "BatchRunner.h"
#include "ConvertFixture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

using namespace sonaris;
using namespace sonaris::convert;
using namespace sonaris::test;

namespace {

class Watcher : public BatchObserver {
public:
    explicit Watcher(const std::filesystem::path& root) : root_(root) { }
    void JobStarted(size_t) override { }
    void JobProgress(size_t, double, std::string_view) override
    {
        std::lock_guard lock(mutex);
        const std::vector<std::string> now = Entries(root_);
        most = std::max(most, now.size());
        seen.insert(now.begin(), now.end());
        // What a job finds in the folder: only what it wrote itself.
        for (const std::string& folder : now)
            for (const std::string& entry : Entries(root_ / folder))
                if (entry.rfind("announcement", 0) != 0 && entry.rfind("source", 0) != 0)
                    strays.insert(entry);
    }
    void JobFinished(size_t, const JobResult&) override { }

    std::mutex mutex;
    size_t most = 0;
    std::set<std::string> seen;
    std::set<std::string> strays;

private:
    std::filesystem::path root_;
};

TEST(WorkerFolder, OneFolderPerWorkerLentToEachJobInTurn)
{
    TempDir work;
    TempDir out;
    const Recordings& r = Recordings::Get();
    std::vector<Job> jobs;
    for (const std::string& source : {r.speech(), r.music(), r.SpeechAs("speech.flac"), r.speech(), r.music()}) {
        Job job;
        job.channel1.source = source;
        job.output = out / ("out" + std::to_string(jobs.size()) + ".wav");
        jobs.push_back(job);
    }
    // The same bytes as jobs run each with a folder of its own.
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job alone = jobs[i];
        alone.output = out / ("alone" + std::to_string(i) + ".wav");
        ASSERT_TRUE(RunJob(alone, TestSettings(work.path().string())).ok);
    }
    for (const unsigned workers : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(workers) + " worker(s)");
        Watcher watcher(work.path());
        const BatchOutcome outcome = RunBatch(jobs, workers, TestSettings(work.path().string()), &watcher);
        EXPECT_EQ(outcome.converted, jobs.size());
        EXPECT_LE(watcher.most, workers);
        // A folder per job would give five names.
        EXPECT_GE(watcher.seen.size(), 1u);
        EXPECT_LE(watcher.seen.size(), workers);
        EXPECT_TRUE(watcher.strays.empty());
        EXPECT_TRUE(Entries(work.path()).empty());
        for (size_t i = 0; i < jobs.size(); ++i)
            EXPECT_TRUE(ReadFile(jobs[i].output) == ReadFile(out / ("alone" + std::to_string(i) + ".wav"))) << i;
    }
}

} // namespace
