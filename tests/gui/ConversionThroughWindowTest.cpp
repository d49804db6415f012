// Whole conversions clicked through the window give the file the
// command-line converter gives for the same recording and choices.

#include "GuiFixture.h"

#include "ui/app/SoundFileDecoder.h"
#include "workflow/SpeechReadout.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QToolTip>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace sonaris;
using namespace sonaris::test;

namespace {

Bytes ReadAll(const std::string& path) { return ReadFile(path); }

// Each comparison drives the window to an output file, then runs the command-line converter with
// matching choices and compares the bytes. State, dialogs and the window come from the fixture;
// these helpers hold the click sequences that several tests share.
class ThroughWindow : public GuiTest {
protected:
    void Trim(int beginSeconds, int endSeconds)
    {
        Find<QSlider>("beginSlider")->setValue(beginSeconds);
        Find<QSlider>("endSlider")->setValue(endSeconds);
    }

    // The converter's output for the same choices.
    Bytes Converted(const std::string& arguments)
    {
        // One fixed name is enough for repeated calls, because the bytes are read into memory
        // before a later call can overwrite the file.
        const std::string output = state.programDir + "converted.out";
        const std::string command = std::string(SONARIS_PROGRAM_DIR) + "/sonaris-convert -q " + arguments + " -o " +
                                    output + " --work-dir " + state.programDir;
        // A failed run is recorded with its command but does not stop the method: the comparison
        // in the caller then works on whatever the output file holds.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadAll(output);
    }

    // The window on the sources step with both sources chosen and accepted.
    void OpenWithTwoSources(const char* targetButton, const std::string& source1, const std::string& source2)
    {
        Open();
        Click(targetButton);
        Click("forwardButton");
        Click("twoSourcesButton");
        // The click opens the file dialog, which takes its answer from this queue, so each path
        // has to be queued before its button is clicked. The method stops on the sources step; the
        // caller moves on with NextAndPrepare.
        dialogs.nextFiles.push_back(QString::fromStdString(source1));
        Click("browseButton1");
        dialogs.nextFiles.push_back(QString::fromStdString(source2));
        Click("browseButton2");
    }

    // Output file, then Ready.
    void Write(const std::string& output)
    {
        dialogs.nextFiles.push_back(QString::fromStdString(output));
        Click("browseButton");
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // check state.outputWritten themselves before they rely on the file.
        ASSERT_TRUE(Button("forwardButton")->isEnabled());
        Click("forwardButton");
    }
};

TEST_F(ThroughWindow, OneSourceMusicOnHoldEqualsTheConverter)
{
    const std::string source = state.programDir + "music.wav";
    WaveBuilder().Pcm(1, 16000).Data(Tone(6.0, 16000, 1, 330.0)).WriteTo(source);
    OpenWithOneSource("mohButton", source);
    NextAndPrepare();
    Trim(1, 4);
    // The recording lasts 6 s; cutting it at 1 and 4 leaves 3 s.
    EXPECT_EQ(Find<QLabel>("selectedDuration")->text(), QStringLiteral("3 s"));
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    // One slider step is 2 dB: position -5 shows as - 10 dB and corresponds to -l -10 in the
    // converter's arguments below.
    Find<QSlider>("levelSlider1")->setValue(-5);
    EXPECT_EQ(Find<QLabel>("levelLabel1")->text(), QStringLiteral("- 10 dB"));
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Output);
    const std::string output = state.programDir + "music-moh.wav";
    Write(output);
    EXPECT_TRUE(state.outputWritten);
    EXPECT_TRUE(Find<QWidget>("successMark")->isVisible());
    EXPECT_FALSE(Find<QLabel>("resultText")->text().isEmpty());
    EXPECT_EQ(Caption("closeButton"), TextOf(state, 10004));
    // Here the files are compared from the first byte, unlike the kor-hq test, which leaves out
    // the start of the header.
    EXPECT_EQ(ReadAll(output), Converted("-t moh -b 1 -e 4 -l -10 " + source));
}

// The speech readout beside the slider follows it, step by step, with the
// figures of the selection as each step's level leaves it; the button takes
// the slider to the step nearest -26 dBov, and the file written there has
// the speech level the readout said.
TEST_F(ThroughWindow, SpeechReadoutMovesWithTheSliderAndTheButtonTakesTheNearestStep)
{
    const std::string source = state.programDir + "speech.wav";
    // Loud syllables: at the default level the speech is far above -26 dBov.
    std::vector<int16_t> samples = Tone(6.0, 16000, 1, 500.0, 30000.0);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(samples[i] * (i % 8000 < 5000 ? 1.0 : 0.0));
    WaveBuilder().Pcm(1, 16000).Data(samples).WriteTo(source);
    OpenWithOneSource("mohButton", source);
    NextAndPrepare();
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    const auto section = MeasureSectionFile(state.PathOf(TempFile::Cut1));
    ASSERT_TRUE(section && section->speech.activeDbov);

    auto* slider = Find<QSlider>("levelSlider1");
    auto* readout = Find<QLabel>("speechLevel1");
    std::set<QString> seen;
    for (int position = LevelRules::LowestLevel; position <= LevelRules::HighestLevel; ++position) {
        slider->setValue(position);
        const LevelReadout expected = ReadoutAt(*section, position);
        const SpeechVerdict verdict = VerdictFor(*expected.speechDbov);
        const int words = verdict == SpeechVerdict::Usual ? 10520 : verdict == SpeechVerdict::Quiet ? 10521 : 10522;
        const QString text =
            TextOf(state, words).arg(std::lround(-*expected.speechDbov)).arg(std::lround(-expected.peakDbfs));
        EXPECT_EQ(readout->text(), text) << position;
        seen.insert(readout->text());
    }
    // Eleven steps of 2 dB: eleven readouts.
    EXPECT_EQ(seen.size(), 11u);

    slider->setValue(LevelRules::LowestLevel);
    Click("usualLevelButton1");
    const int32_t nearest =
        PositionForUsualLevel(*section, LevelRules::LowestLevel, LevelRules::HighestLevel, LevelRules::LowestLevel);
    EXPECT_EQ(slider->value(), nearest);
    EXPECT_EQ(state.channels[0].level, nearest);
    for (int position = LevelRules::LowestLevel; position <= LevelRules::HighestLevel; ++position)
        EXPECT_LE(std::abs(*ReadoutAt(*section, nearest).speechDbov + 26.0),
                  std::abs(*ReadoutAt(*section, position).speechDbov + 26.0) + 1e-9)
            << position;

    Click("forwardButton");
    const std::string output = state.programDir + "speech-moh.wav";
    Write(output);
    ASSERT_TRUE(state.outputWritten);
    const std::string figures = state.programDir + "figures.csv";
    const std::string command =
        std::string(SONARIS_PROGRAM_DIR) + "/sonaris-convert --measure --format csv " + output + " > " + figures;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream csv(figures);
    std::string header;
    std::string row;
    ASSERT_TRUE(std::getline(csv, header) && std::getline(csv, row));
    // The fifth column: speech_level_dbov.
    std::stringstream fields(row);
    std::string field;
    for (int column = 0; column < 5; ++column)
        std::getline(fields, field, ',');
    EXPECT_NEAR(std::stod(field), *ReadoutAt(*section, nearest).speechDbov, 0.5);
}

// The trimming page's suggestion: begin and end move to the seconds around
// the speech, rounded outwards, and the selection is what they show.
TEST_F(ThroughWindow, FitToSpeechTakesTheSecondsAroundTheSpeech)
{
    const std::string source = state.programDir + "prompt.wav";
    std::vector<int16_t> samples(static_cast<size_t>(2.4 * 16000), 0);
    const std::vector<int16_t> speech = Tone(3.0, 16000, 1, 500.0, 20000.0);
    samples.insert(samples.end(), speech.begin(), speech.end());
    samples.insert(samples.end(), static_cast<size_t>(1.3 * 16000), 0);
    WaveBuilder().Pcm(1, 16000).Data(samples).WriteTo(source);
    OpenWithOneSource("korButton", source);
    NextAndPrepare();
    EXPECT_EQ(Find<QSlider>("beginSlider")->value(), 0);
    Click("fitToSpeechButton");
    // The speech runs from 2.4 s to 5.4 s and a little more, as the
    // envelope falls.
    EXPECT_EQ(Find<QSlider>("beginSlider")->value(), 2);
    EXPECT_EQ(Find<QSlider>("endSlider")->value(), 6);
    EXPECT_EQ(Find<QLabel>("selectedDuration")->text(), QStringLiteral("4 s"));
    EXPECT_EQ(state.channels[0].selBegin, 2 * BytesPerSecond);
    EXPECT_EQ(state.channels[0].selEnd, 6 * BytesPerSecond);
}

TEST_F(ThroughWindow, TwoSourcesWithBackAndALanguageSwitchEqualTheConverter)
{
    const std::string music = state.programDir + "music.wav";
    const std::string speech = state.programDir + "speech.wav";
    WaveBuilder().Pcm(2, 22050).Data(Tone(7.0, 22050, 2, 220.0)).WriteTo(music);
    WaveBuilder().Pcm(1, 8000).Data(Tone(3.0, 8000, 1, 880.0)).WriteTo(speech);
    OpenWithTwoSources("korHqButton", music, speech);
    NextAndPrepare();
    Trim(0, 6);
    NextAndPrepare();
    // Back to the first pass and forward again: the sliders stay.
    Click("backButton");
    // Going back brings up the trimming page only after a while, so the test waits up to 15 s for
    // its slider. The lookup is repeated on each poll and tested for null, since the slider may
    // not exist yet.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Find<QSlider>("endSlider") && Find<QSlider>("endSlider")->isVisible(); }, 15000));
    EXPECT_EQ(Find<QSlider>("endSlider")->value(), 6);
    NextAndPrepare();
    Trim(1, 3);
    // The switch comes after the second trim and before that page is left. The converter gets
    // --mix-begin 1 and --mix-end 3, so the final comparison also shows that the slider values
    // survive the change of language.
    SwitchLanguage(0x0413);
    EXPECT_EQ(Find<QLabel>("stepHeader")->text(), TextOf(state, 10072));
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    Find<QSlider>("levelSlider2")->setValue(-6);
    Find<QSpinBox>("delayField")->setValue(2);
    auto* reduction = Find<QComboBox>("reductionList");
    reduction->setCurrentIndex(3);
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the test
    // emits it itself. Index 3 has to arrive in the state as 30, the value given to -r.
    emit reduction->activated(3);
    EXPECT_EQ(state.reduction1, 30);
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Output);
    const std::string output = state.programDir + "announcement.bin";
    Write(output);
    ASSERT_TRUE(state.outputWritten);
    const Bytes clicked = ReadAll(output);
    // The window's values in the converter's terms: level position -6 is -12 dB, and a first
    // section starting at 0 needs no -b.
    const Bytes converted =
        Converted("-t kor-hq -e 6 -m " + speech + " --mix-begin 1 --mix-end 3 --mix-level -12 -d 2 -r 30 " + music);
    // The header carries the time of writing; the rest must be equal.
    ASSERT_EQ(clicked.size(), converted.size());
    // The first 36 bytes are skipped. This form of std::equal takes its length from the clicked
    // file alone, so the sizes must have been found equal before it runs.
    EXPECT_TRUE(std::equal(clicked.begin() + 36, clicked.end(), converted.begin() + 36));
}

// Neither recording is trimmed, so the sections last 5 s and 2 s, and the second can start at most
// 5 - 2 = 3 s into the first. That is the 3 the warning ends with.
TEST_F(ThroughWindow, DelayBeyondTheSectionsIsRefusedWithTheLongestOne)
{
    const std::string music = state.programDir + "music.wav";
    const std::string speech = state.programDir + "speech.wav";
    WaveBuilder().Pcm(1, 8000).Data(Tone(5.0, 8000, 1, 220.0)).WriteTo(music);
    WaveBuilder().Pcm(1, 8000).Data(Tone(2.0, 8000, 1, 880.0)).WriteTo(speech);
    OpenWithTwoSources("mohButton", music, speech);
    NextAndPrepare();
    NextAndPrepare();
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    auto* delay = Find<QSpinBox>("delayField");
    // An accepted value comes first, so that the refused 4 has something to fall back to. The
    // single warning also proves that 1 raised none.
    delay->setValue(1);
    delay->setValue(4);
    EXPECT_EQ(delay->value(), 1);
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_TRUE(dialogs.warnings[0].endsWith(QStringLiteral("= 3"))) << dialogs.warnings[0].toStdString();
    // The refused value must not reach the state either: 16000 matches one second of 8000 two-byte
    // samples, the delay accepted before.
    EXPECT_EQ(state.delay2, 16000u);
    // A key that cannot make a whole number of seconds is refused, and the
    // field says what it takes.
    auto* edit = delay->findChild<QLineEdit*>();
    // QSpinBox keeps its line edit protected, so the test finds it as a child object in order to
    // type into it.
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(delay->value(), 1);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), TextOf(state, 10150));
    EXPECT_EQ(delay->toolTip(), TextOf(state, 10150));
}

TEST_F(ThroughWindow, PreviewPanelLivesOnTheTrimmingAndLevelsPagesOnly)
{
    // Set before the window opens, so that the pages are built with playback available.
    state.playbackAvailable = true;
    const std::string source = state.programDir + "music.wav";
    WaveBuilder().Pcm(1, 8000).Data(Tone(3.0, 8000, 1)).WriteTo(source);
    OpenWithOneSource("mohButton", source);
    NextAndPrepare();
    ASSERT_NE(Find<QWidget>("playerPanel"), nullptr);
    EXPECT_TRUE(Find<QWidget>("playerPanel")->isVisible());
    EXPECT_NE(window->playerPanel(), nullptr);
    QCoreApplication::processEvents();
    window->grab().save(QStringLiteral(SONARIS_SCREENS_DIR "/panel-trim.png"));
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    EXPECT_NE(Find<QWidget>("playerPanel"), nullptr);
    window->grab().save(QStringLiteral(SONARIS_SCREENS_DIR "/panel-levels.png"));
    // Taking the log's size here limits the check below to entries made while leaving the levels
    // page; an earlier closing of the player cannot satisfy it.
    const size_t before = LogSize();
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Output);
    EXPECT_EQ(window->playerPanel(), nullptr);
    EXPECT_THAT(LogFrom(before), ::testing::Contains("Player: Dialog closed"));
}

// The five steps of a two-source conversion, saved as pictures for the
// README (scripts/screenshots.sh copies them).
TEST_F(ThroughWindow, WalkOfTwoSourcesIsSavedAsPictures)
{
    const std::string music = state.programDir + "hold-music.wav";
    const std::string speech = state.programDir + "welcome.wav";
    WaveBuilder().Pcm(2, 44100).Data(Tone(40.0, 44100, 2, 220.0, 9000.0)).WriteTo(music);
    WaveBuilder().Pcm(1, 16000).Data(Tone(12.0, 16000, 1, 660.0)).WriteTo(speech);
    const auto save = [this](const char* name) {
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral(SONARIS_SCREENS_DIR));
        window->grab().save(QStringLiteral(SONARIS_SCREENS_DIR "/") + QString::fromLatin1(name) +
                            QStringLiteral(".png"));
    };
    // The preview panel shows where there is a sound output, as start-up
    // decides (scripts/screenshots.sh gives the walk a private null sink).
    state.playbackAvailable = system.AudioOutputCount() > 0;
    Open();
    Click("mohButton");
    save("walk-1-target");
    Click("forwardButton");
    Click("twoSourcesButton");
    dialogs.nextFiles.push_back(QString::fromStdString(music));
    Click("browseButton1");
    dialogs.nextFiles.push_back(QString::fromStdString(speech));
    Click("browseButton2");
    save("walk-2-sources");
    NextAndPrepare();
    Trim(2, 32);
    save("walk-3-trim");
    NextAndPrepare();
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    Find<QSpinBox>("delayField")->setValue(3);
    Find<QSlider>("levelSlider2")->setValue(-5);
    save("walk-4-levels");
    Click("forwardButton");
    Write(state.programDir + "hold-music-moh.wav");
    ASSERT_TRUE(state.outputWritten);
    save("walk-5-output");
}

// The window as a desktop shows it, with the window manager's frame, saved
// as a picture for the README; only on a real X server with a window manager
// (scripts/screenshots.sh runs it under Xvfb and openbox).
TEST_F(ThroughWindow, UnderAWindowManagerIsSavedAsPicture)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server with a window manager";
    state.playbackAvailable = system.AudioOutputCount() > 0;
    const std::string music = state.programDir + "hold-music.wav";
    WaveBuilder().Pcm(1, 8000).Data(Tone(40.0, 8000, 1, 220.0, 9000.0)).WriteTo(music);
    OpenWithOneSource("mohButton", music);
    NextAndPrepare();
    // The frame is the window manager's: wait until it is drawn around the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, 5000));
    QTest::qWait(500);
    const QRect frame = window->frameGeometry();
    const QPixmap desktop = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    QDir().mkpath(QStringLiteral(SONARIS_SCREENS_DIR));
    ASSERT_TRUE(desktop.save(QStringLiteral(SONARIS_SCREENS_DIR "/desktop-3-trim.png")));
}

// A recording the chain does not take as it is (here 11025 Hz, which it has
// no way from) is decoded as the converter decodes it: the same file results.
TEST_F(ThroughWindow, RecordingInAnotherFormatEqualsTheConverter)
{
    const std::string source = state.programDir + "old-tape.wav";
    WaveBuilder().Pcm(2, 11025).Data(Tone(5.0, 11025, 2, 440.0)).WriteTo(source);
    SoundFileDecoder decoder;
    Open();
    // The wizard exists only once the window is open, and the decoder has to be in place before
    // the file is chosen, since choosing it is what triggers the decoding. The wizard holds just a
    // pointer to this local object.
    window->wizard().decoder = &decoder;
    Click("mohButton");
    Click("forwardButton");
    Click("oneSourceButton");
    dialogs.nextFiles.push_back(QString::fromStdString(source));
    Click("browseButton1");
    ASSERT_TRUE(Button("forwardButton")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("path1")->text(), QString::fromStdString(source));
    // The page goes on showing the path the user picked, while the channel works on the decoded
    // temporary file.
    EXPECT_EQ(state.channels[0].sourceFile, state.PathOf(TempFile::Decoded1));
    NextAndPrepare();
    Trim(0, 4);
    Click("forwardButton");
    Click("forwardButton");
    const std::string output = state.programDir + "tape-moh.wav";
    Write(output);
    ASSERT_TRUE(state.outputWritten);
    EXPECT_EQ(ReadAll(output), Converted("-t moh -b 0 -e 4 " + source));
}

// A recording named on the command line is the one source once a target is
// chosen, shown and accepted as if the user had picked it.
TEST_F(ThroughWindow, RecordingNamedAtStartIsTheSourceOnTheSourcesPage)
{
    const std::string source = state.programDir + "greeting.wav";
    WaveBuilder().Pcm(1, 8000).Data(Tone(2.0, 8000, 1)).WriteTo(source);
    // Has to be set before the window opens, as a start with a file argument would do.
    state.proposedSource = source;
    Open();
    Click("korButton");
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Sources);
    // The test neither clicks this button nor queues a file for the dialog, so the checked choice,
    // the path and the accepted mark can only come from the proposed source.
    EXPECT_TRUE(Button("oneSourceButton")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("path1")->text(), QString::fromStdString(source));
    EXPECT_TRUE(Find<QWidget>("acceptedMark1")->isVisible());
    EXPECT_TRUE(Button("forwardButton")->isEnabled());
    EXPECT_TRUE(dialogs.nextFiles.empty());
}

// A FIFO named at start (`mkfifo f.wav; sonaris f.wav`) is refused from its
// kind, with its reason in the box, and never opened: opening it would wait
// for a writer for good. (Should the window open it, a writer comes after a
// while, so that the test fails instead of hanging.)
TEST_F(ThroughWindow, AFifoNamedAtStartIsRefusedWithoutBeingOpened)
{
    const std::string fifo = state.programDir + "f.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done = false;
    std::thread guard([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            ADD_FAILURE() << "the window opened the FIFO";
            close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        }
    });
    state.proposedSource = fifo;
    QString shownWithTheBox = QStringLiteral("no box");
    dialogs.whileWarning = [&] {
        if (auto* field = window->findChild<QLineEdit*>(QStringLiteral("path1")))
            shownWithTheBox = field->text();
    };
    Open();
    Click("mohButton");
    Click("forwardButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.warnings.empty(); }, 5000));
    done = true;
    guard.join();
    dialogs.whileWarning = nullptr;
    ASSERT_EQ(state.step, Step::Sources);
    EXPECT_THAT(LogLines(),
                ::testing::Contains("Step2: #not a file but a FIFO (named pipe): a recording must be a file"));
    EXPECT_THAT(dialogs.warnings,
                ::testing::ElementsAre(TextOf(state, 10103) + QStringLiteral("\n\n") + TextOf(state, 10535)));
    EXPECT_EQ(Find<QLineEdit>("path1")->text(), QString::fromStdString(fifo));
    EXPECT_EQ(shownWithTheBox, QString::fromStdString(fifo));
    EXPECT_TRUE(Find<QWidget>("refusedMark1")->isVisible());
    EXPECT_FALSE(Button("forwardButton")->isEnabled());
}

} // namespace
