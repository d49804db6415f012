// Several recordings at once: private working folders, one failure among
// successes, the same bytes however many run in parallel.

#include "BatchRunner.h"
#include "ConvertFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>
#include <set>

using namespace sonaris;
using namespace sonaris::convert;
using namespace sonaris::test;
using ::testing::HasSubstr;

namespace {

// Records what the batch tells, from whichever thread.
class Recorder : public BatchObserver {
public:
    // The 0.0 entered here becomes the first share of the job, so the progress test also checks
    // that no later report falls below the start.
    void JobStarted(size_t index) override
    {
        std::lock_guard lock(mutex);
        started.push_back(index);
        shares[index].push_back(0.0);
    }
    void JobProgress(size_t index, double share, std::string_view) override
    {
        std::lock_guard lock(mutex);
        shares[index].push_back(share);
    }
    void JobFinished(size_t index, const JobResult&) override
    {
        std::lock_guard lock(mutex);
        // A vector rather than a set, so that a job reported as finished twice would show in the
        // count.
        finished.push_back(index);
    }
    // Guards the three containers below while the workers report. The tests read them without it,
    // but only after RunBatch has returned.
    std::mutex mutex;
    std::vector<size_t> started;
    std::vector<size_t> finished;
    std::map<size_t, std::vector<double>> shares;
};

// Each test gets a new fixture and so three folders of its own: `work` for the run settings, `in`
// for recordings the test makes up, `out` for results. The checks that compare a folder's whole
// content rely on nothing else writing there.
class BatchTest : public ::testing::Test {
protected:
    // Fills the first channel only; a test that wants a second one sets channel2 on the returned
    // job.
    Job JobOf(TargetType target, const std::string& source, const std::string& output) const
    {
        Job job;
        job.target = target;
        job.channel1.source = source;
        job.output = output;
        return job;
    }
    TempDir work;
    TempDir in;
    TempDir out;
};

// Places the two bad recordings at 1 and 3, between good ones, so that a batch that stopped at a
// failure would miss job 4 or give the wrong counts.
TEST_F(BatchTest, OneBadRecordingDoesNotStopTheOthers)
{
    const Recordings& r = Recordings::Get();
    // 16000 zero samples: a well-formed file that can be read, but fails later, when its level is
    // adjusted.
    WaveBuilder().Pcm(1, 8000).Data(std::vector<int16_t>(16000, 0)).WriteTo(in / "silent.wav");
    // A single byte under a wave name, so this job fails already at reading, a different stage
    // from the silent one.
    WriteFile(in / "notes.wav", Bytes{'x'});
    const std::vector<Job> jobs = {
        JobOf(TargetType::Moh, r.speech(), out / "speech.wav"),
        JobOf(TargetType::Moh, in / "silent.wav", out / "silent.wav"),
        JobOf(TargetType::Moh, r.music(), out / "music.wav"),
        JobOf(TargetType::Moh, in / "notes.wav", out / "notes.wav"),
        JobOf(TargetType::Moh, r.SpeechAs("speech.flac"), out / "speech-flac.wav"),
    };
    Recorder recorder;
    // Three workers for five jobs, so at least one worker has to take another job after its first.
    const BatchOutcome outcome = RunBatch(jobs, 3, TestSettings(work.path().string()), &recorder);

    EXPECT_EQ(outcome.converted, 3u);
    EXPECT_EQ(outcome.failed, 2u);
    // Stops the test here if the sizes differ, since the lines below index the results. They stand
    // in the order of the jobs, whatever order the workers finish in.
    ASSERT_EQ(outcome.results.size(), jobs.size());
    EXPECT_TRUE(outcome.results[0].ok);
    EXPECT_THAT(outcome.results[1].error, HasSubstr("AdjustLevel: Level too low (5)"));
    EXPECT_TRUE(outcome.results[2].ok);
    EXPECT_THAT(outcome.results[3].error, HasSubstr("not a recording that can be read"));
    EXPECT_TRUE(outcome.results[4].ok);
    // The outputs of the good ones, nothing else: no partial file, no
    // temporary name.
    EXPECT_EQ(Entries(out.path()), (std::vector<std::string>{"music.wav", "speech-flac.wav", "speech.wav"}));
    // No working folder stays: the conversions ran in memory.
    EXPECT_TRUE(Entries(work.path()).empty());
    EXPECT_TRUE(outcome.results[1].workFolder.empty());
    // Every job started and finished once.
    EXPECT_EQ(std::set<size_t>(recorder.started.begin(), recorder.started.end()), (std::set<size_t>{0, 1, 2, 3, 4}));
    // Five entries, so the failed jobs 1 and 3 have to be reported as finished too.
    EXPECT_EQ(recorder.finished.size(), jobs.size());
}

// Converts the same five jobs with one worker and then with four, and compares the outputs byte by
// byte. The jobs mix targets, source formats and one second channel, so that different conversions
// overlap in the parallel run.
TEST_F(BatchTest, InParallelTheBytesAreThoseOfOneAtATime)
{
    const Recordings& r = Recordings::Get();
    std::vector<Job> jobs = {
        JobOf(TargetType::Moh, r.speech(), "speech.wav"),
        JobOf(TargetType::Kor, r.music(), "music.bin"),
        JobOf(TargetType::KorHq, r.speech(), "speech.bin"),
        JobOf(TargetType::Lun, r.SpeechAs("speech.ogg"), "ogg.wav"),
        JobOf(TargetType::Kor, r.SpeechAs("speech.flac"), "flac.bin"),
    };
    jobs[2].channel2 = SecondChannel(r.music(), {}, -10);
    jobs[2].delay2 = 16000;
    const TempDir serialOut;
    const TempDir parallelOut;
    // Works on a copy of the jobs and puts the folder before each output there. `jobs` keeps the
    // bare file names, which the comparison below needs to find the same output in both folders.
    auto runInto = [&](const TempDir& folder, unsigned workers) {
        std::vector<Job> placed = jobs;
        for (Job& job : placed)
            job.output = folder / job.output;
        const BatchOutcome outcome = RunBatch(placed, workers, TestSettings(work.path().string()));
        EXPECT_EQ(outcome.converted, jobs.size());
    };
    runInto(serialOut, 1);
    runInto(parallelOut, 4);
    for (const Job& job : jobs) {
        const Bytes serial = ReadFile(serialOut / job.output);
        // Two empty files would compare equal and prove nothing.
        ASSERT_FALSE(serial.empty()) << job.output;
        // Compared inside EXPECT_TRUE, so that a mismatch names the output instead of printing the
        // bytes of both files.
        EXPECT_TRUE(serial == ReadFile(parallelOut / job.output)) << job.output;
    }
    EXPECT_TRUE(Entries(work.path()).empty());
}

TEST_F(BatchTest, EveryRunHasAPrivateWorkingFolder)
{
    const Recordings& r = Recordings::Get();
    const std::vector<Job> jobs = {
        JobOf(TargetType::Moh, r.speech(), out / "a.wav"),
        JobOf(TargetType::Moh, r.music(), out / "b.wav"),
        JobOf(TargetType::Moh, r.SpeechAs("speech.flac"), out / "c.wav"),
    };
    RunSettings settings = TestSettings(work.path().string());
    // Makes the runs leave their working folders behind, as the checks below look inside them;
    // with the plain test settings the first test expects none to stay.
    KeepWork(settings, true);
    const BatchOutcome outcome = RunBatch(jobs, 3, settings);
    ASSERT_EQ(outcome.converted, 3u);

    std::set<std::string> folders;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const JobResult& result = outcome.results[i];
        SCOPED_TRACE(jobs[i].channel1.source);
        ASSERT_FALSE(result.workFolder.empty());
        // A folder shared by two jobs would enter the set once and leave it smaller than the
        // number of jobs.
        folders.insert(result.workFolder);
        struct stat info { };
        ASSERT_EQ(stat(result.workFolder.c_str(), &info), 0);
        // The mask drops the file type bits; what remains must give the user full access and
        // everyone else none.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // Its log tells of its own recording only.
        const std::string log = ReadText(result.workFolder + "LogFile.txt");
        EXPECT_THAT(log, HasSubstr("Step2: Loading " + result.chainSource1 + " (1)"));
        // Looks for the sources of the other two jobs in this log. The job's own source is
        // skipped, as the line above has just required it to be there.
        for (size_t other = 0; other < jobs.size(); ++other) {
            if (other != i) {
                EXPECT_THAT(log, ::testing::Not(HasSubstr(outcome.results[other].chainSource1)));
            }
        }
        EXPECT_THAT(log, HasSubstr("Step5: Success"));
    }
    EXPECT_EQ(folders.size(), jobs.size());
    // Exactly one entry for each job: the batch leaves nothing of its own beside their folders.
    EXPECT_EQ(Entries(work.path()).size(), jobs.size());
}

// The output already exists when the run fails. Its old bytes must survive, and the folder listing
// shows that no partial file is left next to it.
TEST_F(BatchTest, AFailedRunLeavesAnEarlierOutputAlone)
{
    WaveBuilder().Pcm(1, 8000).Data(std::vector<int16_t>(16000, 0)).WriteTo(in / "silent.wav");
    WriteFile(out / "silent.wav", Bytes{'o', 'l', 'd'});
    const BatchOutcome outcome = RunBatch({JobOf(TargetType::Lun, in / "silent.wav", out / "silent.wav")}, 1,
                                          TestSettings(work.path().string()));
    EXPECT_EQ(outcome.failed, 1u);
    EXPECT_EQ(ReadFile(out / "silent.wav"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(Entries(out.path()), std::vector<std::string>{"silent.wav"});
}

TEST_F(BatchTest, ASuccessfulRunReplacesAnEarlierOutput)
{
    WriteFile(out / "speech.wav", Bytes{'o', 'l', 'd'});
    const BatchOutcome outcome = RunBatch({JobOf(TargetType::Lun, Recordings::Get().speech(), out / "speech.wav")}, 1,
                                          TestSettings(work.path().string()));
    // Must stop the test on failure: the old file has three bytes, and the check below reads the
    // first four.
    ASSERT_EQ(outcome.converted, 1u);
    const Bytes file = ReadFile(out / "speech.wav");
    // The four letters that open a wave file, so the old content is gone from the start of the
    // file.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(Entries(out.path()), std::vector<std::string>{"speech.wav"});
}

// Runs one job with a single channel beside one with two channels of different formats, and checks
// the shares each of them reported, from the 0.0 noted at its start to the last one.
TEST_F(BatchTest, ProgressOnlyGrowsAndEndsComplete)
{
    const Recordings& r = Recordings::Get();
    Job two = JobOf(TargetType::Kor, r.SpeechAs("speech.flac"), out / "two.bin");
    two.channel2 = SecondChannel(r.SpeechAs("speech-11k.aiff", "-r 11025"));
    const std::vector<Job> jobs = {JobOf(TargetType::Moh, r.music(), out / "one.wav"), two};
    Recorder recorder;
    ASSERT_EQ(RunBatch(jobs, 2, TestSettings(work.path().string()), &recorder).converted, 2u);
    for (const auto& [index, shares] : recorder.shares) {
        SCOPED_TRACE(index);
        // At least eleven entries, the starting 0.0 among them, so a job that only reported its
        // end would not pass.
        ASSERT_GT(shares.size(), 10u);
        // Finds the first share smaller than the one before it; equal neighbours pass. For 0.0,
        // 0.4, 0.3 it points at the 0.3, and the message reads "at 2: 0.4 then 0.3". The message
        // is only built when the check fails, so the end is never dereferenced.
        const auto drop = std::is_sorted_until(shares.begin(), shares.end());
        EXPECT_TRUE(drop == shares.end())
            << "at " << (drop - shares.begin()) << ": " << *(drop - 1) << " then " << *drop;
        EXPECT_GE(shares.front(), 0.0);
        EXPECT_DOUBLE_EQ(shares.back(), 1.0);
    }
}

TEST(WorkerCount, AsAskedButNeverMoreThanTheJobs)
{
    EXPECT_EQ(WorkerCount(1, 10), 1u);
    EXPECT_EQ(WorkerCount(4, 10), 4u);
    EXPECT_EQ(WorkerCount(4, 2), 2u);
    // Without jobs the count is still 1, not 0.
    EXPECT_EQ(WorkerCount(4, 0), 1u);
    // Asking for 0 means as many workers as the machine has threads. hardware_concurrency may
    // itself return 0 when it cannot tell, hence the max; 1000 jobs keep the cap by jobs out of
    // play.
    EXPECT_EQ(WorkerCount(0, 1000), std::max(1u, std::thread::hardware_concurrency()));
    // The cap by jobs holds for the automatic count as well.
    EXPECT_EQ(WorkerCount(0, 1), 1u);
}

} // namespace
