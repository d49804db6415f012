// The page of step 4: opening its sections, the delay limit and the reduction.

#include "WorkflowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAreArray;

namespace {

// A preview that records being stopped.
class PlayingPanel : public PlayerPanel {
public:
    PlayState playState() const override { return state; }
    void StopPlayback(bool quiet) override
    {
        stops.push_back(quiet);
        // Dropping to Idle here means one playback yields one recorded stop, so a test has to set
        // the state again before each change that should find the preview running.
        state = Idle;
    }
    PlayState state = Playing;
    std::vector<bool> stops;
};

// Keeps one window and at most one page per test on the state inherited from WorkflowTest. A test
// fills the state and writes the cut files first, then calls Open, because the page takes its
// values from them while it is being opened.
class Step4 : public WorkflowTest {
protected:
    // Two sections of `bytes1` and `bytes2` bytes, as step 3 cut them.
    void TwoSections(uint32_t bytes1, uint32_t bytes2)
    {
        state.sourceCount = 2;
        state.channels[0].selBegin = 0;
        state.channels[0].selEnd = bytes1;
        state.channels[1].selBegin = 0;
        state.channels[1].selEnd = bytes2;
        // The selection ends and the file bodies get the same byte counts. WritePrepared writes
        // bytes / 2 samples, so an odd count would leave the body one byte short of the selection.
        WritePrepared(TempFile::Cut1, bytes1);
        WritePrepared(TempFile::Cut2, bytes2);
    }

    Step4Page& Open()
    {
        // The timer callback is empty, so nothing fires by itself and a test calls OnTimer by
        // hand. An older page is destroyed only after the new one is built, which would mix their
        // log lines unless the test resets it first.
        page = std::make_unique<Step4Page>(window.wizard(), window.CreateTimer(Step4Page::TimerId, [] {}));
        return *page;
    }

    // Declared before the page so that it is destroyed after it; the page is built on this
    // window's wizard and timer.
    HeadlessWizard window{state};
    std::unique_ptr<Step4Page> page;
};

TEST_F(Step4, OpeningWithTwoSectionsEnablesBothButtons)
{
    TwoSections(494400, 163200);
    // The ten bytes beyond three seconds, 48010 in all, must vanish in the whole seconds shown:
    // 48010 / 16000 gives 3.
    state.delay2 = 3 * 16000 + 10;
    state.channels[0].level = -5;
    state.channels[1].level = -12;
    Step4Page& p = Open();
    EXPECT_TRUE(p.sectionsOpen);
    // 494400 / 16000 is 30.9 and 163200 / 16000 is 10.2; both are cut down, not rounded.
    EXPECT_EQ(p.channels[0].durationSeconds, 30u);
    EXPECT_EQ(p.channels[1].durationSeconds, 10u);
    EXPECT_EQ(p.delaySeconds, 3);
    EXPECT_EQ(p.channels[0].levelPos, -5);
    EXPECT_EQ(p.channels[1].levelPos, -12);
    EXPECT_EQ(state.channels[0].section.fileName, Path(TempFile::Cut1));
    EXPECT_EQ(state.channels[1].section.fileName, Path(TempFile::Cut2));
    EXPECT_THAT(window.timerStarts, ElementsAreArray({std::pair<int, int>{9, 50}}));
    EXPECT_THAT(LogLines(), ElementsAreArray({"Step4: Dialog entered", "Dialog: Next 1, Back 1"}));

    // The settling timer enables the buttons once more.
    p.OnTimer();
    EXPECT_THAT(LogLines(),
                ElementsAreArray({"Step4: Dialog entered", "Dialog: Next 1, Back 1", "Dialog: Next 1, Back 1"}));

    // Destroying the page writes the closing line, and the reference p must not be used from here
    // on.
    page.reset();
    EXPECT_EQ(LogLines().back(), "Step4: Dialog closed");
    // The jobs that leave the step have run by then: both sections close.
    EXPECT_FALSE(state.channels[0].section.allowedOps & IsOpen);
    EXPECT_FALSE(state.channels[1].section.allowedOps & IsOpen);
}

TEST_F(Step4, SectionDurationIsShownInWholeSeconds)
{
    TwoSections(95998, 32000);
    // 95999 bytes are one short of six seconds at 16000 bytes each, so rounding to the nearest
    // second would show 6 instead of 5.
    state.channels[0].selEnd = 95999;
    EXPECT_EQ(Open().channels[0].durationSeconds, 5u);
}

TEST_F(Step4, OpeningCreatesThePlayerWhenPlaybackIsAvailable)
{
    TwoSections(32000, 16000);
    // The fixture turns playback off, so it has to be turned on before the page opens.
    state.playbackAvailable = 1;
    Open();
    EXPECT_TRUE(window.playerPanelOpen);
}

struct OpenFailure {
    const char* name;
    const char* missing;
    const char* line;
};

TEST_F(Step4, SectionThatCannotBeOpenedLocksTheWizard)
{
    const OpenFailure cases[] = {
        {"section 1", TempFile::Cut1, "Step4 (1): #Open: Cannot open file (2)"},
        {"section 2", TempFile::Cut2, "Step4 (2): #Open: Cannot open file (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round's page must write its closing line before the log size is taken
        // below, or that line would show up among the expected ones.
        page.reset();
        // Writes both files anew, which also brings back the one removed in the previous round.
        TwoSections(32000, 16000);
        std::filesystem::remove(Path(c.missing));
        // With playback available, a closed player panel can only be put down to the section that
        // failed to open.
        state.playbackAvailable = 1;
        // The window is shared by both rounds, so its recorded flags and timer starts are reset by
        // hand.
        window.playerPanelOpen = false;
        window.timerStarts.clear();
        const size_t before = LogSize();
        Step4Page& p = Open();
        EXPECT_THAT(LogFrom(before), ElementsAreArray({std::string("Step4: Dialog entered"), std::string(c.line),
                                                       std::string("Dialog: Next 0, Back 0")}));
        EXPECT_FALSE(p.sectionsOpen);
        EXPECT_EQ(window.status, Status::Failure);
        EXPECT_EQ(window.navigationCode(), Nav::None);
        EXPECT_FALSE(window.playerPanelOpen);
        EXPECT_TRUE(window.timerStarts.empty());
    }
}

// The sections differ by 494400 - 163200 = 331200 bytes, or 20.7 seconds, and only the whole
// seconds count: 20 is accepted and 21 refused. A refusal shows the limit, logs nothing and leaves
// the last accepted delay, 5 seconds or 80000 bytes, in both the state and the page.
TEST_F(Step4, DelayIsLimitedByTheDifferenceOfTheSections)
{
    TwoSections(494400, 163200); // 30.9 s and 10.2 s: at most 20 s
    Step4Page& p = Open();

    size_t before = LogSize();
    EXPECT_TRUE(p.ChangeDelay(20));
    EXPECT_EQ(state.delay2, 320000u);
    EXPECT_THAT(LogFrom(before), ElementsAreArray({"Step4: Set delay to 320000 bytes"}));

    EXPECT_TRUE(p.ChangeDelay(5));
    before = LogSize();
    EXPECT_FALSE(p.ChangeDelay(21));
    EXPECT_THAT(window.limitBoxes, ElementsAreArray({std::pair<int, int>{10149, 20}}));
    EXPECT_EQ(state.delay2, 80000u);
    EXPECT_EQ(p.delaySeconds, 5);
    EXPECT_TRUE(LogFrom(before).empty());

    before = LogSize();
    EXPECT_TRUE(p.ChangeDelay(0));
    EXPECT_EQ(state.delay2, 0u);
    EXPECT_EQ(p.delaySeconds, 0);
    EXPECT_THAT(LogFrom(before), ElementsAreArray({"Step4: Set delay to 0 bytes"}));
}

TEST_F(Step4, DelayOutsideTheFieldsRangeIsIgnored)
{
    TwoSections(494400, 163200);
    Step4Page& p = Open();
    p.ChangeDelay(4);
    const size_t before = LogSize();
    // 1201 is also above the 20 seconds these sections allow, yet no limit box appears, unlike for
    // 21 seconds in the test before. The field's own range therefore takes precedence over the
    // difference of the sections.
    for (int32_t seconds : {-1, 1201}) {
        SCOPED_TRACE(seconds);
        EXPECT_FALSE(p.ChangeDelay(seconds));
        EXPECT_EQ(state.delay2, 64000u);
    }
    EXPECT_TRUE(LogFrom(before).empty());
    EXPECT_TRUE(window.limitBoxes.empty());
}

TEST_F(Step4, ReductionFollowsTheChosenEntry)
{
    TwoSections(32000, 16000);
    Step4Page& p = Open();
    // Entries 0 to 10 stand for steps of ten, so 3 gives 30. An index past the last entry, 11, and
    // the index -1 both end at 100.
    const std::pair<int, int32_t> cases[] = {{3, 30}, {0, 0}, {10, 100}, {7, 70}, {11, 100}, {-1, 100}};
    for (const auto& [index, reduction] : cases) {
        SCOPED_TRACE(index);
        // No entry yields 55, so a call that left the reduction alone would be noticed.
        state.reduction1 = 55;
        p.ChangeReduction(index);
        EXPECT_EQ(state.reduction1, reduction);
    }
}

TEST_F(Step4, SettingsChangesStopARunningPreviewFirst)
{
    TwoSections(494400, 163200);
    Step4Page& p = Open();
    PlayingPanel panel;
    window.panel = &panel;
    window.OpenPlayerPanel();
    p.MoveLevel1(-4);
    // A paused preview counts as running and must be stopped too.
    panel.state = PlayerPanel::Paused;
    p.MoveLevel2(-9);
    panel.state = PlayerPanel::Playing;
    p.ChangeDelay(2);
    panel.state = PlayerPanel::Playing;
    p.ChangeReduction(4);
    // From Idle, the change must still take effect but without another stop, which is why five
    // changes leave four entries.
    panel.state = PlayerPanel::Idle;
    p.ChangeReduction(5);
    // The panel is a local that dies before the fixture's window, so it is closed while it still
    // exists.
    window.ClosePlayerPanel();
    EXPECT_THAT(panel.stops, ElementsAreArray({false, false, false, false}));
    EXPECT_EQ(state.channels[0].level, -4);
    EXPECT_EQ(state.channels[1].level, -9);
    EXPECT_EQ(state.delay2, 32000u);
    EXPECT_EQ(state.reduction1, 50);
}

} // namespace
