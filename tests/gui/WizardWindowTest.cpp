// The wizard's window driven through its real widgets, offscreen.

#include "GuiFixture.h"

#include "ui/dialogs/LanguageDialog.h"
#include "ui/pages/SourcesPage.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgWidget>
#include <QTimer>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAreArray;

namespace {

class Wizard : public GuiTest { };

// One navigation code and what the two buttons must show for it. forwardText is a number in the
// text library, resolved through TextOf, so the table holds for whatever language the state has
// loaded.
struct ButtonCase {
    uint32_t code;
    bool backEnabled;
    int forwardText;
    bool forwardEnabled;
};

TEST_F(Wizard, EveryNavigationCodeShowsOnTheRealButtons)
{
    Open();
    // The first four codes expect caption 10007 and the last four 10008; within each group all
    // four combinations of Back and forward enabled occur once. The row with 33 completes the
    // second group: Back disabled, forward enabled.
    const ButtonCase cases[] = {
        {Nav::None, false, 10007, false}, {Nav::BackOnly, true, 10007, false}, {Nav::NextOnly, false, 10007, true},
        {Nav::Both, true, 10007, true},   {Nav::Locked, false, 10008, false},  {Nav::ReadyBack, true, 10008, false},
        {33, false, 10008, true},         {Nav::ReadyBoth, true, 10008, true},
    };
    for (const auto& c : cases) {
        // All rows run through the same checks, so the trace is what tells which code failed.
        SCOPED_TRACE(c.code);
        // The code is set on the wizard directly, so no page has to be filled in to reach a
        // combination.
        window->wizard().SetNavigation(c.code);
        EXPECT_EQ(Button("backButton")->isEnabled(), c.backEnabled);
        EXPECT_EQ(Caption("forwardButton"), TextOf(state, c.forwardText));
        EXPECT_EQ(Button("forwardButton")->isEnabled(), c.forwardEnabled);
        EXPECT_EQ(Caption("backButton"), TextOf(state, 10006));
    }
}

TEST_F(Wizard, StartPictureGivesWayToTheFirstPageWhenItsTimerFires)
{
    // Built by hand instead of through Open, because the checks below need the moment before the
    // first page exists.
    window = std::make_unique<MainWindow>(state, system);
    window->show();
    EXPECT_TRUE(Find<QLabel>("startPicture")->isVisible());
    EXPECT_FALSE(Button("forwardButton")->isVisible());
    EXPECT_EQ(Caption("closeButton"), TextOf(state, 10005));
    // The start timer can fire only while events are processed, which qWaitFor does until page1
    // can be found or four seconds have passed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find<QWidget>("page1") != nullptr; }, 4000));
    EXPECT_FALSE(Find<QLabel>("startPicture")->isVisible());
    EXPECT_TRUE(Button("forwardButton")->isVisible());
    EXPECT_EQ(Find<QLabel>("stepHeader")->text(), TextOf(state, 10065));
    EXPECT_EQ(Find<QLabel>("statusLine")->text(), TextOf(state, 10009));
}

TEST_F(Wizard, FirstRunOpensTheLanguageDialogOverTheStartPicture)
{
    // Set before the window is built. The flag is expected to be cleared at the end although the
    // dialog is rejected, so merely having shown the dialog counts.
    state.languageUnset = true;
    window = std::make_unique<MainWindow>(state, system);
    // The dialog runs its own loop; a poll inside it watches what happens
    // behind it and closes it once the pages have appeared.
    QString shownName;
    bool startPictureBehind = false;
    bool pagesAppearedBehind = false;
    QTimer poll;
    // The timer repeats, so it goes on ticking inside the dialog's loop; ticks that find no modal
    // dialog do nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The empty name marks the first tick that sees the dialog. The start picture is looked at
        // just that once, since a later tick would find it already replaced by the page.
        if (shownName.isEmpty()) {
            shownName = dialog->objectName();
            startPictureBehind = Find<QLabel>("startPicture")->isVisible();
        }
        // The dialog is left open until page1 exists, which shows that the start timer is not held
        // up by a modal dialog.
        if (Find<QWidget>("page1") != nullptr) {
            pagesAppearedBehind = true;
            dialog->reject();
        }
    });
    poll.start(20);
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pagesAppearedBehind; }, 5000));
    EXPECT_EQ(shownName, QStringLiteral("languageDialog"));
    EXPECT_TRUE(startPictureBehind);
    EXPECT_FALSE(state.languageUnset);
}

TEST_F(Wizard, TargetAndOneSourceByClicks)
{
    Open();
    EXPECT_FALSE(Button("forwardButton")->isEnabled());
    EXPECT_FALSE(Button("lunButton")->isVisible());
    // Remembering the log's length lets LogFrom return just the lines the click adds, so they can
    // be compared exactly, order included.
    size_t before = LogSize();
    Click("korButton");
    EXPECT_THAT(LogFrom(before), ElementsAreArray({"Step1: KOR selected", "Dialog: Next 1, Back 0"}));
    EXPECT_TRUE(Button("forwardButton")->isEnabled());
    // Choosing a target moves the focus to the forward button; the keyboard test below relies on
    // this when it sends Enter to the focused widget.
    EXPECT_TRUE(Button("forwardButton")->hasFocus());
    Click("forwardButton");
    EXPECT_EQ(state.step, Step::Sources);
    // An assertion that stops the test, since the following lines look up widgets of this page.
    ASSERT_NE(Find<QWidget>("page2"), nullptr);
    EXPECT_FALSE(Button("browseButton1")->isVisible());
    EXPECT_FALSE(Button("forwardButton")->isEnabled());
    EXPECT_TRUE(Button("backButton")->isEnabled());

    Click("oneSourceButton");
    EXPECT_TRUE(Button("browseButton1")->isVisible());
    const std::string source = WriteSource("speech.wav", 3.0);
    // The answer has to be queued before the click, because the chooser is asked during it.
    dialogs.nextFiles.push_back(QString::fromStdString(source));
    before = LogSize();
    Click("browseButton1");
    // Contains is used because loading may log other lines around this one; the number in brackets
    // is the source's row.
    EXPECT_THAT(LogFrom(before), ::testing::Contains("Step2: Loading " + source + " (1)"));
    EXPECT_TRUE(Find<QSvgWidget>("acceptedMark1")->isVisible());
    EXPECT_FALSE(Find<QSvgWidget>("refusedMark1")->isVisible());
    EXPECT_EQ(Find<QLineEdit>("path1")->text(), QString::fromStdString(source));
    EXPECT_TRUE(Button("forwardButton")->isEnabled());
    // The exact match also proves that the chooser was opened once, with the filter in the loaded
    // language.
    EXPECT_THAT(dialogs.filters, ElementsAreArray({SourcesPage::SourceFilter(UiTexts(state))}));
}

TEST_F(Wizard, RefusedSourceShowsItsWarningAndTheBox)
{
    Open();
    Click("mohButton");
    Click("forwardButton");
    Click("oneSourceButton");
    const std::string source = state.programDir + "short.wav";
    // Half a second of tone at 8000 Hz, a file the page refuses; the sources of two and three
    // seconds in the other tests are accepted.
    WaveBuilder().Pcm(1, 8000).Data(Tone(0.5, 8000, 1)).WriteTo(source);
    dialogs.nextFiles.push_back(QString::fromStdString(source));
    Click("browseButton1");
    EXPECT_TRUE(Find<QSvgWidget>("refusedMark1")->isVisible());
    EXPECT_FALSE(Find<QSvgWidget>("acceptedMark1")->isVisible());
    EXPECT_THAT(dialogs.warnings, ElementsAreArray({TextOf(state, 10103)}));
    // The refused path stays in the field beside its mark, so the user still sees which file was
    // meant, while forward stays disabled.
    EXPECT_EQ(Find<QLineEdit>("path1")->text(), QString::fromStdString(source));
    EXPECT_FALSE(Button("forwardButton")->isEnabled());
    EXPECT_EQ(Find<QLabel>("statusLine")->text(), TextOf(state, 10101));
}

TEST_F(Wizard, SwitchingBetweenOneAndTwoSources)
{
    Open();
    Click("mohButton");
    Click("forwardButton");
    Click("oneSourceButton");
    dialogs.nextFiles.push_back(QString::fromStdString(WriteSource("a.wav", 2.0)));
    Click("browseButton1");
    ASSERT_TRUE(Button("forwardButton")->isEnabled());

    // Two sources: row 2 appears empty and Next waits for it.
    Click("twoSourcesButton");
    // The first row keeps its accepted file; forward is disabled only because the second row has
    // none yet.
    EXPECT_TRUE(Button("browseButton2")->isVisible());
    EXPECT_TRUE(Find<QLineEdit>("path2")->text().isEmpty());
    EXPECT_FALSE(Button("forwardButton")->isEnabled());
    dialogs.nextFiles.push_back(QString::fromStdString(WriteSource("b.wav", 2.0)));
    Click("browseButton2");
    EXPECT_TRUE(Find<QSvgWidget>("acceptedMark2")->isVisible());
    EXPECT_TRUE(Button("forwardButton")->isEnabled());

    // Back to one: the second path goes, its mark too, and Next is enabled at once.
    Click("oneSourceButton");
    EXPECT_FALSE(Button("browseButton2")->isVisible());
    EXPECT_FALSE(Find<QSvgWidget>("acceptedMark2")->isVisible());
    // Channels count from zero and widget names from one, so channels[1] belongs to browseButton2
    // and path2.
    EXPECT_TRUE(state.channels[1].sourceFile.empty());
    EXPECT_TRUE(Button("forwardButton")->isEnabled());

    // A cancelled chooser empties the source and disables Next.
    Click("browseButton1");
    // Both queued names have been used up by now, so the chooser had none to return. The earlier
    // accepted file does not survive this.
    EXPECT_FALSE(Find<QSvgWidget>("acceptedMark1")->isVisible());
    EXPECT_FALSE(Button("forwardButton")->isEnabled());
}

TEST_F(Wizard, BackToTheFirstStepKeepsTheTargetSelected)
{
    Open();
    Click("korHqButton");
    Click("forwardButton");
    Click("backButton");
    EXPECT_EQ(state.step, Step::Target);
    // Looked up after going back, so the check is made on the button of the page now shown.
    auto* korHq = Find<QRadioButton>("korHqButton");
    ASSERT_NE(korHq, nullptr);
    EXPECT_TRUE(korHq->isChecked());
    EXPECT_TRUE(Button("forwardButton")->isEnabled());
}

TEST_F(Wizard, LunIsOfferedOnlyWhenEnabled)
{
    // Has to be set before Open; without it the button is hidden, as the test of the target page
    // checks.
    state.lunEnabled = true;
    Open();
    EXPECT_TRUE(Button("lunButton")->isVisible());
    const size_t before = LogSize();
    Click("lunButton");
    EXPECT_EQ(LogFrom(before).front(), "Step1: LUN selected");
}

TEST_F(Wizard, EscapeOnAPageEndsTheWizard)
{
    Open();
    Click("mohButton");
    // The key goes to a button on the page, not to the window, so it also has to find its way up
    // from the child widget.
    QTest::keyClick(Find<QWidget>("mohButton"), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(Wizard, EnterOnTheFirstPageMovesOnlyThroughTheDefaultButton)
{
    Open();
    // Nothing chosen: Enter finds a disabled default button and nothing moves.
    QTest::keyClick(Find<QWidget>("mohButton"), Qt::Key_Return);
    // Had the key itself moved the wizard on, the step would now be Sources; had it closed the
    // dialog, the window would be hidden.
    EXPECT_EQ(state.step, Step::Target);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Wizard, PositionIsRestoredAndStoredAgain)
{
    state.windowRect.left = 200;
    state.windowRect.top = 100;
    Open();
    EXPECT_EQ(window->pos(), QPoint(200, 100));
    window->move(250, 120);
    // Lets the move take effect before reject stores the position.
    QCoreApplication::processEvents();
    window->reject();
    EXPECT_EQ(state.windowRect.left, window->frameGeometry().left());
    EXPECT_EQ(state.windowRect.top, window->frameGeometry().top());
    // The comparisons above would also hold for a window that never moved; the fixed 250 shows
    // that the new position was stored, not the restored 200.
    EXPECT_EQ(state.windowRect.left, 250);
}

TEST_F(Wizard, MaximisedWindowKeepsThePositionStoredBefore)
{
    state.windowRect.left = 40;
    state.windowRect.top = 30;
    Open();
    window->showMaximized();
    QCoreApplication::processEvents();
    window->reject();
    // Position 40, 30 must survive: storing the corner of a maximised window would lose the place
    // to which the normal window should return.
    EXPECT_EQ(state.windowRect.left, 40);
    EXPECT_EQ(state.windowRect.top, 30);
}

TEST_F(Wizard, KeyboardOnlyToAnAcceptedSource)
{
    Open();
    dialogs.nextFiles.push_back(QString::fromStdString(WriteSource("speech.wav", 2.0)));
    // Tab reaches the first radio button; Space picks it; Enter goes on.
    QWidget* moh = Find<QWidget>("mohButton");
    moh->setFocus();
    QTest::keyClick(moh, Qt::Key_Space);
    ASSERT_EQ(state.targetType, TargetType::Moh);
    // Sent to whichever widget has the focus, which must be the forward button after the choice of
    // a target.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(state.step, Step::Sources);
    // Tab through the page to "one source", Space, Tab to the browse button, Space.
    QWidget* focus = nullptr;
    // The condition fetches the focused widget anew before each press, so Tab goes to where the
    // focus has moved. The limit of 12 ends the loop if the button cannot be reached, and the
    // assertion after it reports that.
    for (int tab = 0; tab < 12 && (focus = QApplication::focusWidget()) != Find<QWidget>("oneSourceButton"); ++tab)
        QTest::keyClick(focus, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Find<QWidget>("oneSourceButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The browse button joins the tab order only now, since it is hidden until a number of sources
    // is chosen.
    for (int tab = 0; tab < 12 && (focus = QApplication::focusWidget()) != Find<QWidget>("browseButton1"); ++tab)
        QTest::keyClick(focus, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Find<QWidget>("browseButton1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(Find<QSvgWidget>("acceptedMark1")->isVisible());
    EXPECT_TRUE(Button("forwardButton")->isEnabled());
}

TEST_F(Wizard, HelpOpensThePageOfTheLanguage)
{
    UseLanguage(0x040C);
    Open();
    Click("helpButton");
    ASSERT_EQ(system.started.size(), 1u);
    // Only the part of the path that depends on the language is searched for: 0x040C must lead to
    // the folder fr.
    EXPECT_NE(system.started[0].second.find("help/fr/index.htm"), std::string::npos);
    // F1 is the desktop's help key.
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(system.started.size(), 2u);
}

TEST_F(Wizard, HelpWithoutABrowserSaysWhereThePageIs)
{
    UseLanguage(0x0407);
    // With no browser path nothing may be started; the page's location goes into the warning and
    // the log instead.
    state.browserPath.clear();
    Open();
    Click("helpButton");
    EXPECT_TRUE(system.started.empty());
    const std::string page = state.programDir + "help/de/index.htm";
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    // The box holds text 10600 in the loaded language, a line break and the full path, so the user
    // can open the page by hand.
    EXPECT_EQ(dialogs.warnings[0], TextOf(state, 10600) + QLatin1Char('\n') + QString::fromStdString(page));
    EXPECT_THAT(LogLines(), ::testing::Contains("Sonaris: #No browser to show the help page " + page));
}

// ---- Language -----------------------------------------------------------------------------

// Every text a user sees in the window and its open page.
QStringList VisibleTexts(QWidget* window)
{
    // The title comes first, then visible labels, then visible buttons. Hidden and empty ones are
    // skipped, so the number of entries stays comparable before and after a switch.
    QStringList texts{window->windowTitle()};
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << WithoutAccessKey(label->text());
    // Access keys are removed so that a caption differing only in its marked letter still counts
    // as the same text. The system menu button is left out, so its caption need not change with
    // the language.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->text().isEmpty() &&
            button->objectName() != QStringLiteral("systemMenuButton"))
            texts << WithoutAccessKey(button->text());
    return texts;
}

TEST_F(Wizard, LanguageSwitchChangesEveryVisibleTextOfEveryOpenWindow)
{
    Open();
    Click("mohButton");
    Click("forwardButton");
    Click("twoSourcesButton");
    const QStringList english = VisibleTexts(window.get());

    // Queued before OpenLanguageDialog, which returns only after the dialog closes; the lambda
    // runs inside the dialog's loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QComboBox*>(QStringLiteral("languageList"));
        // The row is found by the language identifier kept as item data, because the rows are
        // ordered by name.
        const int german = list->findData(0x0407);
        ASSERT_GE(german, 0);
        list->setCurrentIndex(german);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the test
        // emits it itself.
        emit list->activated(german);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    const size_t before = LogSize();
    window->OpenLanguageDialog();
    QCoreApplication::processEvents();
    EXPECT_THAT(LogFrom(before),
                ::testing::IsSupersetOf({"Language: Select language: 0407", "Language: DLL TextGer.dll loaded"}));
    EXPECT_EQ(state.languageId, 0x0407);
    const QStringList german = VisibleTexts(window.get());
    // Equal counts show that no caption vanished or became empty; the loop below then shows that
    // each one changed.
    EXPECT_EQ(german.size(), english.size());
    // A text also found in the English list was left untranslated. The name Sonaris is the one
    // exception, being the same in both languages.
    for (const QString& text : german)
        EXPECT_FALSE(english.contains(text) && text != QStringLiteral("Sonaris")) << text.toStdString();
    // Text 10066 is the header of the sources step, so the switch left the wizard on its page.
    EXPECT_EQ(Find<QLabel>("stepHeader")->text(), TextOf(state, 10066));
}

TEST_F(Wizard, LanguageDialogListsTheLanguagesWithTheirIdentifiers)
{
    Open();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QComboBox*>(QStringLiteral("languageList"));
        ASSERT_EQ(list->count(), 7);
        // The dialog opens with the language in use selected, not with the first row.
        EXPECT_EQ(list->currentData().toUInt(), 0x0809u);
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->itemText(i);
        QStringList sorted = names;
        // Sorted by the locale's rules, not by character codes, so accented names fall where a
        // reader expects them.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
        EXPECT_EQ(names, sorted);
        dialog->reject();
    });
    const size_t before = LogSize();
    window->OpenLanguageDialog();
    // Rejecting the dialog must leave no trace: no log line and the same language.
    EXPECT_TRUE(LogFrom(before).empty());
    EXPECT_EQ(state.languageId, 0x0809);
}

// ---- The real dialogs, for their wiring ------------------------------------------------

TEST_F(Wizard, RealMessageBoxShowsTheRefusalText)
{
    Dialogs::Replace(nullptr);
    Open();
    QString shownText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    // Blocks until the lambda has clicked OK; shownText is therefore filled when the next line
    // reads it.
    window->ShowWarningBox(Texts::RefusedSourceBox);
    EXPECT_EQ(shownText, TextOf(state, 10103));
}

// The real chooser offers the audio files the check reads, in any letter
// case, under names from the text library, and hides other files.
TEST_F(Wizard, RealFileChooserListsTheAudioFilesInAnyLetterCase)
{
    UseLanguage(0x0407);
    Dialogs::Replace(nullptr);
    Open();
    Click("mohButton");
    Click("forwardButton");
    Click("oneSourceButton");
    const std::string folder = state.programDir + "recordings/";
    std::filesystem::create_directory(folder);
    // Twelve names cover the eleven patterns checked below, wav twice, in mixed letter case.
    const std::vector<std::string> audio = {"LOUD.WAV", "speech.mp3", "Take.Flac", "a.ogg", "b.OGA", "c.opus",
                                            "d.aif",    "e.AIFF",     "f.au",      "g.caf", "h.w64", "quiet.wav"};
    // Two near misses are among them: "wav" has no dot before it, and "song.wav.bak" has the
    // ending in the middle.
    const std::vector<std::string> other = {"notes.txt", "cover.png", "wav", "song.wav.bak"};
    // One byte of content is enough here, as the chooser filters by name and does not read the
    // files.
    for (const std::string& name : audio)
        std::ofstream(folder + name) << "x";
    for (const std::string& name : other)
        std::ofstream(folder + name) << "x";
    // Must come after the loop, which would otherwise overwrite it: this is the file that gets
    // chosen, so it needs real sound to be accepted.
    WriteSource("recordings/LOUD.WAV", 2.0);
    QStringList filters;
    QStringList listed;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        filters = chooser->nameFilters();
        chooser->setDirectory(QString::fromStdString(folder));
        // Chosen while the name field has no focus yet: then it takes the name.
        chooser->selectFile(QString::fromStdString(folder + "LOUD.WAV"));
        // The model lists the folder on a thread of its own; wait for it.
        auto* model = chooser->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // chopped(1) drops the folder's trailing slash before the model is asked for its index.
        const QModelIndex root = model->index(QString::fromStdString(folder).chopped(1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) >= static_cast<int>(audio.size()); }, 5000));
        // The wait above ends once twelve rows are there; this pause gives any file that should be
        // hidden time to appear, so that the comparison would catch it.
        QTest::qWait(100);
        for (int row = 0; row < model->rowCount(root); ++row)
            listed << model->index(row, 0, root).data().toString();
        // Queued, so the chooser accepts after this lambda has returned to the chooser's loop.
        QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
    });
    // Returns after the chooser has closed, by which time filters and listed are filled.
    Click("browseButton1");
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], TextOf(state, 10104) + QStringLiteral(" (") + SourcesPage::SourcePatterns().join(' ') + ')');
    EXPECT_EQ(filters[1], QStringLiteral("Alle Dateien (*)"));
    for (const char* pattern :
         {"*.wav", "*.mp3", "*.flac", "*.ogg", "*.oga", "*.opus", "*.aif", "*.aiff", "*.au", "*.caf", "*.w64"})
        EXPECT_TRUE(SourcesPage::SourcePatterns().contains(QString::fromLatin1(pattern))) << pattern;
    // Both lists are sorted the same way, since the order of the model's rows is not what is
    // tested.
    listed.sort();
    QStringList expected;
    for (const std::string& name : audio)
        expected << QString::fromStdString(name);
    expected.sort();
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(state.channels[0].sourceFile, folder + "LOUD.WAV");
    EXPECT_TRUE(Find<QSvgWidget>("acceptedMark1")->isVisible());
}

// Qt ships no European Portuguese; the program's own translation gives the
// file chooser and the question before a file is replaced their words, not
// Brazilian or English ones.
TEST_F(Wizard, QtDialogsSpeakEuropeanPortuguese)
{
    UseLanguage(0x0816);
    // The program's texts and Qt's own are loaded separately. Both must be in place before the
    // chooser is made, because its widgets take their words then.
    InstallQtTranslation(0x0816);
    Dialogs::Replace(nullptr);
    Open();
    // The file must exist already, or accepting its name would raise no question.
    const std::string existing = WriteSource("chamada.wav", 1.0);
    QStringList chooserTexts;
    QString question;
    QStringList answers;
    std::optional<QString> chosen;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->setDirectory(QString::fromStdString(state.programDir));
        chooser->selectFile(QStringLiteral("chamada.wav"));
        for (QLabel* label : chooser->findChildren<QLabel*>())
            if (label->isVisible())
                chooserTexts << label->text();
        for (QAbstractButton* button : chooser->findChildren<QAbstractButton*>())
            if (button->isVisible() && !button->text().isEmpty())
                chooserTexts << button->text();
        chooser->grab().save(QStringLiteral(SONARIS_SCREENS_DIR "/pt-save-chooser.png"));
        // Accepting an existing file asks first, in a box of its own loop.
        QTimer::singleShot(0, [&] {
            // By the time this runs the question box lies over the chooser and is the active modal
            // widget.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            question = box->text();
            for (QAbstractButton* button : box->buttons())
                answers << button->text();
            box->grab().save(QStringLiteral(SONARIS_SCREENS_DIR "/pt-overwrite-box.png"));
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        // Called directly, so it does not return until the question is answered; the timer that
        // answers it had to be set first.
        QMetaObject::invokeMethod(chooser, "accept", Qt::DirectConnection);
    });
    chosen = Dialogs::Current().SaveFile(window.get(), TextOf(state, 10160), QStringLiteral("Áudio (*.wav)"),
                                         QStringLiteral("wav"));
    // The Qt translation applies to the whole application, so the default is put back before the
    // checks, and later tests do not inherit Portuguese.
    InstallQtTranslation(DefaultLanguageId);
    EXPECT_EQ(chosen, QString::fromStdString(existing));
    EXPECT_THAT(chooserTexts,
                ::testing::IsSupersetOf({QStringLiteral("Procurar em:"), QStringLiteral("Ficheiros do tipo:"),
                                         QStringLiteral("&Nome do ficheiro:"), QStringLiteral("&Guardar"),
                                         QStringLiteral("Cancelar")}));
    // Brazilian words are searched for anywhere in a caption, while the English ones are compared
    // whole, as Qt's untranslated captions would appear.
    for (const QString& text : chooserTexts) {
        for (const char* brazilian : {"Arquivo", "arquivo", "Salvar", "Diretório"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(brazilian))) << text.toStdString();
        for (const char* english : {"Look in:", "Files of type:", "File &name:", "&Save", "Cancel"})
            EXPECT_NE(text, QString::fromLatin1(english));
    }
    EXPECT_EQ(question, QStringLiteral("chamada.wav já existe.\nQuer substituí-lo?"));
    // Exactly these two answers, in any order, since the order of buttons in a message box depends
    // on the platform's style.
    EXPECT_THAT(answers, ::testing::UnorderedElementsAre(QStringLiteral("&Sim"), QStringLiteral("&Não")));
}

} // namespace
