// The player panel's logic against a recording device: every transition,
// every log line, the files and ranges it plays and the jobs before a mix.

#include "workflow/PreviewPlayer.h"
#include "tests/player/PlayerFakes.h"
#include "workflow/Step4Page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// What the panel shows, as the widget would.
class RecordingView : public PlayerView {
public:
    void ShowPictures(const PanelPictures& p) override
    {
        // Keeps the set as it was passed, where an empty setDelay means that this picture is to
        // stay as it is. setDelayPicture follows just the real changes and so holds what a user
        // would see.
        pictures = p;
        if (p.setDelay)
            setDelayPicture = *p.setDelay;
        ++calls;
    }
    void SetProgressRange(uint32_t maximum) override
    {
        progressRange = maximum;
        ++calls;
    }
    void SetProgressPosition(uint32_t seconds) override
    {
        progressPosition = seconds;
        positions.push_back(seconds);
        ++calls;
    }
    void ShowCaption(TextId text) override
    {
        caption = TextNumber(text);
        ++calls;
    }
    void ShowCheckboxText(TextId text) override
    {
        checkboxText = TextNumber(text);
        ++calls;
    }
    void ShowLabel(std::optional<TextId> text) override
    {
        // An empty label is recorded as 0, which differs from the -1 of a label that was not set
        // at all.
        label = text ? TextNumber(*text) : 0;
        ++calls;
    }
    void ShowTwoSourceControls(bool shown) override
    {
        twoSourceControls = shown;
        ++calls;
    }

    // The starting values are ones an opened panel does not show. If the panel failed to set its
    // pictures, its progress position or its label, the Opening tests would find the grey
    // pictures, 12345 or -1.
    PanelPictures pictures{Picture::PlayGrey, Picture::PlayGrey, Picture::PlayGrey, Picture::PlayGrey,
                           Picture::PlayGrey};
    Picture setDelayPicture = Picture::PlayGrey;
    uint32_t progressRange = 12345;
    uint32_t progressPosition = 12345;
    std::vector<uint32_t> positions;
    int caption = 0;
    int checkboxText = 0;
    int label = -1;
    bool twoSourceControls = false;
    // Counts the calls of every method above. Tests compare it before and after a step to prove
    // that the view was left alone or called exactly once.
    int calls = 0;
};

// Also fits panels in two-source mode, because Idle and Failed show the same pictures in both
// modes. PicturesFor itself is checked against a written table in EveryStateShowsItsPictures.
const PanelPictures IdlePictures = PicturesFor(PlayerPanel::Idle, false, true);
const PanelPictures FailedPictures = PicturesFor(PlayerPanel::Failed, false, true);

// Public members: the tables' steps reach them through a reference.
class Player : public ::testing::Test {
public:
    PreviewPlayer& Open()
    {
        // The new player is complete before the assignment destroys the old one. A test that opens
        // a second panel and depends on the device's listener or on the log lines calls
        // player.reset() first, since closing the old panel clears the listener and writes a line.
        player = std::make_unique<PreviewPlayer>(
            session.wizard, jobs, timers, device, view, [this] { return levelsPage; }, [this] { ++delaysTaken; });
        // Connects the wizard's stop requests with this panel; without it StopPreview and a moved
        // slider would not reach the player.
        session.window.panel = player.get();
        session.window.playerPanelOpen = true;
        return *player;
    }

    // Step 3 with a selection and a playback running from it.
    PreviewPlayer& PlayingOnTrimStep(uint32_t begin, uint32_t end)
    {
        // Selections are in bytes of 16-bit mono sound at 8000 samples a second, so 16000 bytes
        // are one second. The range 0 to 160000 plays for ten seconds.
        session.OnTrimStep(begin, end);
        PreviewPlayer& p = Open();
        p.Play();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns a reference.
        EXPECT_EQ(p.playState(), PlayerPanel::Playing);
        return p;
    }

    // Step 4 with two sources and the preview of channel 1 alone running.
    PreviewPlayer& PlayingChannel1(uint32_t length1, uint32_t length2)
    {
        // Both selections begin at 0, so each length is also the end of its selection. The
        // checkbox is ticked when a panel opens, which makes this the preview of channel 1.
        session.OnLevelsStep(2, 0, length1, 0, length2);
        PreviewPlayer& p = Open();
        p.Play();
        EXPECT_EQ(p.playState(), PlayerPanel::Playing);
        return p;
    }

    // The log grows during the whole test. A test takes the number of panel lines as a mark before
    // it acts and then compares just the lines written after it.
    size_t Mark() const { return session.PlayerLineCount(); }
    std::vector<std::string> LinesSince(size_t mark) const { return session.PlayerLines(mark); }

    PlayerSession session;
    RecordingDevice device;
    ManualTimers timers;
    RecordingJobs jobs;
    RecordingView view;
    // Read through the function given to the player, at the moment the player asks. Tests without
    // a page leave it null; a test that sets it must destroy the player before the page.
    Step4Page* levelsPage = nullptr;
    int delaysTaken = 0;
    // Declared last so that it is destroyed first. Its closing still stops the device and writes
    // to the log, so session, device, timers and view have to be alive then.
    std::unique_ptr<PreviewPlayer> player;
};

// ---------------------------------------------------------------- opening

struct OpeningCase {
    // Becomes the last part of the test's name, where GoogleTest accepts letters, digits and
    // underscores but no spaces.
    const char* name;
    Step step;
    int sources;
    bool twoSourceControls;
    int caption;
    int label; // 0: empty
    int checkboxText;
};

class Opening : public Player, public ::testing::WithParamInterface<OpeningCase> { };

TEST_P(Opening, ShowsTheControlsAndTextsOfTheStep)
{
    const OpeningCase& c = GetParam();
    session.state.step = c.step;
    session.state.sourceCount = c.sources;
    PreviewPlayer& p = Open();
    EXPECT_EQ(p.playState(), PlayerPanel::Idle);
    // Two sources alone are not enough: TrimSecondSource has two and still shows the simple panel.
    // Two-source mode needs the levels step as well.
    EXPECT_EQ(p.twoSourceMode(), c.twoSourceControls);
    EXPECT_TRUE(p.onlyChannel1());
    EXPECT_EQ(view.twoSourceControls, c.twoSourceControls);
    EXPECT_EQ(view.pictures, IdlePictures);
    EXPECT_EQ(view.progressPosition, 0u);
    EXPECT_EQ(view.caption, c.caption);
    EXPECT_EQ(view.label, c.label);
    EXPECT_EQ(view.checkboxText, c.checkboxText);
    EXPECT_THAT(session.PlayerLines(), ElementsAre("Player: Dialog entered"));
    // The panel creates its one timer when it opens but does not start it, and sends the device
    // nothing before the first play.
    ASSERT_EQ(timers.timers.size(), 1u);
    EXPECT_EQ(timers.timers[0]->id, 8);
    EXPECT_FALSE(timers.timers[0]->running);
    EXPECT_THAT(device.commands, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Steps, Opening,
                         ::testing::Values(OpeningCase{"Trim", Step::Trim, 1, false, 10176, 0, 0},
                                           OpeningCase{"TrimSecondSource", Step::Trim, 2, false, 10176, 0, 0},
                                           OpeningCase{"LevelsOneSource", Step::Levels, 1, false, 10176, 0, 0},
                                           OpeningCase{"LevelsTwoSources", Step::Levels, 2, true, 10179, 10177, 10178}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Player, ReloadingTextsFollowsTheCheckbox)
{
    session.OnLevelsStep(2, 0, 160000, 0, 32000);
    PreviewPlayer& p = Open();
    // Unticking changes the caption from 10179 to 10176, the one that a panel without the checkbox
    // has. Reloading the texts must keep that choice instead of going back to the caption of a
    // freshly opened panel.
    p.OnlyChannel1Clicked(false);
    EXPECT_EQ(view.caption, 10176);
    p.ReloadTexts();
    EXPECT_EQ(view.caption, 10176);
    EXPECT_EQ(view.label, 10177);
    p.OnlyChannel1Clicked(true);
    EXPECT_EQ(view.caption, 10179);
}

// ---------------------------------------------------------------- pictures

struct PictureRow {
    PlayerPanel::PlayState state;
    bool twoSourceMode;
    bool onlyChannel1;
    PanelPictures pictures;
};

TEST(PanelPictures, EveryStateShowsItsPictures)
{
    using P = Picture;
    // An empty picture for set delay means no change. Playing outside two-source mode uses it,
    // since the button has no part there; in two-source mode the picture is live just while
    // channel 1 plays alone.
    const std::optional<P> unchanged;
    const PictureRow rows[] = {
        {PlayerPanel::Idle, false, true, {P::Play, P::PauseGrey, P::StopGrey, P::ForwardGrey, P::SetDelayGrey}},
        {PlayerPanel::Idle, true, true, {P::Play, P::PauseGrey, P::StopGrey, P::ForwardGrey, P::SetDelayGrey}},
        {PlayerPanel::Idle, true, false, {P::Play, P::PauseGrey, P::StopGrey, P::ForwardGrey, P::SetDelayGrey}},
        {PlayerPanel::Playing, false, true, {P::PlayGrey, P::Pause, P::Stop, P::Forward, unchanged}},
        {PlayerPanel::Playing, false, false, {P::PlayGrey, P::Pause, P::Stop, P::Forward, unchanged}},
        {PlayerPanel::Playing, true, true, {P::PlayGrey, P::Pause, P::Stop, P::Forward, P::SetDelay}},
        {PlayerPanel::Playing, true, false, {P::PlayGrey, P::Pause, P::Stop, P::Forward, P::SetDelayGrey}},
        {PlayerPanel::Paused, false, true, {P::Play, P::PauseGrey, P::Stop, P::ForwardGrey, P::SetDelayGrey}},
        {PlayerPanel::Paused, true, true, {P::Play, P::PauseGrey, P::Stop, P::ForwardGrey, P::SetDelayGrey}},
        {PlayerPanel::Failed, false, true, {P::PlayGrey, P::PauseGrey, P::StopGrey, P::ForwardGrey, P::SetDelayGrey}},
        {PlayerPanel::Failed, true, true, {P::PlayGrey, P::PauseGrey, P::StopGrey, P::ForwardGrey, P::SetDelayGrey}},
    };
    for (const PictureRow& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "state " << row.state << " two " << row.twoSourceMode << " only " << row.onlyChannel1);
        EXPECT_EQ(PicturesFor(row.state, row.twoSourceMode, row.onlyChannel1), row.pictures);
    }
}

// ---------------------------------------------------------------- playing

TEST_F(Player, PlayOnTheTrimStepPlaysTheSelectionOfThePreparedFile)
{
    session.OnTrimStep(16000, 176000);
    PreviewPlayer& p = Open();
    p.Play();
    EXPECT_EQ(p.playState(), PlayerPanel::Playing);
    // The order matters: the file must be open before its time format can be set, and the format
    // must be bytes before a range in bytes is played.
    EXPECT_THAT(device.commands,
                ElementsAre("Open " + session.Path("_temp_res1.wav"), "Set bytes", "Play 16000-176000"));
    // 176000 - 16000 = 160000 bytes, which at 16000 bytes a second make the range 10.
    EXPECT_EQ(view.progressRange, 10u);
    EXPECT_EQ(view.pictures, PicturesFor(PlayerPanel::Playing, false, true));
    // Started once, with 1000 milliseconds, so each tick stands for one second of the progress
    // bar.
    EXPECT_EQ(timers.timers[0]->starts, std::vector<int>{1000});
    EXPECT_TRUE(timers.Running(8));
    EXPECT_THAT(jobs.calls, IsEmpty());
    EXPECT_THAT(session.PlayerLines(),
                ElementsAre("Player: Dialog entered", "Player: Playing from 16000 to 176000 ..."));
}

TEST_F(Player, TheSecondPassPlaysTheSecondPreparedFile)
{
    // In the second pass the file and the selection come from channels[1]: 64000 - 32000 = 32000
    // bytes, or two seconds.
    session.OnTrimStep(32000, 64000, true);
    Open().Play();
    EXPECT_THAT(device.commands,
                ElementsAre("Open " + session.Path("_temp_res2.wav"), "Set bytes", "Play 32000-64000"));
    EXPECT_EQ(view.progressRange, 2u);
}

// Two seconds at an edge of the selection, or all of a shorter one; on the
// levels step the edges are not the player's to play.
TEST_F(Player, AnEdgeOfTheSelectionPlaysTwoSecondsThere)
{
    struct EdgeCase {
        uint32_t begin;
        uint32_t end;
        SelectionEdge edge;
        const char* play;
    };
    // Two seconds are 32000 bytes. The first edge runs from 16000 to 16000 + 32000 = 48000, the
    // last from 176000 - 32000 = 144000 to the end. The selection from 16000 to 32000 lasts one
    // second, so both edges play all of it.
    const EdgeCase cases[] = {
        {16000, 176000, SelectionEdge::Begin, "Play 16000-48000"},
        {16000, 176000, SelectionEdge::End, "Play 144000-176000"},
        {16000, 32000, SelectionEdge::Begin, "Play 16000-32000"},
        {16000, 32000, SelectionEdge::End, "Play 16000-32000"},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.play);
        device.commands.clear();
        session.OnTrimStep(c.begin, c.end);
        PreviewPlayer& p = Open();
        p.PlayEdge(c.edge);
        EXPECT_EQ(p.playState(), PlayerPanel::Playing);
        // Open, Set and Play make three. The previous pass ended with StopPlayback, so its player
        // adds no Stop or Close when Open replaces it.
        ASSERT_EQ(device.commands.size(), 3u);
        EXPECT_EQ(device.commands[2], c.play);
        // Played again while playing: the edge starts anew.
        p.PlayEdge(c.edge);
        // Looks at the last command alone, because the restart sends further commands before it.
        EXPECT_EQ(device.commands.back(), c.play);
        p.StopPlayback(true);
    }
}

struct MixCase {
    const char* name;
    bool onlyChannel1;
    // Each entry is a job and a file name with a space between them. The test puts the session's
    // folder in front of the name, since that folder is not known until it runs.
    std::vector<std::string> jobs;
};

class LevelsPreview : public Player, public ::testing::WithParamInterface<MixCase> { };

TEST_P(LevelsPreview, RunsTheJobsThenPlaysTheWholeMix)
{
    const MixCase& c = GetParam();
    // Channel 1's selection begins at 48000 and is 480000 bytes long, which gives the 30 seconds
    // expected below, with or without channel 2. The offset does not reach the play command,
    // because the mix file is played from its start.
    session.OnLevelsStep(2, 48000, 48000 + 480000, 0, 160000);
    PreviewPlayer& p = Open();
    if (!c.onlyChannel1)
        p.OnlyChannel1Clicked(false);
    p.Play();
    std::vector<std::string> expectedJobs;
    // Turns "MixChannels _temp_mix.wav" into "MixChannels " followed by the full path, the form in
    // which RecordingJobs notes its calls.
    for (const std::string& job : c.jobs)
        expectedJobs.push_back(job.substr(0, job.find(' ')) + " " + session.Path(job.substr(job.find(' ') + 1)));
    EXPECT_THAT(jobs.calls, ElementsAreArray(expectedJobs));
    EXPECT_THAT(device.commands, ElementsAre("Open " + session.Path("_temp_mix.wav"), "Set bytes", "Play all"));
    EXPECT_EQ(view.progressRange, 30u);
    EXPECT_EQ(p.playState(), PlayerPanel::Playing);
    EXPECT_EQ(view.setDelayPicture, c.onlyChannel1 ? Picture::SetDelay : Picture::SetDelayGrey);
    EXPECT_EQ(session.PlayerLines().back(), "Player: Playing ...");
}

// Channel 1 alone is written straight to the mix file. With both channels each gets a file of its
// own, and the mix comes last because it is made from the two. The device opens _temp_mix.wav in
// either case.
INSTANTIATE_TEST_SUITE_P(Choices, LevelsPreview,
                         ::testing::Values(MixCase{"Channel1Alone", true, {"SetLevelChannel1 _temp_mix.wav"}},
                                           MixCase{"BothChannels",
                                                   false,
                                                   {"SetLevelChannel1 _temp_vol1.wav",
                                                    "SetLevelChannel2 _temp_vol2.wav", "MixChannels _temp_mix.wav"}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Player, LevelsStepWithOneSourcePlaysChannel1Alone)
{
    // With one source there is no checkbox to untick and no second job. 64000 bytes are four
    // seconds.
    session.OnLevelsStep(1, 0, 64000);
    Open().Play();
    EXPECT_THAT(jobs.calls, ElementsAre("SetLevelChannel1 " + session.Path("_temp_mix.wav")));
    EXPECT_EQ(view.progressRange, 4u);
}

struct JobFailure {
    const char* failing;
    // Includes the failing job, because RecordingJobs notes a call before it answers. The jobs
    // after it must not run.
    size_t jobsRun;
};

TEST_F(Player, AFailingJobOpensNoDeviceAndFails)
{
    const JobFailure cases[] = {{"SetLevelChannel1", 1}, {"SetLevelChannel2", 2}, {"MixChannels", 3}};
    for (const JobFailure& c : cases) {
        SCOPED_TRACE(c.failing);
        player.reset();
        jobs.calls.clear();
        jobs.failing = c.failing;
        device.commands.clear();
        session.OnLevelsStep(2, 0, 160000, 0, 32000);
        PreviewPlayer& p = Open();
        // Without this only the first of the three jobs would be due, and the other two failures
        // could not happen.
        p.OnlyChannel1Clicked(false);
        // Taken after Open, so the line written when the panel opens does not count.
        const size_t mark = Mark();
        p.Play();
        EXPECT_EQ(jobs.calls.size(), c.jobsRun);
        EXPECT_THAT(device.commands, IsEmpty());
        EXPECT_EQ(p.playState(), PlayerPanel::Failed);
        EXPECT_EQ(view.pictures, FailedPictures);
        // The job wrote its own line; the panel adds none.
        EXPECT_THAT(LinesSince(mark), IsEmpty());
    }
}

// A step that has nothing to preview ends in Failed before the device is used, and the line
// carries the step's number.
TEST_F(Player, PlayOutsideTheTrimAndLevelsStepsIsAnIllegalStep)
{
    for (Step step : {Step::Sources, Step::Output}) {
        SCOPED_TRACE(::testing::Message() << step);
        player.reset();
        session.state.step = step;
        PreviewPlayer& p = Open();
        const size_t mark = Mark();
        p.Play();
        EXPECT_EQ(p.playState(), PlayerPanel::Failed);
        EXPECT_EQ(view.pictures, FailedPictures);
        EXPECT_THAT(LinesSince(mark), ElementsAre(std::string("Player: #Illegal Step value detected (") +
                                                  std::to_string(StepNumber(step)) + ")"));
        EXPECT_THAT(device.commands, IsEmpty());
    }
}

struct CommandFailure {
    const char* command;
    uint32_t error;
    const char* line;
    // Stop and Close are sent even when Open itself has failed. The device answers both with
    // NotOpen, and the panel neither logs that nor lets it replace the first error.
    std::vector<std::string> commands; // after Open
};

TEST_F(Player, ADeviceCommandThatFailsStopsFirstThenFails)
{
    const CommandFailure cases[] = {
        {"Open", 0x0102, "Player: #Open command failed with error 0102", {"Stop", "Close"}},
        {"Set", 0x0101, "Player: #Set command failed with error 0101", {"Set bytes", "Stop", "Close"}},
        {"Play",
         0x0104,
         "Player: #Play command failed with error 0104",
         {"Set bytes", "Play 0-32000", "Stop", "Close"}},
        {"Play",
         0xABCD,
         "Player: #Play command failed with error ABCD",
         {"Set bytes", "Play 0-32000", "Stop", "Close"}},
    };
    for (const CommandFailure& c : cases) {
        SCOPED_TRACE(c.line);
        player.reset();
        // A fresh device drops the commands, the failures, the open flag and the listener of the
        // case before. It has to be replaced after the old player is gone and before the new one
        // is opened.
        device = RecordingDevice();
        device.failures[c.command] = c.error;
        session.OnTrimStep(0, 32000);
        PreviewPlayer& p = Open();
        const size_t mark = Mark();
        p.Play();
        std::vector<std::string> expected{"Open " + session.Path("_temp_res1.wav")};
        expected.insert(expected.end(), c.commands.begin(), c.commands.end());
        EXPECT_THAT(device.commands, ElementsAreArray(expected));
        EXPECT_EQ(p.playState(), PlayerPanel::Failed);
        EXPECT_EQ(view.pictures, FailedPictures);
        EXPECT_EQ(view.progressPosition, 0u);
        EXPECT_FALSE(timers.Running(8));
        // The stop is logged before the error. The number is written with four hexadecimal digits
        // in capitals, filled up with zeros: 0x0102 gives 0102.
        EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Stopped ...", c.line));
    }
}

TEST_F(Player, PlayWithADeviceLeftOpenStopsItFirst)
{
    session.OnTrimStep(0, 32000);
    PreviewPlayer& p = Open();
    // Makes the device look open although this panel has played nothing. Play must stop and close
    // it before it opens its own file, and it logs that stop even from Idle.
    device.open = true;
    const size_t mark = Mark();
    p.Play();
    EXPECT_THAT(device.commands,
                ElementsAre("Stop", "Close", "Open " + session.Path("_temp_res1.wav"), "Set bytes", "Play 0-32000"));
    EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Stopped ...", "Player: Playing from 0 to 32000 ..."));
}

// ------------------------------------------------------------ transitions

TEST_F(Player, PauseAndResume)
{
    PreviewPlayer& p = PlayingOnTrimStep(0, 160000);
    size_t mark = Mark();
    p.Pause();
    EXPECT_EQ(p.playState(), PlayerPanel::Paused);
    EXPECT_FALSE(timers.Running(8));
    EXPECT_EQ(view.pictures, PicturesFor(PlayerPanel::Paused, false, true));
    EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Paused ..."));

    mark = Mark();
    p.Play();
    EXPECT_EQ(p.playState(), PlayerPanel::Playing);
    EXPECT_TRUE(timers.Running(8));
    EXPECT_EQ(view.pictures, PicturesFor(PlayerPanel::Playing, false, true));
    EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Continue playing ..."));
    // Play in the paused state continues the open file: the last command is Resume, not a new Open
    // or Play.
    EXPECT_EQ(device.commands.back(), "Resume");
}

TEST_F(Player, PauseAtFiveThenPlayShowsSevenOnTheNextTick)
{
    PreviewPlayer& p = PlayingOnTrimStep(0, 320000);
    for (int i = 0; i < 5; ++i)
        timers.Tick(8);
    EXPECT_EQ(view.progressPosition, 5u);
    p.Pause();
    timers.Tick(8); // a stopped timer does not tick; nothing counts while paused
    EXPECT_EQ(p.elapsedSeconds(), 5u);
    p.Play();
    // Resuming adds a second to the count that the bar does not show at once. It still stands at 5
    // here, and the next tick takes it to 7 without showing 6.
    EXPECT_EQ(view.progressPosition, 5u);
    timers.Tick(8);
    EXPECT_EQ(view.progressPosition, 7u);
}

// toState leads from a running playback to the state to be stopped, and stop does the stopping.
// Both also get the fixture, since the page's request goes through the session and the end of
// playback through the device.
struct StopCase {
    const char* name;
    std::function<void(PreviewPlayer&, Player&)> toState;
    std::function<void(PreviewPlayer&, Player&)> stop;
};

TEST_F(Player, EveryWayOfStoppingReturnsToIdle)
{
    const auto playing = [](PreviewPlayer&, Player&) {};
    const auto paused = [](PreviewPlayer& p, Player&) { p.Pause(); };
    const auto stopButton = [](PreviewPlayer& p, Player&) { p.Stop(); };
    const auto pageRequest = [](PreviewPlayer&, Player& t) { t.session.wizard.StopPreview(); };
    const auto checkbox = [](PreviewPlayer& p, Player&) { p.OnlyChannel1Clicked(false); };
    // After the device reports the end it is still open, so the panel has to send Stop and Close
    // here too.
    const auto ended = [](PreviewPlayer&, Player& t) { t.device.Notify(AudioDevice::Notice::Ended); };
    const StopCase cases[] = {
        {"stop button while playing", playing, stopButton},
        {"stop button while paused", paused, stopButton},
        {"page while playing", playing, pageRequest},
        {"page while paused", paused, pageRequest},
        {"checkbox while playing", playing, checkbox},
        {"checkbox while paused", paused, checkbox},
        {"end of playback", playing, ended},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        player.reset();
        device = RecordingDevice();
        PreviewPlayer& p = PlayingOnTrimStep(16000, 176000);
        // Moves the bar to 1, so that the 0 expected after the stop is a real change.
        timers.Tick(8);
        c.toState(p, *this);
        // Cleared after toState, or the Pause of the paused cases would be among the commands
        // compared below.
        device.commands.clear();
        const size_t mark = Mark();
        c.stop(p, *this);
        EXPECT_EQ(p.playState(), PlayerPanel::Idle);
        EXPECT_THAT(device.commands, ElementsAre("Stop", "Close"));
        EXPECT_FALSE(timers.Running(8));
        EXPECT_EQ(view.pictures, IdlePictures);
        EXPECT_EQ(view.progressPosition, 0u);
        EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Stopped ..."));
    }
}

TEST_F(Player, StopInIdleOnlyShowsThePicturesAgain)
{
    session.OnTrimStep(0, 32000);
    PreviewPlayer& p = Open();
    const int calls = view.calls;
    const size_t mark = Mark();
    p.Stop();
    // Exactly one call, the one that shows the pictures. The bar is not reset again, and neither
    // the device nor the log takes part.
    EXPECT_EQ(view.calls, calls + 1);
    EXPECT_EQ(view.pictures, IdlePictures);
    EXPECT_THAT(device.commands, IsEmpty());
    EXPECT_THAT(LinesSince(mark), IsEmpty());
}

TEST_F(Player, ClicksThatDoNotFitTheStateDoNothing)
{
    // Channel 1 has 20 seconds and channel 2 has two, so there is room to go forward and to set a
    // delay. If these clicks do nothing, it is the panel's state that stops them.
    session.OnLevelsStep(2, 0, 320000, 0, 32000);
    PreviewPlayer& p = Open();
    // Idle: pause, forward and set delay.
    p.Pause();
    p.Forward();
    p.SetDelay();
    EXPECT_EQ(p.playState(), PlayerPanel::Idle);
    // Paused: pause, forward and set delay again.
    p.Play();
    p.Pause();
    device.commands.clear();
    // Everything after this mark may write one line, that of the resume; the clicks that do not
    // fit write none.
    const size_t mark = Mark();
    p.Pause();
    p.Forward();
    p.SetDelay();
    EXPECT_EQ(p.playState(), PlayerPanel::Paused);
    // Playing: play.
    p.Play();
    device.commands.clear();
    p.Play();
    EXPECT_EQ(p.playState(), PlayerPanel::Playing);
    EXPECT_THAT(device.commands, IsEmpty());
    EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Continue playing ..."));
}

TEST_F(Player, AFailedPlaybackNoticeStopsAndFails)
{
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        player.reset();
        device = RecordingDevice();
        PreviewPlayer& p = PlayingOnTrimStep(0, 160000);
        if (paused)
            p.Pause();
        const size_t mark = Mark();
        // The error arrives as a notice and not as the answer to a command. The panel reports it
        // as a failed Play with that number, 0107, even when it was paused.
        device.Notify(AudioDevice::Notice::Failed, DeviceError::OutputLost);
        EXPECT_EQ(p.playState(), PlayerPanel::Failed);
        EXPECT_EQ(view.pictures, FailedPictures);
        EXPECT_FALSE(timers.Running(8));
        EXPECT_THAT(LinesSince(mark),
                    ElementsAre("Player: Stopped ...", "Player: #Play command failed with error 0107"));
    }
}

TEST_F(Player, NoticesOfAPlaybackAlreadyStoppedAreIgnored)
{
    PreviewPlayer& p = PlayingOnTrimStep(0, 160000);
    p.Stop();
    const size_t mark = Mark();
    // Late notices can arrive after a stop. Ended must not log a second stop, and Failed must not
    // move an idle panel to Failed.
    device.Notify(AudioDevice::Notice::Ended);
    device.Notify(AudioDevice::Notice::Failed, DeviceError::OutputLost);
    EXPECT_EQ(p.playState(), PlayerPanel::Idle);
    EXPECT_THAT(LinesSince(mark), IsEmpty());
}

struct FailingCommand {
    const char* name;
    // The name under which the device is told to fail. It stays empty in the table of
    // CommandsWithoutAnOpenDeviceAreRejected, which closes the device instead.
    const char* command;
    std::function<void(PreviewPlayer&)> before;
    std::function<void(PreviewPlayer&)> act;
    const char* line;
};

TEST_F(Player, FailuresDuringAPlaybackStopFirstThenFail)
{
    const auto nothing = [](PreviewPlayer&) {};
    const auto pause = [](PreviewPlayer& p) { p.Pause(); };
    const FailingCommand cases[] = {
        {"pause", "Pause", nothing, pause, "Player: #Pause command failed with error 0106"},
        {"resume", "Resume", pause, [](PreviewPlayer& p) { p.Play(); },
         "Player: #Resume command failed with error 0106"},
        {"seek", "Seek", nothing, [](PreviewPlayer& p) { p.Forward(); },
         "Player: #Seek command failed with error 0106"},
        {"play after the seek", "Play", nothing, [](PreviewPlayer& p) { p.Forward(); },
         "Player: #Forward(Play) command failed with error 0106"},
    };
    for (const FailingCommand& c : cases) {
        SCOPED_TRACE(c.name);
        player.reset();
        device = RecordingDevice();
        // 30 seconds leave room for Forward; in a selection of ten seconds or less it would send
        // no command that could fail.
        PreviewPlayer& p = PlayingOnTrimStep(0, 480000);
        c.before(p);
        // Set after the playback has started and the state is prepared. Earlier, the failure of
        // Play would hit the first Play instead of the one after the seek.
        device.failures[c.command] = DeviceError::NotPlaying;
        const size_t mark = Mark();
        c.act(p);
        EXPECT_EQ(p.playState(), PlayerPanel::Failed);
        EXPECT_EQ(view.pictures, FailedPictures);
        EXPECT_FALSE(timers.Running(8));
        EXPECT_FALSE(device.open);
        std::vector<std::string> expected;
        // The seek is logged as soon as it succeeds, so its line stands before the stop when the
        // following Play fails. A seek that fails itself leaves no such line.
        if (std::string(c.command) == "Play")
            expected.push_back("Player: Seek +10 sec ...");
        expected.push_back("Player: Stopped ...");
        expected.push_back(c.line);
        EXPECT_THAT(LinesSince(mark), ElementsAreArray(expected));
    }
}

TEST_F(Player, CommandsWithoutAnOpenDeviceAreRejected)
{
    const FailingCommand cases[] = {
        {"pause", "", [](PreviewPlayer&) {}, [](PreviewPlayer& p) { p.Pause(); }, "Player: #Pause command rejected"},
        {"resume", "", [](PreviewPlayer& p) { p.Pause(); }, [](PreviewPlayer& p) { p.Play(); },
         "Player: #Resume command rejected"},
        {"forward", "", [](PreviewPlayer&) {}, [](PreviewPlayer& p) { p.Forward(); }, "Player: #Seek command rejected"},
    };
    for (const FailingCommand& c : cases) {
        SCOPED_TRACE(c.name);
        player.reset();
        device = RecordingDevice();
        PreviewPlayer& p = PlayingOnTrimStep(0, 480000);
        c.before(p);
        // The device has closed underneath the panel.
        device.open = false;
        device.commands.clear();
        const size_t mark = Mark();
        c.act(p);
        EXPECT_EQ(p.playState(), PlayerPanel::Failed);
        EXPECT_EQ(view.pictures, FailedPictures);
        // The panel checks that the device is open before it sends anything. A rejected command
        // therefore gets no Stop or Close and no "Stopped" line, unlike a command that the device
        // refuses.
        EXPECT_THAT(device.commands, IsEmpty());
        EXPECT_THAT(LinesSince(mark), ElementsAre(c.line));
    }
}

TEST_F(Player, FailedIgnoresTheButtonsUntilSomethingStopsIt)
{
    // Passes true although the box is already ticked: the click itself ends the failure, not a
    // change of the choice.
    const auto checkbox = [](PreviewPlayer& p, Player&) { p.OnlyChannel1Clicked(true); };
    const auto pageRequest = [](PreviewPlayer&, Player& t) { t.session.wizard.StopPreview(); };
    for (const auto& leave : {std::function<void(PreviewPlayer&, Player&)>(checkbox),
                              std::function<void(PreviewPlayer&, Player&)>(pageRequest)}) {
        player.reset();
        device = RecordingDevice();
        // A failing job leads to Failed without opening the device, so any command found later
        // would come from one of the ignored clicks.
        jobs.failing = "SetLevelChannel1";
        session.OnLevelsStep(2, 0, 160000, 0, 32000);
        PreviewPlayer& p = Open();
        p.Play();
        ASSERT_EQ(p.playState(), PlayerPanel::Failed);
        const size_t mark = Mark();
        p.Play();
        p.Pause();
        p.Stop();
        p.Forward();
        p.SetDelay();
        timers.Tick(8);
        EXPECT_EQ(p.playState(), PlayerPanel::Failed);
        EXPECT_EQ(view.pictures, FailedPictures);
        EXPECT_THAT(device.commands, IsEmpty());
        EXPECT_THAT(LinesSince(mark), IsEmpty());

        leave(p, *this);
        EXPECT_EQ(p.playState(), PlayerPanel::Idle);
        EXPECT_EQ(view.pictures, PicturesFor(PlayerPanel::Idle, true, true));
        // The mark is older than the ignored clicks, so this one line also proves that they logged
        // nothing.
        EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Stopped ..."));
    }
}

// ------------------------------------------------------------ edge cases

TEST_F(Player, HalfASecondCountsOnAndEndsInIdle)
{
    PreviewPlayer& p = PlayingOnTrimStep(16000, 24000);
    // 24000 - 16000 = 8000 bytes are half a second, and the whole seconds come to 0. The count
    // still goes to 1, past the range, because the device's notice ends the playback and not the
    // count.
    EXPECT_EQ(view.progressRange, 0u);
    timers.Tick(8);
    EXPECT_EQ(p.elapsedSeconds(), 1u);
    EXPECT_EQ(view.progressPosition, 1u);
    device.Notify(AudioDevice::Notice::Ended);
    EXPECT_EQ(p.playState(), PlayerPanel::Idle);
    EXPECT_EQ(view.progressPosition, 0u);
    EXPECT_EQ(view.pictures, IdlePictures);
    EXPECT_EQ(session.PlayerLines().back(), "Player: Stopped ...");
}

TEST_F(Player, ForwardSeeksTenSecondsAheadWhileThereIsRoom)
{
    {
        SCOPED_TRACE("end 176000: the target is the end");
        PreviewPlayer& p = PlayingOnTrimStep(16000, 176000);
        device.commands.clear();
        const size_t mark = Mark();
        p.Forward();
        // The target is 16000 + 10 * 16000 = 176000. It has to lie before the end, and here it is
        // equal to it, so the click is ignored and the playback goes on.
        EXPECT_THAT(device.commands, IsEmpty());
        EXPECT_EQ(p.elapsedSeconds(), 0u);
        EXPECT_EQ(p.playState(), PlayerPanel::Playing);
        EXPECT_THAT(LinesSince(mark), IsEmpty());
    }
    {
        SCOPED_TRACE("end 200000");
        player.reset();
        device = RecordingDevice();
        PreviewPlayer& p = PlayingOnTrimStep(16000, 200000);
        device.commands.clear();
        const size_t mark = Mark();
        p.Forward();
        // The target 176000 now lies before the end at 200000. The second command names no start,
        // so it plays on from the place the seek reached, up to the end of the selection.
        EXPECT_THAT(device.commands, ElementsAre("Seek 176000", "Play -200000"));
        // The count is set to 0 + 10 - 1 = 9, and the next tick shows 10.
        EXPECT_EQ(p.elapsedSeconds(), 9u);
        EXPECT_EQ(view.progressPosition, 9u);
        EXPECT_EQ(view.pictures, PicturesFor(PlayerPanel::Playing, false, true));
        EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Seek +10 sec ..."));
        timers.Tick(8);
        EXPECT_EQ(view.progressPosition, 10u);
    }
}

TEST_F(Player, ForwardInTheMixCountsFromItsStart)
{
    // The mix begins with channel 1's selection, wherever that lay.
    session.OnLevelsStep(1, 800000, 800000 + 400000);
    PreviewPlayer& p = Open();
    p.Play();
    device.commands.clear();
    p.Forward();
    // The target is 10 * 16000 = 160000 and not 960000, because the mix file holds just the
    // selection. Its end is the end of the file, so the play command needs no range.
    EXPECT_THAT(device.commands, ElementsAre("Seek 160000", "Play all"));
    // The count stands at 9 after the forward, and 15 ticks take it to 24. The next target would
    // be 34 * 16000 = 544000, beyond the 400000 bytes of the mix.
    for (int i = 0; i < 15; ++i)
        timers.Tick(8);
    device.commands.clear();
    p.Forward(); // 24 s + 10 s is past the 25 s of the mix
    EXPECT_THAT(device.commands, IsEmpty());
}

TEST_F(Player, SetDelayTakesTheHeardPositionRoundedDownToTen)
{
    PlayerSession& s = session;
    s.OnLevelsStep(2, 0, 480000, 0, 160000);
    // 240000 samples of two bytes are the 480000 bytes of channel 1's selection, and 80000 samples
    // the 160000 of channel 2's.
    WaveBuilder().Pcm(1, 8000).Data(Noise(240000)).WriteTo(s.Path(TempFile::Cut1));
    WaveBuilder().Pcm(1, 8000).Data(Noise(80000)).WriteTo(s.Path(TempFile::Cut2));
    auto page = std::make_unique<Step4Page>(s.wizard, timers.CreateTimer(Step4Page::TimerId, [] {}));
    levelsPage = page.get();
    PreviewPlayer& p = Open();
    p.Play();
    // Below the room of 480000 - 160000 = 320000, so it is accepted. Cutting off the last digit
    // gives 163840, and 163840 / 16000 = 10.24 gives the page its 10 seconds.
    device.position = 163845;
    device.commands.clear();
    const size_t mark = Mark();
    p.SetDelay();
    // The position is asked for first, while the playback it belongs to is still open.
    EXPECT_THAT(device.commands, ElementsAre("Position", "Stop", "Close"));
    EXPECT_EQ(s.state.delay2, 163840u);
    EXPECT_EQ(page->delaySeconds, 10);
    EXPECT_EQ(delaysTaken, 1);
    EXPECT_EQ(p.playState(), PlayerPanel::Idle);
    EXPECT_EQ(view.pictures, PicturesFor(PlayerPanel::Idle, true, true));
    EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Stopped ...", "Player: Set delay to 163840 bytes"));
    // The player can reach the page through levelsPage, so it has to go before the page does.
    player.reset();
    page.reset();
}

TEST_F(Player, SetDelayNeedsRoomForChannel2BehindIt)
{
    PreviewPlayer& p = PlayingChannel1(480000, 160000);
    // A delay that is already set must survive the refused positions; 0 would not show whether it
    // had been kept.
    session.state.delay2 = 16000;
    const size_t mark = Mark();
    // The room is 480000 - 160000 = 320000, and the position must be below it. The limit itself
    // and anything above are refused without a log line, and the playback goes on.
    for (uint32_t position : {320000u, 400000u}) {
        device.position = position;
        p.SetDelay();
        EXPECT_EQ(p.playState(), PlayerPanel::Playing);
        EXPECT_EQ(session.state.delay2, 16000u);
    }
    device.position = 319999;
    p.SetDelay();
    EXPECT_EQ(session.state.delay2, 319990u);
    EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Stopped ...", "Player: Set delay to 319990 bytes"));
}

TEST_F(Player, AChannel2LongerThanChannel1LeavesRoomForAnyPosition)
{
    // The room wraps around as an unsigned number.
    PreviewPlayer& p = PlayingChannel1(160000, 320000);
    // 160000 - 320000 in 32 bits is 4294807296, so 150005 counts as within the room and is rounded
    // down to 150000.
    device.position = 150005;
    p.SetDelay();
    EXPECT_EQ(session.state.delay2, 150000u);
    EXPECT_EQ(p.playState(), PlayerPanel::Idle);
}

TEST_F(Player, SetDelayWhileTheMixPlaysDoesNothing)
{
    session.OnLevelsStep(2, 0, 480000, 0, 160000);
    PreviewPlayer& p = Open();
    p.OnlyChannel1Clicked(false);
    p.Play();
    // The same position is accepted while channel 1 plays alone. Here the unticked checkbox is
    // what keeps the device from being asked.
    device.position = 163845;
    device.commands.clear();
    const size_t mark = Mark();
    p.SetDelay();
    EXPECT_THAT(device.commands, IsEmpty());
    EXPECT_EQ(session.state.delay2, 0u);
    EXPECT_EQ(p.playState(), PlayerPanel::Playing);
    EXPECT_EQ(view.setDelayPicture, Picture::SetDelayGrey);
    EXPECT_THAT(LinesSince(mark), IsEmpty());
}

TEST_F(Player, AFailedPositionQueryIsOnlyLogged)
{
    PreviewPlayer& p = PlayingChannel1(480000, 160000);
    device.failures["Position"] = DeviceError::NotOpen;
    device.commands.clear();
    const size_t mark = Mark();
    p.SetDelay();
    // Unlike the other commands, a failed position query does not stop the playback. The delay
    // stays as it was, and the line calls the command Status.
    EXPECT_THAT(device.commands, ElementsAre("Position"));
    EXPECT_EQ(p.playState(), PlayerPanel::Playing);
    EXPECT_EQ(session.state.delay2, 0u);
    EXPECT_THAT(LinesSince(mark), ElementsAre("Player: #Status command failed with error 0101"));
}

TEST_F(Player, SetDelayBelongsToTheLevelsStepWithTwoSources)
{
    PreviewPlayer& p = PlayingOnTrimStep(0, 480000);
    device.commands.clear();
    // There is a playback of 30 seconds but no second channel to delay, so the position is not
    // even asked for.
    p.SetDelay();
    EXPECT_THAT(device.commands, IsEmpty());
    EXPECT_EQ(p.playState(), PlayerPanel::Playing);
}

TEST_F(Player, UntickingChannel1WhilePlayingStopsAndTheNextPlayMixes)
{
    PreviewPlayer& p = PlayingChannel1(160000, 32000);
    EXPECT_THAT(jobs.calls, ElementsAre("SetLevelChannel1 " + session.Path("_temp_mix.wav")));
    jobs.calls.clear();
    device.commands.clear();
    const size_t mark = Mark();
    p.OnlyChannel1Clicked(false);
    EXPECT_EQ(p.playState(), PlayerPanel::Idle);
    EXPECT_FALSE(p.onlyChannel1());
    EXPECT_EQ(view.caption, 10176);
    EXPECT_THAT(device.commands, ElementsAre("Stop", "Close"));
    EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Stopped ..."));
    // The jobs run anew for each playback, so the mix file that held channel 1 alone is replaced
    // before the device opens it.
    p.Play();
    EXPECT_THAT(jobs.calls, ElementsAre("SetLevelChannel1 " + session.Path("_temp_vol1.wav"),
                                        "SetLevelChannel2 " + session.Path("_temp_vol2.wav"),
                                        "MixChannels " + session.Path("_temp_mix.wav")));
    EXPECT_EQ(view.setDelayPicture, Picture::SetDelayGrey);
}

TEST_F(Player, AFailingLevelJobStaysFailedUntilASliderMoves)
{
    PlayerSession& s = session;
    s.OnLevelsStep(2, 0, 480000, 0, 160000);
    WaveBuilder().Pcm(1, 8000).Data(Noise(240000)).WriteTo(s.Path(TempFile::Cut1));
    WaveBuilder().Pcm(1, 8000).Data(Noise(80000)).WriteTo(s.Path(TempFile::Cut2));
    auto page = std::make_unique<Step4Page>(s.wizard, timers.CreateTimer(Step4Page::TimerId, [] {}));
    jobs.failing = "SetLevelChannel1";
    PreviewPlayer& p = Open();
    p.Play();
    ASSERT_EQ(p.playState(), PlayerPanel::Failed);
    // Moving a slider sends the page's stop request through the wizard, one of the ways out of
    // Failed. The new level then gets its chance with the next play.
    page->MoveLevel1(-6);
    EXPECT_EQ(p.playState(), PlayerPanel::Idle);
    EXPECT_EQ(s.PlayerLines().back(), "Player: Stopped ...");
    player.reset();
    page.reset();
}

TEST_F(Player, LeavingThePageEndsAFailedPanel)
{
    jobs.failing = "SetLevelChannel1";
    session.OnLevelsStep(1, 0, 160000);
    Open().Play();
    ASSERT_EQ(player->playState(), PlayerPanel::Failed);
    const size_t mark = Mark();
    player.reset();
    // No device is open: nothing to stop.
    EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Dialog closed"));
    jobs.failing.reset();
    // The failure belongs to the panel that was closed; a new one on the same step starts in Idle.
    EXPECT_EQ(Open().playState(), PlayerPanel::Idle);
}

TEST_F(Player, ClosingWhilePlayingStopsWithoutTouchingTheView)
{
    PlayingOnTrimStep(0, 160000);
    timers.Tick(8);
    device.commands.clear();
    const int calls = view.calls;
    const size_t mark = Mark();
    player.reset();
    // Closing stops the device and writes the log but makes no call to the view, not even to reset
    // the bar or the pictures.
    EXPECT_EQ(view.calls, calls);
    EXPECT_THAT(device.commands, ElementsAre("Stop", "Close"));
    EXPECT_THAT(LinesSince(mark), ElementsAre("Player: Stopped ...", "Player: Dialog closed"));
    EXPECT_FALSE(timers.Running(8));
    // The device no longer reaches the panel.
    EXPECT_FALSE(device.listener);
}

// ------------------------------------------------------------ pure decisions

TEST(PreviewPlan, ForwardTargetIsTenSecondsAfterTheCount)
{
    PreviewPlan plan;
    plan.begin = 16000;
    plan.end = 200000;
    // The target is begin + (count + 10) * 16000 and must lie before the end. A count of 0 gives
    // 176000 and 1 gives 192000, while 2 gives 208000, past the end at 200000.
    EXPECT_EQ(ForwardTarget(plan, 0), 176000u);
    EXPECT_EQ(ForwardTarget(plan, 1), 192000u);
    EXPECT_EQ(ForwardTarget(plan, 2), std::nullopt);
    plan.end = 176000;
    EXPECT_EQ(ForwardTarget(plan, 0), std::nullopt);
    // A count far beyond any file does not wrap around.
    plan.end = UINT32_MAX;
    // The sum is 16000 + 300010 * 16000 = 4800176000, more than 32 bits can hold. Cut to 32 bits
    // it would be 505208704, which lies before the end and would wrongly count as a target.
    EXPECT_EQ(ForwardTarget(plan, 300000), std::nullopt);
}

TEST(PreviewPlan, DelayFromPosition)
{
    // The selections begin at different places to show that just their lengths count: 480000 -
    // 160000 = 320000 is the first position refused. Accepted ones are rounded down to a multiple
    // of ten, so 9 becomes 0.
    ConversionState state;
    state.channels[0].selBegin = 32000;
    state.channels[0].selEnd = 32000 + 480000;
    state.channels[1].selBegin = 16000;
    state.channels[1].selEnd = 16000 + 160000;
    EXPECT_EQ(DelayFromPosition(state, 0), 0u);
    EXPECT_EQ(DelayFromPosition(state, 9), 0u);
    EXPECT_EQ(DelayFromPosition(state, 163845), 163840u);
    EXPECT_EQ(DelayFromPosition(state, 319999), 319990u);
    EXPECT_EQ(DelayFromPosition(state, 320000), std::nullopt);
}

// ------------------------------------------------------- no audio output

// The trimming and levels pages open a panel only when start-up found an
// audio output; without one the wizard runs through them all the same.
TEST(PlayerAvailability, PagesOpenAPanelOnlyWithAnAudioOutput)
{
    for (bool available : {false, true}) {
        SCOPED_TRACE(available ? "with an output" : "without one");
        // A new session for each pass, so that the second run starts with a folder, a log and a
        // state of its own.
        PlayerSession session;
        // Replaces the value PlayerSession has set, before the wizard starts and opens its pages.
        session.state.playbackAvailable = available;
        // Three seconds of a 440 Hz tone at 8000 samples a second, as a real source file for the
        // wizard to prepare, trim and level.
        std::vector<int16_t> tone(3 * 8000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 8000));
        WaveBuilder().Pcm(1, 8000).Data(tone).WriteTo(session.Path("source.wav"));
        HeadlessWizard& wizard = session.window;
        wizard.Start();
        wizard.step1()->ChooseTarget(TargetType::Moh);
        wizard.Next();
        wizard.step2()->SelectOneSource();
        ASSERT_TRUE(wizard.ChooseSourceFile(1, session.Path("source.wav")));
        wizard.Next();
        wizard.RunTimers();
        ASSERT_EQ(session.state.step, Step::Trim);
        EXPECT_EQ(wizard.playerPanelOpen, available);
        wizard.Next();
        wizard.RunTimers();
        ASSERT_EQ(session.state.step, Step::Levels);
        EXPECT_EQ(wizard.playerPanelOpen, available);
        wizard.Next();
        EXPECT_EQ(session.state.step, Step::Output);
        // The output step has no panel in either pass, so the one of the levels step must be gone
        // by now.
        EXPECT_FALSE(wizard.playerPanelOpen);
    }
}

} // namespace
