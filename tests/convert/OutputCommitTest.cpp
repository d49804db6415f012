// The outputs of a batch put on disk off the workers' way: nothing under the
// output's name until the commit, the old file kept when the commit fails,
// and the jobs announced as finished in the order they were handed in, only
// once their outputs are in place.

#include "BatchRunner.h"
#include "ConvertFixture.h"
#include "OutputCommits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

using namespace sonaris;
using namespace sonaris::convert;
using namespace sonaris::test;
using ::testing::HasSubstr;

namespace {

class OutputCommitTest : public ::testing::Test {
protected:
    JobResult Deferred(const std::string& output)
    {
        Job job;
        job.channel1.source = Recordings::Get().speech();
        job.output = output;
        RunSettings settings = TestSettings(work.path().string());
        settings.deferCommit = true;
        return RunJob(job, settings);
    }
    TempDir work;
    TempDir out;
};

TEST_F(OutputCommitTest, TheOutputAppearsWholeAtTheCommitAndNotBefore)
{
    Job job;
    job.channel1.source = Recordings::Get().speech();
    job.output = out / "direct.wav";
    ASSERT_TRUE(RunJob(job, TestSettings(work.path().string())).ok);

    WriteFile(out / "speech.wav", Bytes{'o', 'l', 'd'});
    JobResult result = Deferred(out / "speech.wav");
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(result.pendingOutput);
    EXPECT_EQ(result.outputFolder, out.path().string());
    // Until the commit the old file stays; the new one waits under a
    // hidden name.
    EXPECT_EQ(ReadFile(out / "speech.wav"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(Entries(out.path()).size(), 3u);
    CommitOutput(result);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.pendingOutput);
    EXPECT_TRUE(ReadFile(out / "speech.wav") == ReadFile(out / "direct.wav"));
    EXPECT_EQ(Entries(out.path()), (std::vector<std::string>{"direct.wav", "speech.wav"}));
}

TEST_F(OutputCommitTest, AFailedOrAbandonedCommitLeavesWhatWasThere)
{
    // A folder took the output's place after the job was written: the
    // rename fails, the job fails, the folder stays and nothing else.
    JobResult result = Deferred(out / "speech.wav");
    ASSERT_TRUE(result.ok) << result.error;
    std::filesystem::create_directory(out / "speech.wav");
    WriteFile(out / "speech.wav/inside", Bytes{'x'});
    CommitOutput(result);
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.error, HasSubstr("cannot write " + (out / "speech.wav")));
    EXPECT_TRUE(result.outputFolder.empty());
    EXPECT_EQ(Entries(out.path()), std::vector<std::string>{"speech.wav"});

    // A pending output dropped without a commit takes its temporary file.
    WriteFile(out / "other.wav", Bytes{'o', 'l', 'd'});
    Deferred(out / "other.wav");
    EXPECT_EQ(ReadFile(out / "other.wav"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(Entries(out.path()), (std::vector<std::string>{"other.wav", "speech.wav"}));
}

TEST_F(OutputCommitTest, JobsAreAnnouncedInTheOrderHandedInWithTheirOutputsInPlace)
{
    std::mutex mutex;
    std::vector<size_t> announced;
    std::vector<bool> inPlace;
    {
        OutputCommits commits(4, [&](size_t index, JobResult&& result) {
            std::lock_guard lock(mutex);
            announced.push_back(index);
            inPlace.push_back(!result.ok || std::filesystem::exists(out / ("out" + std::to_string(index) + ".wav")));
        });
        // Handed in out of index order, some without an output to commit.
        for (const size_t index : {3u, 0u, 5u, 1u, 4u, 2u}) {
            JobResult result;
            if (index % 3 != 2)
                result = Deferred(out / ("out" + std::to_string(index) + ".wav"));
            commits.Add(index, std::move(result));
        }
        EXPECT_TRUE(commits.Finish().empty());
    }
    EXPECT_EQ(announced, (std::vector<size_t>{3, 0, 5, 1, 4, 2}));
    EXPECT_EQ(inPlace, std::vector<bool>(6, true));
    EXPECT_EQ(Entries(out.path()), (std::vector<std::string>{"out0.wav", "out1.wav", "out3.wav", "out4.wav"}));
}

TEST_F(OutputCommitTest, ABatchReturnsWithEveryOutputInPlace)
{
    std::vector<Job> jobs(6);
    for (size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].channel1.source = Recordings::Get().speech();
        jobs[i].output = out / ("out" + std::to_string(i) + ".wav");
    }
    const BatchOutcome outcome = RunBatch(jobs, 3, TestSettings(work.path().string()));
    EXPECT_EQ(outcome.converted, jobs.size());
    EXPECT_TRUE(outcome.unsyncedFolders.empty());
    for (const JobResult& result : outcome.results)
        EXPECT_FALSE(result.pendingOutput);
    EXPECT_EQ(Entries(out.path()).size(), jobs.size());
}

} // namespace
