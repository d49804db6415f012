// Every window and page of the wizard in every language, as a user sees it:
// no text cut off, every text from the text library, and no access key
// twice in a window. Each is saved as a picture to look at.

#include "GuiFixture.h"

#include "ui/app/DialogUnits.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/LanguageDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTreeView>

#include <map>
#include <set>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// The widgets of `window` itself, not of a dialog it owns.
template <typename T>
QList<T*> Own(QWidget* window)
{
    QList<T*> own;
    for (T* widget : window->findChildren<T*>())
        if (widget->window() == window)
            own << widget;
    return own;
}

// The visible labels, buttons, group boxes and lists whose text needs more
// room than they have.
QStringList CutOffTexts(QWidget* window)
{
    QStringList cut;
    for (QLabel* label : Own<QLabel>(window)) {
        if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        const QSize need =
            label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width())) : label->sizeHint();
        if (need.width() > label->width() || need.height() > label->height())
            cut << label->objectName() + QStringLiteral(": ") + label->text();
    }
    for (QAbstractButton* button : Own<QAbstractButton>(window)) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        const QSize need = button->sizeHint();
        if (need.width() > button->width() || need.height() > button->height())
            cut << button->objectName() + QStringLiteral(": ") + button->text();
    }
    for (QGroupBox* box : Own<QGroupBox>(window))
        if (box->isVisible() && box->minimumSizeHint().width() > box->width())
            cut << box->objectName() + QStringLiteral(": ") + box->title();
    for (QListWidget* list : Own<QListWidget>(window))
        if (list->isVisible() && list->count() > 0 && list->sizeHintForColumn(0) > list->viewport()->width())
            cut << list->objectName() + QStringLiteral(": ") + list->item(0)->text();
    return cut;
}

// What the text library of the current language holds, and the few forms
// the program builds itself: durations, levels, percentages, the version
// and build numbers, and the texts with numbers put in.
class LibraryTexts {
public:
    explicit LibraryTexts(const ConversionState& state)
    {
        // Room for the longest texts, the About box's and the results'.
        constexpr size_t kRoom = 300;
        for (int number = 10000; number < 11000; ++number) {
            const auto found = LoadText(state, number, kRoom);
            if (!found)
                continue;
            const QString text = QString::fromStdString(*found);
            texts_.insert(text);
            // A text with places for numbers (%1, %2, …) stands for every such text.
            // The check of a written file also puts names, codecs, dates and
            // seconds with a decimal sign in its places.
            const QStringList parts = text.split(QRegularExpression(QStringLiteral("%\\d")));
            const bool check = number >= 10480 && number <= 10502;
            if (parts.size() > 1) {
                QStringList escaped;
                for (const QString& part : parts)
                    escaped << QRegularExpression::escape(part);
                forms_ << QRegularExpression(QLatin1Char('^') +
                                             escaped.join(check ? QStringLiteral(".+") : QStringLiteral("\\d+")) +
                                             QLatin1Char('$'));
            }
        }
        for (int number : {10017, 10018})
            forms_ << QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(TextOf(state, number)) +
                                         QStringLiteral("\\d+\\.\\d+$"));
        forms_ << QRegularExpression(QStringLiteral("^\\d+ s$")) << QRegularExpression(QStringLiteral("^- \\d+ dB$"))
               << QRegularExpression(QStringLiteral("^\\d+ %$"));
    }

    bool Holds(const QString& text) const
    {
        if (texts_.contains(text))
            return true;
        return std::any_of(forms_.begin(), forms_.end(),
                           [&](const QRegularExpression& form) { return form.match(text).hasMatch(); });
    }

private:
    QSet<QString> texts_;
    QList<QRegularExpression> forms_;
};

// The texts that `window` shows, as captions, titles, entries, tooltips or
// names for a screen reader, that the text library does not hold. The
// paths in the file fields and the figures in the spin box are the user's.
QStringList ForeignTexts(QWidget* window, const ConversionState& state)
{
    const LibraryTexts library(state);
    QStringList shown{window->windowTitle()};
    for (QWidget* widget : Own<QWidget>(window)) {
        if (!widget->isVisibleTo(window) || qobject_cast<QLineEdit*>(widget))
            continue;
        shown << widget->toolTip() << widget->accessibleName() << widget->accessibleDescription();
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull())
            shown << WithoutAccessKey(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            shown << WithoutAccessKey(button->text());
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            shown << box->title();
        if (auto* list = qobject_cast<QListWidget*>(widget))
            for (int row = 0; row < list->count(); ++row)
                shown << list->item(row)->text();
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int row = 0; row < combo->count(); ++row)
                shown << combo->itemText(row);
    }
    QStringList foreign;
    for (const QString& text : shown)
        if (!text.isEmpty() && text != QStringLiteral("☰") && !library.Holds(text))
            foreign << text;
    return foreign;
}

// The access keys of the shown captions that more than one control has.
QStringList SharedAccessKeys(QWidget* window)
{
    std::map<QKeySequence, QStringList> owners;
    for (QWidget* widget : Own<QWidget>(window)) {
        if (!widget->isVisibleTo(window))
            continue;
        QString caption;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            caption = button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            caption = label->text();
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty())
            owners[key] << caption;
    }
    QStringList shared;
    for (const auto& [key, captions] : owners)
        if (captions.size() > 1)
            shared << key.toString() + QStringLiteral(": ") + captions.join(QStringLiteral(", "));
    return shared;
}

void Save(QWidget* window, const QString& name)
{
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(SONARIS_SCREENS_DIR));
    window->grab().save(QStringLiteral(SONARIS_SCREENS_DIR "/") + name + QStringLiteral(".png"));
}

class TextFit : public GuiTest, public ::testing::WithParamInterface<Language> {
protected:
    TextFit()
    {
        UseLanguage(GetParam().id);
        InstallQtTranslation(GetParam().id);
        state.lunEnabled = true;
        state.playbackAvailable = true;
        state.windowRect = {};
    }
    ~TextFit() override { InstallQtTranslation(DefaultLanguageId); }

    QString Code() const { return QString::fromLatin1(GetParam().helpFolder).chopped(1); }

    // Looks at a window as it is now and saves its picture.
    void Inspect(QWidget* shown, const char* name)
    {
        SCOPED_TRACE(name);
        QCoreApplication::processEvents();
        EXPECT_TRUE(CutOffTexts(shown).isEmpty()) << CutOffTexts(shown).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(ForeignTexts(shown, state).isEmpty())
            << ForeignTexts(shown, state).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(SharedAccessKeys(shown).isEmpty()) << SharedAccessKeys(shown).join(QLatin1Char('\n')).toStdString();
        // Laid out once: the window keeps the size of its start picture.
        if (shown == window.get()) {
            EXPECT_EQ(window->size(), startSize);
        }
        Save(shown, Code() + QLatin1Char('-') + QString::fromLatin1(name));
    }

    // A message box the window opens while `open` runs: the real box, the
    // file choosers still scripted. Nothing of its text is cut off, and a
    // picture of it is saved.
    void InspectMessageBox(const std::function<void()>& open, int textNumber, const char* name)
    {
        Dialogs::Replace(nullptr);
        RealBoxes boxes(dialogs, Dialogs::Current());
        Dialogs::Replace(&boxes);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            QCoreApplication::processEvents();
            EXPECT_TRUE(box->text().startsWith(TextOf(state, textNumber))) << box->text().toStdString();
            EXPECT_EQ(box->windowTitle(), TextOf(state, 10000));
            EXPECT_TRUE(CutOffTexts(box).isEmpty()) << CutOffTexts(box).join(QLatin1Char('\n')).toStdString();
            Save(box, Code() + QLatin1Char('-') + QString::fromLatin1(name));
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        open();
        EXPECT_TRUE(seen) << name;
        Dialogs::Replace(&dialogs);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The scripted choosers with the real message boxes.
    class RealBoxes : public Dialogs {
    public:
        RealBoxes(Dialogs& choosers, Dialogs& boxes) : choosers_(choosers), boxes_(boxes) { }
        std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QString& filter) override
        {
            return choosers_.OpenFile(parent, title, filter);
        }
        std::optional<QString> SaveFile(QWidget* parent, const QString& title, const QString& filter,
                                        const QString& suffix) override
        {
            return choosers_.SaveFile(parent, title, filter, suffix);
        }
        void Warning(QWidget* parent, const QString& title, const QString& text) override
        {
            boxes_.Warning(parent, title, text);
        }

    private:
        Dialogs& choosers_;
        Dialogs& boxes_;
    };
};

// Two sources through all five steps: the target choice with LUN, the
// sources with an accepted and a refused file and its message, the phase
// lists while the first source is prepared (every phase runs: a KOR target
// and a stereo 44.1 kHz source with an extra chunk), its trimming with the
// preview panel, the levels with the delay's message box, the output before
// and after the file is written.
TEST_P(TextFit, EveryPageOfTwoSources)
{
    const std::string music = state.programDir + "music.wav";
    WaveBuilder().Pcm(2, 44100).Chunk("LIST", Bytes(26, 'x')).Data(Tone(6.0, 44100, 2, 220.0)).WriteTo(music);
    const std::string speech = WriteSource("speech.wav", 3.0);
    const std::string refused = state.programDir + "too-short.wav";
    WaveBuilder().Pcm(1, 8000).Data(Tone(0.5, 8000, 1)).WriteTo(refused);

    Open();
    Inspect(window.get(), "1-target");
    Click("korButton");
    Click("forwardButton");
    Click("twoSourcesButton");
    dialogs.nextFiles.push_back(QString::fromStdString(music));
    Click("browseButton1");
    InspectMessageBox(
        [&] {
            dialogs.nextFiles.push_back(QString::fromStdString(refused));
            Click("browseButton2");
        },
        10103, "2-refused-box");
    Inspect(window.get(), "2-sources");
    dialogs.nextFiles.push_back(QString::fromStdString(speech));
    Click("browseButton2");

    // Eight phases pass at once; the last one waits two seconds.
    Click("forwardButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QListWidget>("phaseList")->count() == 8; }, 15000));
    Inspect(window.get(), "3-phases");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QWidget>("endSlider")->isVisible(); }, 15000));
    Inspect(window.get(), "3-trim");
    NextAndPrepare();
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    Inspect(window.get(), "4-levels");
    InspectMessageBox([&] { Find<QSpinBox>("delayField")->setValue(5); }, 10149, "4-limit-box");

    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Output);
    Inspect(window.get(), "5-output");
    dialogs.nextFiles.push_back(QString::fromStdString(state.programDir + "announcement.bin"));
    Click("browseButton");
    Click("forwardButton");
    ASSERT_TRUE(state.outputWritten);
    Inspect(window.get(), "5-written");
}

// Help without a browser: the message with the page's path.
TEST_P(TextFit, HelpWithoutABrowser)
{
    state.browserPath.clear();
    Open();
    InspectMessageBox([&] { Click("helpButton"); }, 10600, "help-box");
}

// One source: the trimming and levels pages without the second channel.
TEST_P(TextFit, PagesOfOneSource)
{
    const std::string source = WriteSource("speech.wav", 3.0);
    OpenWithOneSource("mohButton", source);
    Inspect(window.get(), "2-one-source");
    NextAndPrepare();
    Inspect(window.get(), "3-trim-one-source");
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    Inspect(window.get(), "4-levels-one-source");
}

// The check of a written file that warns: a name with a space, which some
// telephone systems refuse.
TEST_P(TextFit, CheckOfTheWrittenFileWithAWarning)
{
    const std::string source = WriteSource("speech.wav", 3.0);
    OpenWithOneSource("mohButton", source);
    NextAndPrepare();
    Click("forwardButton");
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Output);
    // Before Create: the preview of what the caller will hear.
    Click("hearAsCallerButton");
    ASSERT_NE(window->playerPanel(), nullptr);
    Inspect(window.get(), "5-caller");
    dialogs.nextFiles.push_back(QString::fromStdString(state.programDir + "Hold music.wav"));
    Click("browseButton");
    Click("forwardButton");
    ASSERT_TRUE(state.outputWritten);
    EXPECT_EQ(window->playerPanel(), nullptr);
    EXPECT_TRUE(Find<QWidget>("checkList")->isVisible());
    EXPECT_EQ(Find<QLabel>("checkSummary")->text(), TextOf(state, 10472));
    EXPECT_EQ(Find<QLabel>("checkSubject5")->text(), TextOf(state, 10479));
    Inspect(window.get(), "5-warning");
}

// Music on hold under a voice: channel 1's level while lowered, and both
// warnings (bass below 300 Hz, a bed lowered below -45 dBov).
TEST_P(TextFit, LevelsOfMusicOnHoldWithItsWarnings)
{
    const std::string music = state.programDir + "bass-music.wav";
    WaveBuilder().Pcm(1, 16000).Data(Tone(8.0, 16000, 1, 110.0)).WriteTo(music);
    const std::string speech = WriteSource("speech.wav", 3.0);
    Open();
    Click("mohButton");
    Click("forwardButton");
    Click("twoSourcesButton");
    dialogs.nextFiles.push_back(QString::fromStdString(music));
    Click("browseButton1");
    dialogs.nextFiles.push_back(QString::fromStdString(speech));
    Click("browseButton2");
    NextAndPrepare();
    NextAndPrepare();
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    Find<QSlider>("levelSlider1")->setValue(-14);
    auto* reduction = Find<QComboBox>("reductionList");
    reduction->setCurrentIndex(8);
    emit reduction->activated(8);
    EXPECT_TRUE(Find<QLabel>("bassWarning")->isVisible());
    EXPECT_TRUE(Find<QLabel>("comfortNoiseWarning")->isVisible());
    EXPECT_TRUE(Find<QLabel>("loweredLevel")->isVisible());
    Inspect(window.get(), "4-levels-moh-warnings");
}

// Several source files: the list with an accepted file, one longer than
// the target takes and a refused one, then the report after the conversion.
TEST_P(TextFit, ListOfSeveralSources)
{
    const std::string speech = WriteSource("welcome.wav", 3.0);
    const std::string music = state.programDir + "music-on-hold.wav";
    WaveBuilder().Pcm(1, 8000).Data(Tone(90.0, 8000, 1, 220.0)).WriteTo(music);
    const std::string refused = state.programDir + "too-short.wav";
    WaveBuilder().Pcm(1, 8000).Data(Tone(0.5, 8000, 1)).WriteTo(refused);

    Open();
    Click("mohButton");
    Click("forwardButton");
    Click("severalSourcesButton");
    Inspect(window.get(), "2-list-empty");
    dialogs.nextFileLists.push_back(
        {QString::fromStdString(speech), QString::fromStdString(music), QString::fromStdString(refused)});
    Click("addButton");
    dialogs.nextFiles.push_back(QString::fromStdString(state.programDir + "announcements"));
    Click("folderButton");
    Inspect(window.get(), "2-list");
    // Running until the window next looks at the run.
    Click("convertButton");
    Inspect(window.get(), "2-list-running");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Button("saveCsvButton")->isVisible(); }, 30000));
    Inspect(window.get(), "2-list-report");
}

// The About box and the language dialog; the About text in the three lines
// its box has.
TEST_P(TextFit, AboutAndLanguageDialogs)
{
    Open();
    AboutDialog about(window.get(), state);
    about.show();
    QCoreApplication::processEvents();
    Inspect(&about, "about");
    auto* longText = about.findChild<QLabel*>(QStringLiteral("longText"));
    ASSERT_NE(longText, nullptr);
    const DialogUnits units(&about);
    EXPECT_LE(longText->heightForWidth(units.x(232)), units.y(30));
    EXPECT_EQ(longText->height(), units.y(30));
    about.hide();

    LanguageDialog languages(window.get(), state);
    languages.show();
    Inspect(&languages, "language");
}

// Qt's own file chooser speaks the language too (Qt's translations, and the
// program's own for European Portuguese), writes its dates as the language
// does, and opens wide enough that neither a place of its sidebar nor a
// column's heading is cut.
TEST_P(TextFit, FileChooserOfQtInTheLanguage)
{
    Dialogs::Replace(nullptr);
    Open();
    Click("mohButton");
    Click("forwardButton");
    Click("oneSourceButton");
    const std::string recording = WriteSource("recording.wav", 1.0);
    QString typeLabel;
    QString date;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->setDirectory(QString::fromStdString(state.programDir));
        QTest::qWait(200);
        if (auto* label = chooser->findChild<QLabel*>(QStringLiteral("fileTypeLabel")))
            typeLabel = label->text();
        auto* sidebar = chooser->findChild<QListView*>(QStringLiteral("sidebar"));
        auto* files = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(sidebar, nullptr);
        ASSERT_NE(files, nullptr);
        EXPECT_GE(sidebar->viewport()->width(), sidebar->sizeHintForColumn(0));
        const QHeaderView* header = files->header();
        int columns = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                << header->model()->headerData(column, Qt::Horizontal).toString().toStdString();
            columns += header->sectionSize(column);
        }
        EXPECT_LE(columns, files->viewport()->width());
        const QModelIndex file = files->model()->index(0, 3, files->rootIndex());
        date = file.data().toString();
        Save(chooser, Code() + QStringLiteral("-chooser"));
        chooser->reject();
    });
    Click("browseButton1");
    EXPECT_EQ(typeLabel, QCoreApplication::translate("QFileDialog", "Files of type:"));
    if (GetParam().id != DefaultLanguageId) {
        EXPECT_NE(typeLabel, QStringLiteral("Files of type:"));
    }
    // British English and European Portuguese, as the program speaks them.
    const QString language = QString::fromLatin1(GetParam().helpFolder, 2);
    const std::map<QString, QString> locales = {{"de", "de_DE"}, {"en", "en_GB"}, {"fr", "fr_FR"}, {"pt", "pt_PT"},
                                                {"it", "it_IT"}, {"nl", "nl_NL"}, {"es", "es_ES"}};
    const QDateTime modified = QFileInfo(QString::fromStdString(recording)).lastModified();
    EXPECT_EQ(date, QLocale(locales.at(language)).toString(modified, QLocale::ShortFormat));
}

// Alt with a caption's key clicks its button or focuses the field of its
// label, in every language.
TEST_P(TextFit, AccessKeysClickAndFocus)
{
    Open();
    const auto press = [&](QWidget* owner) {
        QString caption;
        if (auto* button = qobject_cast<QAbstractButton*>(owner))
            caption = button->text();
        else
            caption = static_cast<QLabel*>(owner)->text();
        const QKeySequence key = QKeySequence::mnemonic(caption);
        ASSERT_FALSE(key.isEmpty()) << caption.toStdString();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), key[0].key(),
                        Qt::AltModifier);
        QCoreApplication::processEvents();
    };
    // A button clicks itself a moment after its key, as a click would.
    press(Button("korButton"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.targetType == TargetType::Kor; }, 2000));
    press(Button("forwardButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.step == Step::Sources; }, 2000));
    press(Button("oneSourceButton"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.sourceCount == 1; }, 2000));
    press(Find<QLabel>("heading1"));
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("browseButton1"));
    press(Button("backButton"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.step == Step::Target; }, 2000));
}

std::string NameOf(const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.helpFolder, 2); }

INSTANTIATE_TEST_SUITE_P(AllLanguages, TextFit, ::testing::ValuesIn(Languages), NameOf);

} // namespace
