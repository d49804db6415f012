// The progress display: phase names, shares of a job, the board's lines,
// and what the console prints with and without a terminal.

#include "Console.h"
#include "ConvertFixture.h"
#include "Phases.h"
#include "ProgressBoard.h"

#include "workflow/Wizard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

using namespace sonaris;
using namespace sonaris::convert;
using namespace sonaris::test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

TEST(PhaseName, EveryPreparationPhaseAndTheCut)
{
    // The preparation phases are numbered 10113 to 10121 without a gap, so 10122 lies just past
    // the last. A number with no phase to show gives an empty name rather than an error.
    const std::pair<int, const char*> cases[] = {
        {10113, "removing extra chunks"},
        {10114, "mixing down to mono"},
        {10115, "DC correction and level"},
        {10116, "pre-filtering"},
        {10117, "rate conversion 12/11"},
        {10118, "rate conversion to 8 kHz"},
        {10119, "post-filtering"},
        {10120, "extra filtering"},
        {10121, "normalising"},
        {TextNumber(Status::Cutting), "cutting"},
        {TextNumber(Status::Idle), ""},
        {TextNumber(Status::Failure), ""},
        {0, ""},
        {10122, ""},
    };
    for (const auto& [status, name] : cases)
        EXPECT_EQ(PhaseName(status), name) << status;
}

TEST(StagePlan, SharesFollowTheOrderOfTheStages)
{
    for (bool decode1 : {false, true}) {
        for (bool two : {false, true}) {
            for (bool decode2 : {false, true}) {
                const StagePlan plan(decode1, two, decode2);
                std::vector<Stage> order;
                if (decode1)
                    order.push_back(Stage::Decoding1);
                // Decoding a second recording counts only when there is one; decode2 without two
                // must leave the plan as if it were not set.
                if (two && decode2)
                    order.push_back(Stage::Decoding2);
                order.push_back(Stage::Preparing1);
                if (two)
                    order.push_back(Stage::Preparing2);
                for (Stage s : {Stage::Cutting, Stage::Mixing, Stage::Writing})
                    order.push_back(s);
                // Starts below 0 so that the first share, which is 0, passes.
                double last = -1;
                for (Stage stage : order) {
                    for (double within : {0.0, 0.5, 1.0}) {
                        const double share = plan.ShareAt(stage, within);
                        // Equal shares are allowed, because one stage may end where the next
                        // begins; what must not happen is a step back.
                        EXPECT_GE(share, last);
                        last = share;
                    }
                }
                // Whichever stage comes first starts at 0, so a job without decoding does not open
                // with its bar partly filled.
                EXPECT_DOUBLE_EQ(plan.ShareAt(order.front(), 0), 0.0);
                EXPECT_DOUBLE_EQ(plan.ShareAt(Stage::Writing, 1), 1.0);
                // The preparation is most of the work.
                EXPECT_GT(plan.ShareAt(Stage::Cutting, 0) - plan.ShareAt(Stage::Preparing1, 0), 0.5);
            }
        }
    }
}

TEST(ProgressBoard, OneJobIsOneLine)
{
    ProgressBoard board(1);
    board.Start(0, "greeting.wav");
    board.Update(0, 0.5, "pre-filtering");
    const auto lines = board.Render(80);
    ASSERT_EQ(lines.size(), 1u);
    // Half of the 24 cells are filled, and the short name is padded to 20 columns before the bar.
    EXPECT_EQ(lines[0], "greeting.wav         [############------------]  50%  pre-filtering");
    board.Finish(0, true);
    EXPECT_TRUE(board.Render(80).empty());
}

TEST(ProgressBoard, ABatchHasALineOfItsOwnAndOneLinePerRunningJob)
{
    ProgressBoard board(4);
    board.Start(0, "a.wav");
    board.Start(1, "b.flac");
    board.Update(0, 0.5, "normalising");
    board.Finish(0, true);
    board.Start(2, "c.mp3");
    board.Update(1, 0.25, "decoding");
    board.Update(1, 0.1, "pre-filtering"); // a share never goes back
    // A failed job counts as done too, so jobs 0 and 2 together give the 2 in the batch line.
    board.Finish(2, false);
    const auto lines = board.Render(100);
    // One line for the batch and one for job 1, the only job still running; job 3 was never
    // started and counts just in the total. The batch share is 2.25 / 4 = 56.25 %, shown as 56,
    // and fills 13 of 24 cells, since 13.5 is rounded down.
    ASSERT_EQ(lines.size(), 2u);
    // (2 + 0.25) of 4 done.
    EXPECT_EQ(lines[0], "[#############-----------]  56%  2 of 4 done, 1 failed");
    // The later share of 0.1 is ignored, but the phase name that came with it is taken.
    EXPECT_EQ(lines[1], "b.flac               [######------------------]  25%  pre-filtering");
}

TEST(ProgressBoard, LinesFitTheTerminal)
{
    ProgressBoard board(3);
    board.Start(0, "a-very-long-name-of-a-recording-made-yesterday.wav");
    board.Update(0, 0.3, "rate conversion to 8 kHz");
    // At 10 columns not even the name fits, and the limit must still hold.
    for (size_t width : {100u, 60u, 40u, 10u}) {
        for (const std::string& line : board.Render(width))
            EXPECT_LE(line.size(), width) << line;
    }
    EXPECT_THAT(board.Render(100)[1], HasSubstr("a-very-long-name-of-a-rec..."));
}

TEST(Bar, FillsInProportion)
{
    // The width counts the cells between the brackets. Shares outside 0 to 1 are held to the
    // nearer end: 2 draws a full bar, -1 an empty one.
    EXPECT_EQ(Bar(0, 4), "[----]");
    EXPECT_EQ(Bar(0.5, 4), "[##--]");
    EXPECT_EQ(Bar(1, 4), "[####]");
    EXPECT_EQ(Bar(2, 4), "[####]");
    EXPECT_EQ(Bar(-1, 4), "[----]");
}

TEST(JobProgress, TheRealPhasesOfAConversionInOrder)
{
    // Stereo at 44.1 kHz to KOR: every phase of the chain runs. In memory
    // the phases after the level measurement run together; through the
    // wizard's chain of files each has its own name.
    const struct {
        // Chooses the chain: true runs the phases one by one through files that are kept, false
        // runs them in memory.
        bool keepWork;
        std::vector<std::string> doing;
    } cases[] = {
        {false,
         {"preparing", "measuring the level", "filtering and rate conversion", "normalising", "prepared", "cutting",
          "setting the level", "writing", "done"}},
        {true,
         {"preparing", "mixing down to mono", "DC correction and level", "pre-filtering", "rate conversion 12/11",
          "rate conversion to 8 kHz", "post-filtering", "extra filtering", "normalising", "prepared", "cutting",
          "setting the level", "writing", "done"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keepWork ? "file chain" : "in memory");
        TempDir work;
        TempDir out;
        Job job;
        job.target = TargetType::Kor;
        job.channel1.source = Recordings::Get().music();
        job.output = out / "music.bin";
        RunSettings settings = TestSettings(work.path().string());
        KeepWork(settings, c.keepWork);
        std::vector<std::string> doing;
        std::vector<double> shares;
        // A phase may report several times, so its name is noted only when it differs from the
        // last one, while each share is kept for the order check. The names are copied from the
        // view into strings because they are compared after the run.
        const JobResult result = RunJob(job, settings, [&](double share, std::string_view what) {
            if (doing.empty() || doing.back() != what)
                doing.emplace_back(what);
            shares.push_back(share);
        });
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(doing, c.doing);
        // Covers the whole run, so the share may not fall back even where one stage hands over to
        // the next.
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        EXPECT_DOUBLE_EQ(shares.back(), 1.0);
    }
}

TEST(JobProgress, DecodingComesFirst)
{
    TempDir work;
    TempDir out;
    Job job;
    job.channel1.source = Recordings::Get().SpeechAs("speech.flac");
    job.output = out / "speech.wav";
    std::vector<std::string> doing;
    ASSERT_TRUE(RunJob(job, TestSettings(work.path().string()), [&](double, std::string_view what) {
                    if (doing.empty() || doing.back() != what)
                        doing.emplace_back(what);
                }).ok);
    // Guards the indexed reads below, which would be undefined on a shorter list.
    ASSERT_GE(doing.size(), 3u);
    EXPECT_EQ(doing[0], "decoding");
    EXPECT_EQ(doing[1], "preparing");
    // 22050 Hz mono: no mono conversion, no extra filter for MOH.
    EXPECT_THAT(doing, Not(::testing::Contains("mixing down to mono")));
    EXPECT_THAT(doing, Not(::testing::Contains("extra filtering")));
}

// A console writing into memory instead of the terminal.
class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest()
    {
        // The stream stores the buffer's address and size through these two pointers when it is
        // flushed or closed, so outText and outSize cannot be relied on before that.
        out = open_memstream(&outText, &outSize);
        err = open_memstream(&errText, &errSize);
        jobs.resize(2);
        jobs[0].channel1.source = "in/a.wav";
        jobs[0].output = "out/a.wav";
        jobs[1].channel1.source = "in/b.flac";
        jobs[1].output = "out/b.bin";
        jobs[1].target = TargetType::Kor;
        ok.ok = true;
        // At 16000 bytes a second this is the 3.006 s of the expected lines.
        ok.lengthBytes = 48096;
        failed.error = "too quiet";
        failed.workFolder = "/tmp/sonaris-b.x/";
    }
    ~ConsoleTest() override
    {
        // The streams are closed first: closing still writes to the buffers and updates the
        // pointers. After that the buffers belong to the fixture, which must free them.
        std::fclose(out);
        std::fclose(err);
        std::free(outText);
        std::free(errText);
    }
    // Plays the same batch to each console: job 1 starts while job 0 is running, job 0 succeeds,
    // job 1 fails, then comes the summary. Tests change ok and failed beforehand to vary what is
    // reported.
    void Run(Console& console)
    {
        console.JobStarted(0);
        console.JobProgress(0, 0.3, "pre-filtering");
        console.JobStarted(1);
        console.JobFinished(0, ok);
        console.JobFinished(1, failed);
        console.Summary(BatchOutcome{{ok, failed}, 1, 1});
        // Out and Err read the buffers directly, so without these flushes they could give old or
        // empty text.
        std::fflush(out);
        std::fflush(err);
    }
    std::string Out() const { return std::string(outText, outSize); }
    std::string Err() const { return std::string(errText, errSize); }

    std::vector<Job> jobs;
    JobResult ok;
    JobResult failed;
    char* outText = nullptr;
    size_t outSize = 0;
    char* errText = nullptr;
    size_t errSize = 0;
    std::FILE* out = nullptr;
    std::FILE* err = nullptr;
};

TEST_F(ConsoleTest, WithoutATerminalPlainLinesOnly)
{
    // The two flags are quiet and terminal, in that order. Successes and the summary go to out,
    // failures to err.
    Console console(jobs, false, false, out, err);
    Run(console);
    EXPECT_EQ(Out(), "converted in/a.wav -> out/a.wav (MOH, 3.006 s)\n2 recordings: 1 converted, 1 failed\n");
    EXPECT_EQ(Err(), "sonaris-convert: in/b.flac: too quiet (log kept in /tmp/sonaris-b.x/)\n");
}

TEST_F(ConsoleTest, QuietLeavesOnlyTheErrors)
{
    ok.notices = {"header says 0 bytes, file holds 48000; using 48000"};
    // Quiet wins over the terminal: no board is drawn although the second flag is set, and the
    // notice of the successful job is dropped too.
    Console console(jobs, true, true, out, err);
    Run(console);
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(Err(), "sonaris-convert: in/b.flac: too quiet (log kept in /tmp/sonaris-b.x/)\n");
}

TEST_F(ConsoleTest, NoticesComeBeforeTheLineOfTheirRecording)
{
    ok.notices = {"header says 0 bytes, file holds 48000; using 48000"};
    failed.notices = {"second recording m.wav: header says 9 bytes, file holds 8; using 8"};
    // Changes the remark after the error from the log alone to the log and the intermediate files.
    failed.intermediatesKept = true;
    Console console(jobs, false, false, out, err);
    Run(console);
    EXPECT_EQ(Out(), "converted in/a.wav -> out/a.wav (MOH, 3.006 s)\n2 recordings: 1 converted, 1 failed\n");
    EXPECT_EQ(Err(), "sonaris-convert: in/a.wav: header says 0 bytes, file holds 48000; using 48000\n"
                     "sonaris-convert: in/b.flac: second recording m.wav: header says 9 bytes, file holds 8; using 8\n"
                     "sonaris-convert: in/b.flac: too quiet (log and intermediate files kept in /tmp/sonaris-b.x/)\n");
}

TEST_F(ConsoleTest, OnATerminalTheBoardIsDrawnAndClearedAgain)
{
    Console console(jobs, false, true, out, err);
    Run(console);
    const std::string shown = Err();
    // The terminal sequence that erases from the cursor to the end of the screen.
    EXPECT_THAT(shown, HasSubstr("\033[J"));
    EXPECT_THAT(shown, HasSubstr("a.wav"));
    EXPECT_THAT(shown, HasSubstr("pre-filtering"));
    EXPECT_THAT(shown, HasSubstr("0 of 2 done"));
    EXPECT_THAT(shown, HasSubstr("sonaris-convert: in/b.flac: too quiet"));
    // It ends with the board taken away.
    EXPECT_EQ(shown.substr(shown.size() - 3), "\033[J");
}

TEST(ConsoleLines, NameTheFilesTheTargetAndTheLength)
{
    Job job;
    job.channel1.source = "speech.wav";
    job.channel2 = SecondChannel("music.flac");
    job.output = "mix.wav";
    job.target = TargetType::Lun;
    JobResult result;
    result.ok = true;
    // 1360000 / 16000 is 85, a whole number of seconds and so printed without decimals.
    result.lengthBytes = 1360000;
    EXPECT_EQ(Console::SuccessLine(job, result), "converted speech.wav with music.flac -> mix.wav (LUN, 85 s)");
    result.workFolder = "/tmp/w/";
    EXPECT_EQ(Console::SuccessLine(job, result),
              "converted speech.wav with music.flac -> mix.wav (LUN, 85 s); working folder /tmp/w/");
    // A fresh result clears the working folder set above, so the failure line has no remark about
    // a kept log. The line names the first recording alone, though the job still has a second one.
    result = JobResult{};
    result.error = "cannot open: No such file or directory";
    EXPECT_EQ(Console::FailureLine(job, result), "sonaris-convert: speech.wav: cannot open: No such file or directory");
}

} // namespace
