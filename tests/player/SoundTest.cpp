// What the panel plays, as heard: recorded from the monitor of the private
// sound server's 8 kHz null sink, which the test fixture starts, and compared
// sample for sample with the file the panel was to play.

#include "tests/player/QtPlayerSupport.h"
#include "ui/player/QtAudioDevice.h"
#include "workflow/Step4Page.h"

#include <QCheckBox>
#include <QPointer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAre;

namespace {

// Samples recorded after the end of a playback: the tail that an early stop
// would cut must be in the recording, followed by silence.
constexpr int AfterEndMs = 400;

// The private server of the fixture, reached through XDG_RUNTIME_DIR alone:
// a server named elsewhere in the environment is not asked, and none is
// started by the sound library.
struct PrivateServer {
    PrivateServer()
    {
        unsetenv("PULSE_SERVER");
        unsetenv("PULSE_SINK");
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            setenv("PULSE_CLIENTCONFIG", (std::string(runtime) + "/client.conf").c_str(), 1);
    }
};

class PlayerSound : public ::testing::Test {
protected:
    PlayerSound() { page.resize(800, 500); }

    PlayerPanelWidget& OpenPanel()
    {
        panel = new PlayerPanelWidget(&page, session.wizard, jobs, timers, [this] { return levelsPage.get(); });
        session.window.panel = &panel->panel();
        session.window.playerPanelOpen = true;
        return *panel;
    }

    // A prepared file of loud noise of `seconds` as the source being trimmed.
    std::vector<int16_t> PreparedNoise(double seconds)
    {
        const auto samples = LoudNoise(static_cast<size_t>(seconds * 8000), 7);
        WaveBuilder().Pcm(1, 8000).Data(samples).WriteTo(session.Path(TempFile::Res1));
        return samples;
    }

    void StartRecording() { ASSERT_TRUE(recorder.Start()) << "parec does not record the null sink's monitor"; }

    // Waits until the panel is back in Idle, then records a little longer.
    std::vector<int16_t> RecordToTheEnd(int timeoutMs)
    {
        EXPECT_TRUE(WaitFor([this] { return panel->panel().playState() == PlayerPanel::Idle; }, timeoutMs));
        QTest::qWait(AfterEndMs);
        return recorder.Stop();
    }

    PrivateServer server;
    TestApplication application;
    PlayerSession session;
    StepJobs jobs;
    QtTimers timers;
    QWidget page;
    QPointer<PlayerPanelWidget> panel;
    std::unique_ptr<Step4Page> levelsPage;
    Recorder recorder{session.Path("recording.raw")};
};

// The part of `samples` between two byte positions of their data.
std::vector<int16_t> Slice(const std::vector<int16_t>& samples, uint32_t fromByte, uint32_t toByte)
{
    return std::vector<int16_t>(samples.begin() + fromByte / 2, samples.begin() + toByte / 2);
}

TEST_F(PlayerSound, TheTrimmedSelectionIsPlayedExactly)
{
    const auto samples = PreparedNoise(5.0);
    session.OnTrimStep(16000, 48000);
    PlayerPanelWidget& p = OpenPanel();
    StartRecording();
    Button(&p, "playButton")->click();
    ASSERT_EQ(p.panel().playState(), PlayerPanel::Playing);
    const auto recording = RecordToTheEnd(10000);

    const auto selection = Slice(samples, 16000, 48000);
    const auto heard = Follow(recording, selection);
    ASSERT_TRUE(heard.has_value()) << "nothing was heard";
    EXPECT_EQ(heard->samples, selection.size()) << "the selection was heard only up to here";
    EXPECT_TRUE(AllZero(recording, 0, heard->start)) << "something was heard before the selection";
    EXPECT_TRUE(AllZero(recording, heard->end, recording.size())) << "something was heard after the selection";
    // Its last sample was heard before the panel said it had ended.
    EXPECT_GT(recording.size(), heard->end);
    EXPECT_THAT(session.PlayerLines(), ElementsAre("Player: Dialog entered", "Player: Playing from 16000 to 48000 ...",
                                                   "Player: Stopped ..."));
}

// The edges of a selection as heard: its first two seconds, then its last
// two, and nothing of what lies between.
TEST_F(PlayerSound, TheEdgesOfTheSelectionAreHeardOneAfterTheOther)
{
    const auto samples = PreparedNoise(6.0);
    session.OnTrimStep(8000, 88000);
    PlayerPanelWidget& p = OpenPanel();
    StartRecording();
    p.player().PlayBothEdges();
    ASSERT_EQ(p.panel().playState(), PlayerPanel::Playing);
    const auto recording = RecordToTheEnd(10000);

    ExpectEdgesHeard(recording, Slice(samples, 8000, 40000), Slice(samples, 56000, 88000));
}

TEST_F(PlayerSound, APauseLeavesAGapButLosesNoSample)
{
    const auto samples = PreparedNoise(4.0);
    session.OnTrimStep(0, 48000);
    PlayerPanelWidget& p = OpenPanel();
    StartRecording();
    Button(&p, "playButton")->click();
    QTest::qWait(1000);
    Button(&p, "pauseButton")->click();
    ASSERT_EQ(p.panel().playState(), PlayerPanel::Paused);
    QTest::qWait(800);
    Button(&p, "playButton")->click();
    ASSERT_EQ(p.panel().playState(), PlayerPanel::Playing);
    const auto recording = RecordToTheEnd(10000);

    // Every sample of the selection in order: after the pause the very next
    // one.
    const auto selection = Slice(samples, 0, 48000);
    const auto heard = Follow(recording, selection);
    ASSERT_TRUE(heard.has_value()) << "nothing was heard";
    EXPECT_EQ(heard->samples, selection.size()) << "the selection was heard only up to here";
    EXPECT_TRUE(AllZero(recording, 0, heard->start));
    EXPECT_TRUE(AllZero(recording, heard->end, recording.size()));
    // A pause of 800 ms: whatever the latencies, a gap of a good part of it.
    EXPECT_GE(heard->longestGap, 8000u * 300 / 1000) << "the pause was not heard";
    EXPECT_THAT(session.PlayerLines(),
                ElementsAre("Player: Dialog entered", "Player: Playing from 0 to 48000 ...", "Player: Paused ...",
                            "Player: Continue playing ...", "Player: Stopped ..."));
}

TEST_F(PlayerSound, ForwardSkipsToTenSecondsAfterTheCount)
{
    const auto samples = PreparedNoise(13.0);
    session.OnTrimStep(16000, 208000);
    PlayerPanelWidget& p = OpenPanel();
    StartRecording();
    Button(&p, "playButton")->click();
    QTest::qWait(600);
    const uint32_t target = 16000 + (p.player().elapsedSeconds() + 10) * 16000;
    Button(&p, "forwardButton")->click();
    ASSERT_EQ(p.panel().playState(), PlayerPanel::Playing);
    const auto recording = RecordToTheEnd(15000);

    const auto selection = Slice(samples, 16000, 208000);
    const auto before = Follow(recording, selection);
    ASSERT_TRUE(before.has_value()) << "nothing was heard";
    EXPECT_TRUE(AllZero(recording, 0, before->start));
    ASSERT_LT(16000 + 2 * before->samples, target) << "forward skipped nothing";
    // The next sound after the jump is the sample at the target, and the
    // rest of the selection follows to its end.
    const auto tail = Slice(samples, target, 208000);
    const auto after = Follow(recording, tail, before->end);
    ASSERT_TRUE(after.has_value()) << "nothing was heard after the jump";
    EXPECT_TRUE(AllZero(recording, before->end, after->start));
    EXPECT_EQ(after->samples, tail.size()) << "the rest was heard only up to here";
    EXPECT_TRUE(AllZero(recording, after->end, recording.size()));
    EXPECT_THAT(session.PlayerLines(), ElementsAre("Player: Dialog entered", "Player: Playing from 16000 to 208000 ...",
                                                   "Player: Seek +10 sec ...", "Player: Stopped ..."));
}

TEST_F(PlayerSound, TheLevelsPreviewPlaysTheMixFile)
{
    session.OnLevelsStep(2, 0, 48000, 0, 16000);
    session.state.channels[0].level = -7;
    session.state.channels[1].level = -5;
    session.state.delay2 = 8000;
    session.state.reduction1 = 50;
    WaveBuilder().Pcm(1, 8000).Data(LoudNoise(24000, 11)).WriteTo(session.Path(TempFile::Cut1));
    WaveBuilder().Pcm(1, 8000).Data(LoudNoise(8000, 12)).WriteTo(session.Path(TempFile::Cut2));
    levelsPage = std::make_unique<Step4Page>(session.wizard, timers.CreateTimer(Step4Page::TimerId, [] {}));
    ASSERT_TRUE(levelsPage->sectionsOpen);
    PlayerPanelWidget& p = OpenPanel();
    // Both channels mixed, not channel 1 alone.
    p.findChild<QCheckBox*>(QStringLiteral("onlyChannel1Box"))->click();
    ASSERT_FALSE(p.player().onlyChannel1());
    StartRecording();
    Button(&p, "playButton")->click();
    ASSERT_EQ(p.panel().playState(), PlayerPanel::Playing);
    const auto recording = RecordToTheEnd(10000);

    const auto mix = DataSamples(session.Path(TempFile::Mix));
    ASSERT_EQ(mix.size(), 24000u);
    const auto heard = Follow(recording, mix);
    ASSERT_TRUE(heard.has_value()) << "nothing was heard";
    EXPECT_EQ(heard->samples, mix.size()) << "the mix was heard only up to here";
    EXPECT_TRUE(AllZero(recording, 0, heard->start));
    EXPECT_TRUE(AllZero(recording, heard->end, recording.size()));
    EXPECT_THAT(session.PlayerLines(),
                ElementsAre("Player: Dialog entered", "Player: Playing ...", "Player: Stopped ..."));
    delete panel;
    levelsPage.reset();
}

TEST_F(PlayerSound, SetDelayTakesThePositionThatWasHeard)
{
    session.OnLevelsStep(2, 0, 96000, 0, 16000);
    session.state.channels[0].level = -4;
    session.state.channels[1].level = -4;
    WaveBuilder().Pcm(1, 8000).Data(LoudNoise(48000, 21)).WriteTo(session.Path(TempFile::Cut1));
    WaveBuilder().Pcm(1, 8000).Data(LoudNoise(8000, 22)).WriteTo(session.Path(TempFile::Cut2));
    levelsPage = std::make_unique<Step4Page>(session.wizard, timers.CreateTimer(Step4Page::TimerId, [] {}));
    PlayerPanelWidget& p = OpenPanel();
    StartRecording();
    Button(&p, "playButton")->click();
    ASSERT_EQ(p.panel().playState(), PlayerPanel::Playing);
    QTest::qWait(1500);
    Button(&p, "setDelayButton")->click();
    ASSERT_EQ(p.panel().playState(), PlayerPanel::Idle);
    QTest::qWait(AfterEndMs);
    const auto recording = recorder.Stop();

    const auto mix = DataSamples(session.Path(TempFile::Mix));
    const auto heard = Follow(recording, mix);
    ASSERT_TRUE(heard.has_value()) << "nothing was heard";
    ASSERT_LT(heard->samples, mix.size());
    EXPECT_TRUE(AllZero(recording, heard->end, recording.size()));
    // The delay is where the stop cut the sound, not where the sink had read
    // to, a buffer ahead of that.
    const int64_t difference = int64_t{session.state.delay2} - static_cast<int64_t>(heard->samples * 2);
    EXPECT_LE(std::abs(difference), 1200) << "delay " << session.state.delay2 << ", heard " << heard->samples * 2;
    EXPECT_EQ(session.state.delay2 % 10, 0u);
    EXPECT_EQ(levelsPage->delaySeconds, static_cast<int32_t>(session.state.delay2 / 16000));
    delete panel;
    levelsPage.reset();
}

// The device's answers to commands that do not fit, by their error numbers.
TEST_F(PlayerSound, TheDeviceAnswersCommandsThatDoNotFitWithTheirErrors)
{
    PreparedNoise(2.0);
    QtAudioDevice device;
    uint32_t position = 0;
    EXPECT_EQ(device.SetTimeFormatBytes(), DeviceError::NotOpen);
    EXPECT_EQ(device.Play({}), DeviceError::NotOpen);
    EXPECT_EQ(device.Position(position), DeviceError::NotOpen);
    EXPECT_EQ(device.Stop(), DeviceError::NotOpen);
    EXPECT_EQ(device.Close(), DeviceError::NotOpen);

    ASSERT_EQ(device.Open(session.Path(TempFile::Res1)), DeviceError::None);
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.SetTimeFormatBytes(), DeviceError::None);
    EXPECT_EQ(device.Play({16000, 8000}), DeviceError::OutOfRange);
    EXPECT_EQ(device.Play({0, 32002}), DeviceError::OutOfRange);
    EXPECT_EQ(device.Seek(32002), DeviceError::OutOfRange);
    EXPECT_EQ(device.Pause(), DeviceError::NotPlaying);
    EXPECT_EQ(device.Resume(), DeviceError::NotPlaying);
    // Without a playback a seek only moves the position.
    EXPECT_EQ(device.Seek(16000), DeviceError::None);
    EXPECT_EQ(device.Position(position), DeviceError::None);
    EXPECT_EQ(position, 16000u);

    ASSERT_EQ(device.Play({0, 32000}), DeviceError::None);
    EXPECT_EQ(device.Resume(), DeviceError::NotPlaying);
    EXPECT_EQ(device.Seek(32002), DeviceError::OutOfRange);
    EXPECT_EQ(device.Play({std::nullopt, 32002}), DeviceError::OutOfRange);
    EXPECT_EQ(device.Pause(), DeviceError::None);
    EXPECT_EQ(device.Pause(), DeviceError::NotPlaying);
    EXPECT_EQ(device.Resume(), DeviceError::None);
    EXPECT_EQ(device.Stop(), DeviceError::None);
    EXPECT_EQ(device.Close(), DeviceError::None);
    EXPECT_FALSE(device.IsOpen());
}

} // namespace
