// The panel without a sound server, and when its server goes away during a
// playback: Failed with a log line, never a hang.
//
// The sound system is reached once per process, so each test chooses its
// server in the environment before the application starts; CTest runs every
// test in a process of its own.

#include "tests/player/QtPlayerSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAre;

namespace {

// Runs scripts/pulse-null.sh with `command` on the outage tests' own folder.
bool PulseScript(const char* command)
{
    const std::string line =
        std::string(SONARIS_PULSE_SCRIPT) + " " + command + " " + SONARIS_OUTAGE_RUNTIME + " >/dev/null";
    return std::system(line.c_str()) == 0;
}

class PlayerOutage : public ::testing::Test {
protected:
    PlayerPanelWidget& OpenPanelOnTrimStep(double seconds)
    {
        WaveBuilder()
            .Pcm(1, 8000)
            .Data(LoudNoise(static_cast<size_t>(seconds * 8000), 3))
            .WriteTo(session.Path(TempFile::Res1));
        session.OnTrimStep(0, static_cast<uint32_t>(seconds) * 16000);
        page = std::make_unique<QWidget>();
        panel = new PlayerPanelWidget(page.get(), session.wizard, jobs, timers);
        return *panel;
    }

    PlayerSession session;
    StepJobs jobs;
    QtTimers timers;
    std::unique_ptr<TestApplication> application;
    std::unique_ptr<QWidget> page;
    PlayerPanelWidget* panel = nullptr;
};

TEST_F(PlayerOutage, WithoutASoundServerTheOpenFails)
{
    setenv("PULSE_SERVER", "unix:/nonexistent", 1);
    application = std::make_unique<TestApplication>();
    PlayerPanelWidget& p = OpenPanelOnTrimStep(2.0);
    Button(&p, "playButton")->click();
    EXPECT_EQ(p.panel().playState(), PlayerPanel::Failed);
    EXPECT_EQ(Button(&p, "playButton")->property("picture").toInt(), static_cast<int>(Picture::PlayGrey));
    EXPECT_THAT(session.PlayerLines(), ElementsAre("Player: Dialog entered", "Player: Stopped ...",
                                                   "Player: #Open command failed with error 0104"));
    // Nothing is left waiting: the panel goes as usual.
    page.reset();
    EXPECT_EQ(session.PlayerLines().back(), "Player: Dialog closed");
}

TEST_F(PlayerOutage, AServerThatGoesAwayDuringPlaybackFailsThePanel)
{
    ASSERT_TRUE(PulseScript("start"));
    const std::string runtime = SONARIS_OUTAGE_RUNTIME;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (runtime + "/client.conf").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + runtime + "/pulse/native").c_str(), 1);
    application = std::make_unique<TestApplication>();
    PlayerPanelWidget& p = OpenPanelOnTrimStep(6.0);
    Button(&p, "playButton")->click();
    ASSERT_EQ(p.panel().playState(), PlayerPanel::Playing);
    QTest::qWait(500);

    const bool stopped = PulseScript("stop");
    EXPECT_TRUE(WaitFor([&] { return p.panel().playState() == PlayerPanel::Failed; }, 5000));
    EXPECT_TRUE(stopped);
    EXPECT_THAT(session.PlayerLines(),
                ElementsAre("Player: Dialog entered", "Player: Playing from 0 to 96000 ...", "Player: Stopped ...",
                            "Player: #Play command failed with error 0107"));
    // The page's stop request still ends it, and a new play fails at once.
    session.window.panel = &p.panel();
    session.window.playerPanelOpen = true;
    session.wizard.StopPreview();
    EXPECT_EQ(p.panel().playState(), PlayerPanel::Idle);
    Button(&p, "playButton")->click();
    EXPECT_EQ(p.panel().playState(), PlayerPanel::Failed);
    page.reset();
    EXPECT_EQ(session.PlayerLines().back(), "Player: Dialog closed");
}

} // namespace
