// A batch's worker makes one working folder for its jobs in memory that need
// one (a KOR target's coder works on files) and lends it to each in turn,
// emptied between them, instead of making and removing one per recording;
// jobs that need none make none; nothing stays after the batch.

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
    // What a job finds in the folders as it starts: with one worker,
    // nothing that an earlier job left.
    void JobStarted(size_t) override
    {
        std::lock_guard lock(mutex);
        for (const std::string& folder : Entries(root_))
            for (const std::string& entry : Entries(root_ / folder))
                strays.insert(entry);
    }
    void JobProgress(size_t, double, std::string_view) override
    {
        std::lock_guard lock(mutex);
        const std::vector<std::string> now = Entries(root_);
        most = std::max(most, now.size());
        seen.insert(now.begin(), now.end());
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
        job.target = TargetType::Kor;
        job.channel1.source = source;
        job.output = out / ("out" + std::to_string(jobs.size()) + ".bin");
        jobs.push_back(job);
    }
    // The same bytes as jobs run each with a folder of its own.
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job alone = jobs[i];
        alone.output = out / ("alone" + std::to_string(i) + ".bin");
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
        if (workers == 1) {
            EXPECT_TRUE(watcher.strays.empty());
        }
        EXPECT_TRUE(Entries(work.path()).empty());
        for (size_t i = 0; i < jobs.size(); ++i)
            EXPECT_TRUE(ReadFile(jobs[i].output) == ReadFile(out / ("alone" + std::to_string(i) + ".bin"))) << i;
    }
    // MOH files from WAVE and FLAC recordings need no working folder at all.
    for (Job& job : jobs) {
        job.target = TargetType::Moh;
        job.output = std::filesystem::path(job.output).replace_extension(".wav").string();
    }
    Watcher watcher(work.path());
    EXPECT_EQ(RunBatch(jobs, 2, TestSettings(work.path().string()), &watcher).converted, jobs.size());
    EXPECT_TRUE(watcher.seen.empty());
}

} // namespace
