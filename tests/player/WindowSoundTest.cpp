// What a user hears through the wizard's own pages: the preview of the
// trimming page plays the selected seconds of the prepared source, the one of
// the levels page plays the mix. Recorded from the private sound server's
// null sink, as the panel's own sound tests are.

#include "tests/gui/GuiFixture.h"
#include "tests/player/QtPlayerSupport.h"

#include <QCheckBox>
#include <QSlider>

using namespace sonaris;
using namespace sonaris::test;

namespace {

class WindowSound : public GuiTest {
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Only the fixture's private server is asked.
        unsetenv("PULSE_SERVER");
        unsetenv("PULSE_SINK");
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            setenv("PULSE_CLIENTCONFIG", (std::string(runtime) + "/client.conf").c_str(), 1);
        GuiTest::SetUpTestSuite();
    }

    WindowSound() { state.playbackAvailable = true; }

    // A loud 8 kHz mono source on the trimming page of music on hold,
    // prepared and trimmed to seconds 1 to 4.
    void ToTrimmedSource()
    {
        const std::string source = state.programDir + "noise.wav";
        WaveBuilder().Pcm(1, 8000).Data(LoudNoise(6 * 8000, 5)).WriteTo(source);
        Open();
        Click("mohButton");
        Click("forwardButton");
        Click("oneSourceButton");
        dialogs.nextFiles.push_back(QString::fromStdString(source));
        Click("browseButton1");
        Click("forwardButton");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Find<QSlider>("endSlider") && Find<QSlider>("endSlider")->isVisible(); }, 15000));
        Find<QSlider>("beginSlider")->setValue(1);
        Find<QSlider>("endSlider")->setValue(4);
    }

    // Plays the page's preview to its end and returns what was recorded.
    std::vector<int16_t> PlayAndRecord()
    {
        EXPECT_TRUE(recorder.Start()) << "parec does not record the null sink's monitor";
        Click("playButton");
        EXPECT_EQ(window->playerPanel()->playState(), PlayerPanel::Playing);
        EXPECT_TRUE(WaitFor([this] { return window->playerPanel()->playState() == PlayerPanel::Idle; }, 15000));
        QTest::qWait(400);
        return recorder.Stop();
    }

    // True when `played` was heard whole, with silence before and after.
    static void ExpectHeardExactly(const std::vector<int16_t>& recording, const std::vector<int16_t>& played)
    {
        const auto heard = Follow(recording, played);
        ASSERT_TRUE(heard.has_value()) << "nothing was heard";
        EXPECT_EQ(heard->samples, played.size()) << "heard only up to here";
        EXPECT_TRUE(AllZero(recording, 0, heard->start)) << "something was heard before";
        EXPECT_TRUE(AllZero(recording, heard->end, recording.size())) << "something was heard after";
    }

    Recorder recorder{state.programDir + "recording.raw"};
};

TEST_F(WindowSound, TrimmingPagePlaysTheSelectedSecondsOfThePreparedSource)
{
    ToTrimmedSource();
    const auto recording = PlayAndRecord();
    const auto prepared = DataSamples(state.PathOf(TempFile::Res1));
    ASSERT_GE(prepared.size(), 4u * 8000);
    ExpectHeardExactly(recording, std::vector<int16_t>(prepared.begin() + 8000, prepared.begin() + 4 * 8000));
}

// Space on the begin slider plays the selection's first two seconds, on the
// end slider its last two.
TEST_F(WindowSound, SpaceOnASliderPlaysTwoSecondsAtItsEdge)
{
    ToTrimmedSource();
    const auto prepared = DataSamples(state.PathOf(TempFile::Res1));
    ASSERT_GE(prepared.size(), 4u * 8000);
    struct Edge {
        const char* slider;
        size_t first; // the first second heard
    };
    for (const Edge& edge : {Edge{"beginSlider", 1}, Edge{"endSlider", 2}}) {
        SCOPED_TRACE(edge.slider);
        ASSERT_TRUE(recorder.Start()) << "parec does not record the null sink's monitor";
        QTest::keyClick(Find<QSlider>(edge.slider), Qt::Key_Space);
        EXPECT_EQ(window->playerPanel()->playState(), PlayerPanel::Playing);
        EXPECT_TRUE(WaitFor([this] { return window->playerPanel()->playState() == PlayerPanel::Idle; }, 15000));
        QTest::qWait(400);
        const auto recording = recorder.Stop();
        const auto from = prepared.begin() + static_cast<long>(edge.first * 8000);
        ExpectHeardExactly(recording, std::vector<int16_t>(from, from + 2 * 8000));
    }
    // The sliders say so.
    EXPECT_EQ(Find<QSlider>("beginSlider")->accessibleDescription(), TextOf(state, 10607));
    EXPECT_EQ(Find<QSlider>("endSlider")->accessibleDescription(), TextOf(state, 10608));
}

TEST_F(WindowSound, LevelsPagePlaysTheMix)
{
    ToTrimmedSource();
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    Find<QSlider>("levelSlider1")->setValue(-6);
    const auto recording = PlayAndRecord();
    const auto mix = DataSamples(state.PathOf(TempFile::Mix));
    ASSERT_EQ(mix.size(), 3u * 8000);
    ExpectHeardExactly(recording, mix);
}

} // namespace
