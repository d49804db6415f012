// In every language no text of the windows is cut off; each window is saved
// as a picture to look at.

#include "GuiFixture.h"

#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/LanguageDialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// The visible labels and buttons whose text needs more room than they have.
QStringList CutOffTexts(QWidget* window)
{
    QStringList cut;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        const QSize need =
            label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width())) : label->sizeHint();
        if (need.width() > label->width() || need.height() > label->height())
            cut << label->objectName() + QStringLiteral(": ") + label->text();
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        const QSize need = button->sizeHint();
        if (need.width() > button->width() || need.height() > button->height())
            cut << button->objectName() + QStringLiteral(": ") + button->text();
    }
    return cut;
}

// A long text box that needs a scroll bar is cut off too.
QStringList CutOffBoxes(QWidget* window)
{
    QStringList cut;
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>())
        if (box->isVisible() && box->verticalScrollBar()->maximum() > 0)
            cut << box->objectName();
    return cut;
}

void Save(QWidget* window, const QString& name)
{
    QDir().mkpath(QStringLiteral(SONARIS_SCREENS_DIR));
    window->grab().save(QStringLiteral(SONARIS_SCREENS_DIR "/") + name + QStringLiteral(".png"));
}

class TextFit : public GuiTest, public ::testing::WithParamInterface<Language> { };

TEST_P(TextFit, NothingIsCutOffInAnyWindow)
{
    const Language language = GetParam();
    const QString code = QString::fromLatin1(language.helpFolder).chopped(1);
    UseLanguage(language.id);
    state.lunEnabled = true;
    state.windowRect = {};
    Open();
    QCoreApplication::processEvents();
    EXPECT_TRUE(CutOffTexts(window.get()).isEmpty()) << CutOffTexts(window.get()).join(QLatin1Char('\n')).toStdString();
    Save(window.get(), code + QStringLiteral("-step1"));

    Click("mohButton");
    Click("forwardButton");
    Click("twoSourcesButton");
    dialogs.nextFiles.push_back(QString::fromStdString(WriteSource("music.wav", 2.0)));
    Click("browseButton1");
    const std::string refused = state.programDir + "too-short.wav";
    WaveBuilder().Pcm(1, 8000).Data(Tone(0.5, 8000, 1)).WriteTo(refused);
    dialogs.nextFiles.push_back(QString::fromStdString(refused));
    Click("browseButton2");
    QCoreApplication::processEvents();
    EXPECT_TRUE(CutOffTexts(window.get()).isEmpty()) << CutOffTexts(window.get()).join(QLatin1Char('\n')).toStdString();
    Save(window.get(), code + QStringLiteral("-step2"));

    AboutDialog about(window.get(), state);
    about.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(CutOffTexts(&about).isEmpty()) << CutOffTexts(&about).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(CutOffBoxes(&about).isEmpty()) << CutOffBoxes(&about).join(QLatin1Char('\n')).toStdString();
    Save(&about, code + QStringLiteral("-about"));
    about.hide();

    LanguageDialog languages(window.get(), state);
    languages.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(CutOffTexts(&languages).isEmpty()) << CutOffTexts(&languages).join(QLatin1Char('\n')).toStdString();
    Save(&languages, code + QStringLiteral("-language"));
}

std::string NameOf(const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.helpFolder, 2); }

INSTANTIATE_TEST_SUITE_P(AllLanguages, TextFit, ::testing::ValuesIn(Languages), NameOf);

} // namespace
