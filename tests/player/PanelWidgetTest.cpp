// The panel widget over a recording device: its controls, pictures, texts in
// every language, keyboard use and its end with its page.

#include "tests/player/QtPlayerSupport.h"
#include "workflow/Step4Page.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The buttons that share the checks of size, picture and auto-default in the first test below.
const char* const PictureButtons[] = {"playButton", "pauseButton", "stopButton", "forwardButton", "setDelayButton"};

std::optional<TextLibrary> LibraryOf(const Language& language)
{
    return TextLibrary::Load(std::string(SONARIS_PROGRAM_DIR) + "/" + language.library);
}

// The names are compared as text, since comparing the pointers would not do. A name that is not in
// the table gives its second entry, so the reference is valid in any case.
const Language& LanguageOf(const char* library)
{
    for (const Language& language : Languages)
        if (std::string(language.library) == library)
            return language;
    return Languages[1];
}

// Builds the panel on a page inside a dialog, with a recording device, recorded jobs and timers
// moved by hand in place of the real ones. A test sets up the session's step, calls Open, clicks
// the controls, and then reads what happened from the device's commands, the job calls, the
// widgets and the session's log lines.
class PanelWidget : public ::testing::Test {
protected:
    PanelWidget()
    {
        window.resize(900, 600);
        auto* layout = new QVBoxLayout(&window);
        // The window owns the page and the page owns the panel through Qt's parents, so plain
        // pointers are enough here.
        page = new QWidget(&window);
        layout->addWidget(page);
    }

    // The step and the source count belong in the session before this call, as they decide which
    // controls are shown. To open a second panel, delete the first one before, or both would sit
    // on the same page.
    PlayerPanelWidget& Open()
    {
        auto recording = std::make_unique<RecordingDevice>();
        // The pointer is taken before the move, which leaves the unique_ptr null. From then on the
        // device belongs to the widget, so this pointer must not be used once the panel is gone.
        device = recording.get();
        // The first callback looks up levelsPage when it is called, so it gives null in tests that
        // make no such page. The second one counts the delays taken.
        panel = new PlayerPanelWidget(
            page, session.wizard, jobs, timers, std::move(recording), [this] { return levelsPage.get(); },
            [this] { ++delaysTaken; });
        // Tells the session's window about the panel, so that requests of the wizard for the
        // preview can reach it.
        session.window.panel = &panel->panel();
        session.window.playerPanelOpen = true;
        return *panel;
    }

    // Gives null when no child has both this name and this type, and also finds children nested
    // inside the frame.
    template <typename T>
    T* Child(const char* name)
    {
        return panel->findChild<T*>(QString::fromLatin1(name));
    }

    int PictureOf(const char* button) { return Button(panel, button)->property("picture").toInt(); }

    void ExpectPictures(const PanelPictures& pictures)
    {
        EXPECT_EQ(PictureOf("playButton"), static_cast<int>(pictures.play));
        EXPECT_EQ(PictureOf("pauseButton"), static_cast<int>(pictures.pause));
        EXPECT_EQ(PictureOf("stopButton"), static_cast<int>(pictures.stop));
        EXPECT_EQ(PictureOf("forwardButton"), static_cast<int>(pictures.forward));
        // The picture for this button is optional; without one the button is left unchecked.
        if (pictures.setDelay) {
            EXPECT_EQ(PictureOf("setDelayButton"), static_cast<int>(*pictures.setDelay));
        }
    }

    // Focus and key presses need a window that is active, not just visible, so both states are
    // waited for.
    void ShowWindow()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The order of the members matters: the application comes first because widgets need it, and
    // being first it is destroyed last. The window follows the session, jobs and timers, so a
    // panel still open goes while these exist.
    TestApplication application;
    PlayerSession session;
    RecordingJobs jobs;
    ManualTimers timers;
    QDialog window;
    QWidget* page = nullptr;
    // Becomes null by itself when the panel is deleted, whether by a test or along with its page.
    // Deleting it before the first Open does nothing.
    QPointer<PlayerPanelWidget> panel;
    RecordingDevice* device = nullptr;
    std::unique_ptr<Step4Page> levelsPage;
    int delaysTaken = 0;
};

TEST_F(PanelWidget, EveryControlHasANameAndItsSizeInDialogUnits)
{
    session.OnTrimStep(0, 160000);
    PlayerPanelWidget& p = Open();
    EXPECT_EQ(p.parentWidget(), page);
    EXPECT_EQ(p.objectName(), "playerPanel");
    for (const char* name : {"playerFrame", "delayLabel", "speakerPicture", "onlyChannel1Box", "progressBar"})
        EXPECT_NE(p.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;

    // Dialog units of the panel's font, worked out here on their own.
    const QFontMetrics metrics(p.font());
    // A horizontal unit is a quarter of the average letter width, a vertical one an eighth of the
    // font height. If the 52 letters take 364 pixels, the average is 7 and a unit 1.75 pixels, so
    // 175 units are 306.25, cut to 306.
    const double unitX =
        std::round(metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                   52.0) /
        4.0;
    const double unitY = metrics.height() / 8.0;
    EXPECT_GE(p.width(), static_cast<int>(175 * unitX));
    EXPECT_GE(p.height(), static_cast<int>(60 * unitY));
    // The position is rounded, not cut, and must match exactly: with units of 1.75 and 2 pixels it
    // is 402.5 and 200, giving 403 and 200. The sizes above are lower bounds.
    EXPECT_EQ(p.pos(), QPoint(static_cast<int>(std::lround(230 * unitX)), static_cast<int>(std::lround(100 * unitY))));
    for (const char* name : PictureButtons) {
        SCOPED_TRACE(name);
        QPushButton* button = Button(&p, name);
        ASSERT_NE(button, nullptr);
        EXPECT_GE(button->minimumWidth(), static_cast<int>(16 * unitX));
        EXPECT_GE(button->minimumHeight(), static_cast<int>(14 * unitY));
        // In a dialog an auto-default button with the focus would be clicked by Enter, and the
        // panel's buttons must not be.
        EXPECT_FALSE(button->autoDefault());
        EXPECT_FALSE(button->icon().pixmap(QSize(20, 18)).isNull()) << "its picture does not load";
    }
    EXPECT_GE(Child<QProgressBar>("progressBar")->minimumWidth(), static_cast<int>(64 * unitX));
    EXPECT_EQ(p.palette().color(QPalette::Window), QColor(204, 204, 204));
    EXPECT_TRUE(p.autoFillBackground());
}

TEST_F(PanelWidget, TheTrimStepShowsThePictureTheLevelsStepTheDelayControls)
{
    struct Case {
        const char* name;
        int sources;
        Step step;
        bool twoSourceControls;
    };
    // The delay controls need both the levels step and two sources; with one source the levels
    // step looks like the trim step.
    for (const Case& c : {Case{"trim", 1, Step::Trim, false}, Case{"levels, one source", 1, Step::Levels, false},
                          Case{"levels, two sources", 2, Step::Levels, true}}) {
        SCOPED_TRACE(c.name);
        delete panel;
        session.state.step = c.step;
        session.state.sourceCount = c.sources;
        PlayerPanelWidget& p = Open();
        // The window is not shown in this test, so isVisible would be false for everything.
        // isVisibleTo tells whether the control would appear once the panel does.
        EXPECT_EQ(Child<QLabel>("speakerPicture")->isVisibleTo(&p), !c.twoSourceControls);
        EXPECT_EQ(Button(&p, "setDelayButton")->isVisibleTo(&p), c.twoSourceControls);
        EXPECT_EQ(Child<QCheckBox>("onlyChannel1Box")->isVisibleTo(&p), c.twoSourceControls);
        // Asks for the tick just where the box is shown: with one source the second half is true
        // and the box may be in either state.
        EXPECT_TRUE(Child<QCheckBox>("onlyChannel1Box")->isChecked() || !c.twoSourceControls);
        ExpectPictures(PicturesFor(PlayerPanel::Idle, c.twoSourceControls, true));
    }
}

TEST_F(PanelWidget, TheButtonsDriveThePlayerAndShowItsState)
{
    session.OnLevelsStep(2, 0, 320000, 0, 32000);
    PlayerPanelWidget& p = Open();
    Button(&p, "playButton")->click();
    EXPECT_EQ(p.panel().playState(), PlayerPanel::Playing);
    EXPECT_EQ(device->commands.back(), "Play all");
    ExpectPictures(PicturesFor(PlayerPanel::Playing, true, true));
    Button(&p, "forwardButton")->click();
    EXPECT_EQ(device->commands.back(), "Play all");
    EXPECT_EQ(Child<QProgressBar>("progressBar")->value(), 9);
    Button(&p, "pauseButton")->click();
    EXPECT_EQ(p.panel().playState(), PlayerPanel::Paused);
    ExpectPictures(PicturesFor(PlayerPanel::Paused, true, true));
    Button(&p, "stopButton")->click();
    EXPECT_EQ(p.panel().playState(), PlayerPanel::Idle);
    ExpectPictures(PicturesFor(PlayerPanel::Idle, true, true));
    EXPECT_EQ(Child<QProgressBar>("progressBar")->value(), 0);

    // Unticking the box is the user's click, and the mix is played next.
    Child<QCheckBox>("onlyChannel1Box")->click();
    EXPECT_FALSE(p.player().onlyChannel1());
    Button(&p, "playButton")->click();
    // One job before channel 1 alone, three before the mix.
    ASSERT_EQ(jobs.calls.size(), 4u);
    EXPECT_EQ(jobs.calls.back(), "MixChannels " + session.Path(TempFile::Mix));
    // While the mix plays, and not channel 1 alone, the delay button is expected to be grey.
    EXPECT_EQ(PictureOf("setDelayButton"), static_cast<int>(Picture::SetDelayGrey));
}

TEST_F(PanelWidget, SetDelayReachesTheLevelsPage)
{
    // The lengths are in bytes and fit the files below: 240000 samples of two bytes make 480000,
    // and 80000 make 160000.
    session.OnLevelsStep(2, 0, 480000, 0, 160000);
    WaveBuilder().Pcm(1, 8000).Data(Noise(240000)).WriteTo(session.Path(TempFile::Cut1));
    WaveBuilder().Pcm(1, 8000).Data(Noise(80000)).WriteTo(session.Path(TempFile::Cut2));
    levelsPage = std::make_unique<Step4Page>(session.wizard, timers.CreateTimer(Step4Page::TimerId, [] {}));
    PlayerPanelWidget& p = Open();
    Button(&p, "playButton")->click();
    // At 16000 bytes per second this is 5 bytes past two seconds. The excess is dropped, so the
    // delay becomes 32000 and the page shows 2.
    device->position = 32005;
    Button(&p, "setDelayButton")->click();
    EXPECT_EQ(session.state.delay2, 32000u);
    EXPECT_EQ(levelsPage->delaySeconds, 2);
    EXPECT_EQ(delaysTaken, 1);
    // The panel goes before the page it can ask for. Left to the fixture, levelsPage would be
    // destroyed first, as it is declared after the window that holds the panel.
    delete panel;
    levelsPage.reset();
}

TEST_F(PanelWidget, TheProgressBarCountsWholeSecondsWithinItsRange)
{
    session.OnTrimStep(0, 8000);
    PlayerPanelWidget& p = Open();
    auto* progress = Child<QProgressBar>("progressBar");
    Button(&p, "playButton")->click();
    // Half a second: a range of 0 seconds, shown as an empty bar, not as a
    // busy one.
    EXPECT_NE(progress->minimum(), progress->maximum());
    // Eight ticks make one second of playing, as the loop below shows. Here that is longer than
    // the recording, and the bar still stays at 0.
    timers.Tick(8);
    EXPECT_EQ(progress->value(), 0);
    Button(&p, "stopButton")->click();

    // The length changes to three seconds while the panel stays open, so the bar's range has to be
    // set anew when playing starts.
    session.OnTrimStep(0, 48000);
    Button(&p, "playButton")->click();
    EXPECT_EQ(progress->maximum(), 3);
    // The fourth second lies past the end: the value must stay at 3, the maximum, and not go to 4.
    for (int second = 1; second <= 4; ++second) {
        timers.Tick(8);
        EXPECT_EQ(progress->value(), std::min(second, 3));
    }
}

TEST_F(PanelWidget, TextsComeFromTheLibraryAndFollowTheLanguage)
{
    // The library has to be in the session before Open for the texts to be there from the start.
    session.state.textLibrary = LibraryOf(LanguageOf("TextEng.dll"));
    ASSERT_TRUE(session.state.textLibrary.has_value());
    session.OnLevelsStep(2, 0, 160000, 0, 32000);
    PlayerPanelWidget& p = Open();
    EXPECT_EQ(Child<QGroupBox>("playerFrame")->title(), "Preview: channel 1 only");
    EXPECT_EQ(Child<QLabel>("delayLabel")->text(), "Start\nchannel 2");
    EXPECT_EQ(Child<QCheckBox>("onlyChannel1Box")->text(), "Channel 1 only");
    const std::pair<const char*, const char*> names[] = {
        {"playButton", "Play"},
        {"pauseButton", "Pause"},
        {"stopButton", "Stop"},
        {"forwardButton", "Forward 10 seconds"},
        {"setDelayButton", "Take the playing position as the delay of channel 2"},
        {"progressBar", "Seconds played"},
    };
    for (const auto& [name, text] : names) {
        QWidget* control = p.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_EQ(control->accessibleName(), QString::fromUtf8(text)) << name;
        // Asks the way a screen reader does, so a name that is set but does not get through to
        // Qt's accessibility layer is noticed.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(text)) << name;
    }
    // The title depends on the box: once it is unticked, the words about channel 1 disappear.
    Child<QCheckBox>("onlyChannel1Box")->click();
    EXPECT_EQ(Child<QGroupBox>("playerFrame")->title(), "Preview");

    session.state.textLibrary = LibraryOf(LanguageOf("TextGer.dll"));
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers the event before it returns, so the new texts can be checked at once and
    // the event may live on the stack.
    QCoreApplication::sendEvent(&p, &change);
    EXPECT_EQ(Child<QGroupBox>("playerFrame")->title(), QString::fromUtf8("Vorhören"));
    EXPECT_EQ(Child<QCheckBox>("onlyChannel1Box")->text(), "Nur Kanal 1");
    EXPECT_EQ(Button(&p, "playButton")->accessibleName(), QString::fromUtf8("Wiedergabe"));

    // Without a library every control keeps what it shows.
    session.state.textLibrary.reset();
    p.ReloadTexts();
    EXPECT_EQ(Child<QCheckBox>("onlyChannel1Box")->text(), "Nur Kanal 1");
    EXPECT_EQ(Button(&p, "stopButton")->accessibleName(), "Stopp");
}

TEST_F(PanelWidget, EveryLanguageHasThePanelsTextsAndTheyFit)
{
    session.OnLevelsStep(2, 0, 160000, 0, 32000);
    // The window is shown before the loop because the checks compare real widths and heights,
    // which the layout gives to visible widgets.
    ShowWindow();
    for (const Language& language : Languages) {
        SCOPED_TRACE(language.library);
        delete panel;
        session.state.textLibrary = LibraryOf(language);
        ASSERT_TRUE(session.state.textLibrary.has_value());
        // Loads the texts by number as well, so that one missing from a library is reported with
        // its number and not just as a control without words.
        for (int number = 10190; number <= 10195; ++number)
            EXPECT_TRUE(LoadText(session.state, number).has_value()) << number;
        PlayerPanelWidget& p = Open();
        // Lets pending layout work finish before anything is measured.
        QCoreApplication::processEvents();
        auto* frame = Child<QGroupBox>("playerFrame");
        EXPECT_LE(QFontMetrics(frame->font()).horizontalAdvance(frame->title()), frame->width());
        for (QWidget* control : {static_cast<QWidget*>(Child<QLabel>("delayLabel")),
                                 static_cast<QWidget*>(Child<QCheckBox>("onlyChannel1Box"))}) {
            SCOPED_TRACE(control->objectName().toStdString());
            // The size hint takes in line breaks and the check mark's space, which the width of
            // the text alone would leave out.
            EXPECT_LE(control->sizeHint().width(), control->width());
            EXPECT_LE(control->sizeHint().height(), control->height());
        }
        // Nothing of the panel lies outside it.
        for (QWidget* child : p.findChildren<QWidget*>()) {
            if (child->isVisibleTo(&p)) {
                // A child's position counts from its own parent, which may be the frame, so it is
                // mapped to the panel before the comparison. Hidden children are passed over.
                EXPECT_TRUE(p.rect().contains(QRect(child->mapTo(&p, QPoint(0, 0)), child->size())))
                    << child->objectName().toStdString();
            }
        }
    }
}

TEST_F(PanelWidget, KeyboardTabsThroughTheButtonsEnterDoesNothingEscapeReachesTheWindow)
{
    session.OnLevelsStep(2, 0, 160000, 0, 32000);
    auto* next = new QPushButton(QStringLiteral("Next"), &window);
    window.layout()->addWidget(next);
    // As the dialog's default button, Next would be clicked by any Enter key that the panel lets
    // through, and the counter below shows whether that happens.
    next->setDefault(true);
    int nextClicks = 0;
    QObject::connect(next, &QPushButton::clicked, [&] { ++nextClicks; });
    PlayerPanelWidget& p = Open();
    ShowWindow();

    Button(&p, "playButton")->setFocus();
    const char* order[] = {"pauseButton", "stopButton", "forwardButton", "setDelayButton", "onlyChannel1Box"};
    for (const char* name : order) {
        // The key goes to the widget that has the focus now, so each round starts where the last
        // one ended and the whole tab order is checked.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }

    Button(&p, "playButton")->setFocus();
    QTest::keyClick(Button(&p, "playButton"), Qt::Key_Return);
    QTest::keyClick(Button(&p, "playButton"), Qt::Key_Enter);
    // Enter must neither press the focused button, which would send the device a command, nor
    // reach Next. Space, below, does press it.
    EXPECT_THAT(device->commands, IsEmpty());
    EXPECT_EQ(nextClicks, 0);
    QTest::keyClick(Button(&p, "playButton"), Qt::Key_Space);
    EXPECT_EQ(p.panel().playState(), PlayerPanel::Playing);

    // The panel leaves this key alone even while it plays, so it reaches the dialog, which closes
    // on Escape as Qt dialogs do.
    QTest::keyClick(Button(&p, "playButton"), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PanelWidget, ItGoesWithItsPage)
{
    session.OnTrimStep(0, 160000);
    PlayerPanelWidget& p = Open();
    Button(&p, "playButton")->click();
    // Taken after playing has started, so that just the lines written while the panel goes are
    // compared.
    const size_t mark = session.PlayerLineCount();
    // Deleting the page deletes the panel as its child and takes the page out of the window's
    // children, so it is not destroyed a second time. The panel was playing, which is why a stop
    // is logged before the close.
    delete page;
    EXPECT_TRUE(panel.isNull());
    EXPECT_THAT(session.PlayerLines(mark), ElementsAre("Player: Stopped ...", "Player: Dialog closed"));
}

} // namespace
