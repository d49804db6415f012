// What a user hears through the wizard's own pages: the preview of the
// trimming page plays the selected seconds of the prepared source, the one of
// the levels page plays the mix. Recorded from the private sound server's
// null sink, as the panel's own sound tests are.

#include "tests/gui/GuiFixture.h"
#include "tests/player/QtPlayerSupport.h"

#include "workflow/CallerSound.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>

#include <cstdio>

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

    // A loud 8 kHz mono source on the trimming page of music on hold (or of
    // the target of `targetButton`), prepared and trimmed to seconds 1 to 4.
    void ToTrimmedSource(const char* targetButton = "mohButton")
    {
        ToTrimmingPage(LoudNoise(6 * 8000, 5), targetButton);
        Find<QSlider>("beginSlider")->setValue(1);
        Find<QSlider>("endSlider")->setValue(4);
    }

    // `samples` as the 8 kHz source of music on hold (or of the target of
    // `targetButton`), prepared.
    void ToTrimmingPage(const std::vector<int16_t>& samples, const char* targetButton = "mohButton")
    {
        const std::string source = state.programDir + "noise.wav";
        WaveBuilder().Pcm(1, 8000).Data(samples).WriteTo(source);
        state.lunEnabled = true;
        Open();
        Click(targetButton);
        Click("forwardButton");
        Click("oneSourceButton");
        dialogs.nextFiles.push_back(QString::fromStdString(source));
        Click("browseButton1");
        Click("forwardButton");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Find<QSlider>("endSlider") && Find<QSlider>("endSlider")->isVisible(); }, 15000));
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

    // Ready writes `name`; what the telephone system plays of it, decoded
    // as sonaris-wave decode decodes it.
    std::vector<int16_t> WrittenAndDecoded(const std::string& name)
    {
        dialogs.nextFiles.push_back(QString::fromStdString(state.programDir + name));
        Click("browseButton");
        Click("forwardButton");
        EXPECT_TRUE(state.outputWritten);
        std::vector<int16_t> samples;
        std::string why;
        EXPECT_TRUE(DecodeAnnouncement(ReadFile(state.programDir + name), samples, why)) << why;
        return samples;
    }

    // How many of the samples heard equal the decoded file, for the figures.
    static void PrintFigures(const char* what, const std::vector<int16_t>& recording,
                             const std::vector<int16_t>& decoded)
    {
        const auto heard = Follow(recording, decoded);
        size_t equal = 0;
        if (heard)
            for (size_t i = 0; i < heard->samples; ++i)
                equal += recording[heard->start + i] == decoded[i];
        std::printf("%s: %zu samples recorded, %zu of the %zu decoded samples heard in order, %zu equal\n", what,
                    recording.size(), heard ? heard->samples : 0, decoded.size(), equal);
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

// The trimming page's suggestion moves the sliders to the speech and plays
// the first and last two seconds of the new selection.
TEST_F(WindowSound, FitToSpeechPlaysBothEdgesOfTheSelection)
{
    std::vector<int16_t> samples(12000, 0);
    const auto noise = LoudNoise(6 * 8000, 5);
    samples.insert(samples.end(), noise.begin(), noise.end());
    samples.insert(samples.end(), 9600, 0);
    ToTrimmingPage(samples);
    ASSERT_TRUE(recorder.Start()) << "parec does not record the null sink's monitor";
    Click("fitToSpeechButton");
    EXPECT_EQ(Find<QSlider>("beginSlider")->value(), 1);
    EXPECT_EQ(Find<QSlider>("endSlider")->value(), 8);
    EXPECT_EQ(window->playerPanel()->playState(), PlayerPanel::Playing);
    EXPECT_TRUE(WaitFor([this] { return window->playerPanel()->playState() == PlayerPanel::Idle; }, 15000));
    QTest::qWait(400);
    const auto recording = recorder.Stop();

    const auto prepared = DataSamples(state.PathOf(TempFile::Res1));
    ASSERT_GE(prepared.size(), 8u * 8000);
    ExpectEdgesHeard(recording, std::vector<int16_t>(prepared.begin() + 8000, prepared.begin() + 3 * 8000),
                     std::vector<int16_t>(prepared.begin() + 6 * 8000, prepared.begin() + 8 * 8000));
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

// The levels page's preview as the caller hears it is, sample for sample,
// what the telephone system plays of the file that Ready then writes: for
// the A-law targets, and for KOR through the real coder library (Tessel) and
// KOR_HQ through coder 2.
class CallerSound : public WindowSound, public ::testing::WithParamInterface<const char*> { };

TEST_P(CallerSound, LevelsPageAsTheCallerIsTheDecodedOutput)
{
    ToTrimmedSource(GetParam());
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    Find<QSlider>("levelSlider1")->setValue(-6);
    auto* caller = Find<QCheckBox>("asCallerBox");
    ASSERT_TRUE(caller->isVisible());
    EXPECT_FALSE(Find<QCheckBox>("telephoneBandBox")->isEnabled());
    caller->click();
    EXPECT_TRUE(state.callerPreview.asCaller);
    const auto recording = PlayAndRecord();
    const auto mix = DataSamples(state.PathOf(TempFile::Mix));
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Output);
    const auto decoded = WrittenAndDecoded("announcement.out");
    ASSERT_GE(decoded.size(), 3u * 8000);
    // The coding of A-law and Tessel changed the mix: what is heard is not
    // the mix (KOR_HQ keeps the samples as they are).
    ASSERT_EQ(mix.size(), 3u * 8000);
    if (std::string(GetParam()) != "korHqButton") {
        EXPECT_NE(std::vector<int16_t>(decoded.begin(), decoded.begin() + 3 * 8000), mix);
    }
    PrintFigures(GetParam(), recording, decoded);
    ExpectHeardExactly(recording, decoded);
    EXPECT_THAT(LogLines(), ::testing::Contains("Player: Playing as the caller hears it ..."));
}

INSTANTIATE_TEST_SUITE_P(Targets, CallerSound, ::testing::Values("mohButton", "korButton", "korHqButton", "lunButton"),
                         [](const auto& param) {
                             return std::string(param.param).substr(0, std::string(param.param).size() - 6);
                         });

// On the output page, before Ready: the same sound, and no output file yet.
TEST_F(WindowSound, OutputPageHearsTheCallerBeforeTheFileIsWritten)
{
    ToTrimmedSource("korButton");
    Click("forwardButton");
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Output);
    EXPECT_EQ(window->playerPanel(), nullptr);
    Click("hearAsCallerButton");
    ASSERT_NE(window->playerPanel(), nullptr);
    const auto recording = PlayAndRecord();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(state.programDir + "announcement.bin")));
    const auto decoded = WrittenAndDecoded("announcement.bin");
    EXPECT_EQ(window->playerPanel(), nullptr);
    PrintFigures("output page, KOR", recording, decoded);
    ExpectHeardExactly(recording, decoded);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(state.PathOf(CallerFile))));
}

// Through the telephone line's band: the decoded output band-passed.
TEST_F(WindowSound, TelephoneBandIsTheDecodedOutputBandPassed)
{
    ToTrimmedSource("mohButton");
    Click("forwardButton");
    Find<QCheckBox>("asCallerBox")->click();
    Find<QCheckBox>("telephoneBandBox")->click();
    const auto recording = PlayAndRecord();
    Click("forwardButton");
    const auto decoded = WrittenAndDecoded("moh.wav");
    const auto band = TelephoneBand(decoded);
    PrintFigures("telephone band, MOH", recording, band);
    ExpectHeardExactly(recording, band);
}

} // namespace
