// The step machine alone, against pages and a window that only record what
// they are asked to do.

#include "WorkflowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAreArray;

namespace {

// Records every call of the sequence on the window and the pages, in order.
class Recorder : public WizardView, public PageHost, public StepJobs {
public:
    // One entry per recorded call, window, page and job calls mixed in a single list. The tests
    // compare the whole list, so the order between, say, a title and a page closing is checked as
    // well. Place() empties it before each move.
    std::vector<std::string> events;
    // The names of the jobs of step 4 that fail.
    std::vector<std::string> failingJobs;

    // The button states are not kept, only that the call came. None of the expected lists below
    // contains "buttons", so a move that sets the buttons through the window makes its case fail.
    void ShowButtons(const NavigationButtons&) override { events.push_back("buttons"); }
    void ShowStatus(TextId text) override { events.push_back("status " + std::to_string(TextNumber(text))); }
    void ShowStepTitle(TextId text) override { events.push_back("title " + std::to_string(TextNumber(text))); }
    // The wait cursor and the two boxes leave no event, so the tests here cannot tell whether they
    // were used.
    void SetWaitCursor(bool) override { }
    void ShowWarningBox(TextId) override { }
    void ShowLimitBox(TextId, int) override { }
    void ShowCloseButton(TextId text) override { events.push_back("close button " + std::to_string(TextNumber(text))); }
    void OpenPlayerPanel() override { events.push_back("player open"); }
    void ClosePlayerPanel() override { events.push_back("player close"); }
    // There is no panel in these tests: whoever asks for one gets null, while opening and closing
    // it is still recorded.
    PlayerPanel* playerPanel() override { return nullptr; }

    void OpenPage(Step step) override { events.push_back("open " + std::to_string(StepNumber(step))); }
    void ClosePage(Step step) override { events.push_back("close " + std::to_string(StepNumber(step))); }
    void ActivatePage(Step step) override { events.push_back("activate " + std::to_string(StepNumber(step))); }
    Step5Page* outputPage() override { return nullptr; }

    // The flag becomes part of the event, which lets a case tell the cut of the first pass ("cut
    // 1") from that of the second ("cut 2").
    void CutSelection(Wizard&, bool first) override { events.push_back(first ? "cut 1" : "cut 2"); }
    bool SetLevelChannel1(Wizard&, const std::string& dest) override { return Job("level1", dest); }
    bool SetLevelChannel2(Wizard&, const std::string& dest) override { return Job("level2", dest); }
    bool MixChannels(Wizard&, const std::string& dest) override { return Job("mix", dest); }
    void GenerateOutput(Wizard&, Step5Page*) override { events.push_back("generate"); }

private:
    // The call is recorded before its result is decided, so a job that fails still appears in the
    // events, together with its destination. It succeeds unless its name is in failingJobs.
    bool Job(const std::string& name, const std::string& dest)
    {
        events.push_back(name + " " + dest);
        return std::find(failingJobs.begin(), failingJobs.end(), name) == failingJobs.end();
    }
};

class Sequence : public WorkflowTest {
protected:
    // Writes the position straight into the state instead of stepping there, so a case can start
    // anywhere, even at the steps 0 and 7 that no page has. The events are cleared but the log is
    // not, which is why the tests remember LogSize() before they move.
    void Place(int step, int32_t sourceCount, int32_t secondPass)
    {
        state.step = static_cast<Step>(step);
        state.sourceCount = sourceCount;
        state.secondPass = secondPass != 0;
        recorder.events.clear();
    }

    // The order of these three members matters: members are constructed in the order they are
    // declared, and each one here is handed those above it. The one recorder serves the wizard as
    // its window and the sequence as both page host and job runner, so all calls land in the same
    // list.
    Recorder recorder;
    Wizard wizard{state, recorder};
    WizardSequence sequence{wizard, recorder, recorder};
};

struct MoveCase {
    const char* name;
    int step;
    int32_t sourceCount;
    int32_t secondPass;
    // Also the number expected in the "Step n requested" log line.
    int newStep;
    int32_t newSecondPass;
    std::vector<std::string> events; // "<dir>" stands for the program directory
};

// Fills in the directory known only at run time. In "level1 <dir>_temp_vol1.wav" the mark is found
// at position 7 and its 5 characters are replaced; no separator is added, so the directory has to
// bring its own. Only the first mark of an entry is replaced, and entries without one stay as they
// are. The list is taken by value, which leaves the case table unchanged.
std::vector<std::string> InDir(std::vector<std::string> events, const std::string& dir)
{
    for (auto& e : events)
        if (auto at = e.find("<dir>"); at != std::string::npos)
            e.replace(at, 5, dir);
    return events;
}

TEST_F(Sequence, ForwardMovesRunTheirJobsAndSwapPages)
{
    // Step 3 is passed twice with two sources, and secondPass tells the passes apart: from step 3
    // with pass 0 the move leads to step 3 again with pass 1, and from there to step 4. With one
    // source it goes to step 4 at once. That single source is also levelled directly into
    // _temp_mix.wav, because there is nothing to mix. The last move differs from the rest: it
    // shows no title and swaps no pages.
    const MoveCase cases[] = {
        {"S1 to S2", 1, 0, 0, 2, 0, {"title 10066", "status 0", "close 1", "open 2", "activate 2"}},
        {"S2 to S3a resets the pass", 2, 2, 1, 3, 0, {"title 10071", "status 0", "close 2", "open 3", "activate 3"}},
        {"S3a to S3b", 3, 2, 0, 3, 1, {"title 10072", "status 0", "cut 1", "close 3", "open 3", "activate 3"}},
        {"S3a to S4 with one source",
         3,
         1,
         0,
         4,
         0,
         {"title 10073", "status 0", "player close", "cut 1", "close 3", "open 4", "activate 4"}},
        {"S3b to S4",
         3,
         2,
         1,
         4,
         1,
         {"title 10068", "status 0", "player close", "cut 2", "close 3", "open 4", "activate 4"}},
        {"S4 to S5 with two sources",
         4,
         2,
         1,
         5,
         1,
         {"title 10069", "status 0", "player close", "level1 <dir>_temp_vol1.wav", "level2 <dir>_temp_vol2.wav",
          "mix <dir>_temp_mix.wav", "close 4", "open 5", "activate 5"}},
        {"S4 to S5 with one source",
         4,
         1,
         0,
         5,
         0,
         {"title 10069", "status 0", "player close", "level1 <dir>_temp_mix.wav", "close 4", "open 5", "activate 5"}},
        {"S5 to S6", 5, 2, 1, 6, 1, {"status 0", "generate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.step, c.sourceCount, c.secondPass);
        // The log grows over all cases of the loop, so only the lines added after this point
        // belong to the move.
        const size_t before = LogSize();
        sequence.StepForward();
        EXPECT_EQ(StepNumber(state.step), c.newStep);
        EXPECT_EQ(state.secondPass, c.newSecondPass != 0);
        EXPECT_THAT(recorder.events, ElementsAreArray(InDir(c.events, state.programDir)));
        EXPECT_EQ(LogFrom(before),
                  std::vector<std::string>{"StepInfo: Step " + std::to_string(c.newStep) + " requested"});
    }
}

TEST_F(Sequence, BackwardMovesSwapPagesWithoutJobs)
{
    // Going back to step 3, the pass follows from the number of sources and not from the old flag.
    // To show this, the two cases from step 4 start with the opposite value: two sources with pass
    // 0 end at pass 1, one source with pass 1 ends at pass 0. The title of step 3 depends on the
    // source count too, 10067 for one source against 10071 for the first of two.
    const MoveCase cases[] = {
        {"S2 to S1", 2, 1, 0, 1, 0, {"title 10065", "status 0", "close 2", "open 1", "activate 1"}},
        {"S3a to S2", 3, 2, 0, 2, 0, {"title 10066", "status 0", "close 3", "open 2", "activate 2"}},
        {"S3b to S3a", 3, 2, 1, 3, 0, {"title 10071", "status 0", "close 3", "open 3", "activate 3"}},
        {"S4 to S3b", 4, 2, 0, 3, 1, {"title 10072", "status 0", "close 4", "open 3", "activate 3"}},
        {"S4 to S3a with one source", 4, 1, 1, 3, 0, {"title 10067", "status 0", "close 4", "open 3", "activate 3"}},
        {"S5 to S4", 5, 2, 1, 4, 1, {"title 10068", "status 0", "close 5", "open 4", "activate 4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.step, c.sourceCount, c.secondPass);
        const size_t before = LogSize();
        sequence.StepBack();
        EXPECT_EQ(StepNumber(state.step), c.newStep);
        EXPECT_EQ(state.secondPass, c.newSecondPass != 0);
        // No job runs on the way back, so no entry holds a path and InDir() is not needed.
        EXPECT_THAT(recorder.events, ElementsAreArray(c.events));
        EXPECT_EQ(LogFrom(before),
                  std::vector<std::string>{"StepInfo: Step " + std::to_string(c.newStep) + " requested"});
    }
}

struct RefusedMove {
    bool forward;
    int step;
    const char* line;
};

TEST_F(Sequence, MovesOutOfRangeOnlyLogAnError)
{
    // Both ends are covered, and the numbers beyond them. Step 6 is refused in both directions, so
    // it cannot be left by either move. The number in each message is the step the sequence stood
    // on, not the one asked for.
    const RefusedMove cases[] = {
        {false, 1, "Dialog: #Error when stepping back (1)"},   {false, 0, "Dialog: #Error when stepping back (0)"},
        {false, 6, "Dialog: #Error when stepping back (6)"},   {true, 6, "Dialog: #Error when stepping forward (6)"},
        {true, 0, "Dialog: #Error when stepping forward (0)"}, {true, 7, "Dialog: #Error when stepping forward (7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts with the second pass set, so that the check below would notice a refused move
        // that resets it.
        Place(c.step, 2, 1);
        const size_t before = LogSize();
        c.forward ? sequence.StepForward() : sequence.StepBack();
        EXPECT_EQ(StepNumber(state.step), c.step);
        EXPECT_TRUE(state.secondPass);
        EXPECT_TRUE(recorder.events.empty());
        // The error is the only line: a refused move does not get as far as logging "StepInfo:
        // Step n requested".
        EXPECT_EQ(LogFrom(before), std::vector<std::string>{c.line});
    }
}

struct FailingJobCase {
    int32_t sourceCount;
    const char* failing;
    // Includes the failing job itself, as it is recorded before it reports failure.
    std::vector<std::string> jobsRun;
};

TEST_F(Sequence, FailingJobOfStep4KeepsStep4)
{
    // The jobs form a chain in which the first failure stops the rest: if level1 fails, neither
    // level2 nor mix is started.
    const FailingJobCase cases[] = {
        {2, "level1", {"level1 <dir>_temp_vol1.wav"}},
        {2, "level2", {"level1 <dir>_temp_vol1.wav", "level2 <dir>_temp_vol2.wav"}},
        {2, "mix", {"level1 <dir>_temp_vol1.wav", "level2 <dir>_temp_vol2.wav", "mix <dir>_temp_mix.wav"}},
        {1, "level1", {"level1 <dir>_temp_mix.wav"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.failing << " with " << c.sourceCount << " sources");
        // Two sources arrive at step 4 with the second pass set, one source without it, as in the
        // forward moves above.
        Place(4, c.sourceCount, c.sourceCount == 2 ? 1 : 0);
        recorder.failingJobs = {c.failing};
        const size_t before = LogSize();
        sequence.StepForward();
        EXPECT_EQ(state.step, Step::Levels);
        // The header of step 5 appears and the player closes before the first job starts, so these
        // events come even when that job fails.
        std::vector<std::string> expected = {"title 10069", "status 0", "player close"};
        for (const auto& job : InDir(c.jobsRun, state.programDir))
            expected.push_back(job);
        // The header shows step 4 again; no page is closed or opened and the
        // buttons are left to the failing job.
        expected.push_back(c.sourceCount == 2 ? "title 10068" : "title 10073");
        EXPECT_THAT(recorder.events, ElementsAreArray(expected));
        // The way back is logged as a request of its own, so a failed move leaves two lines where
        // a successful one leaves one.
        EXPECT_THAT(LogFrom(before), ElementsAreArray({"StepInfo: Step 5 requested", "StepInfo: Step 4 requested"}));
    }
}

TEST_F(Sequence, ReadyMovesToStep6AfterWhichNoMoveIsTaken)
{
    Place(5, 1, 0);
    sequence.StepForward();
    EXPECT_EQ(state.step, Step::Written);
    // Taken after the first move, so its own request line is not among those compared below.
    const size_t before = LogSize();
    sequence.StepForward();
    sequence.StepBack();
    EXPECT_EQ(state.step, Step::Written);
    EXPECT_THAT(LogFrom(before), ElementsAreArray({"Dialog: #Error when stepping forward (6)",
                                                   "Dialog: #Error when stepping back (6)"}));
}

} // namespace
