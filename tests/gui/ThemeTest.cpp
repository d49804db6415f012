// The wizard under a light and a dark desktop theme: the grey windows bring
// their own text, button and selection colours, so every caption keeps its
// contrast against what is behind it. The desktop's palette is played by
// the application's palette here; run under a real GTK theme (the dark
// theme test) the desktop's own is kept. Each page is saved as a picture.

#include "GuiFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <cmath>
#include <map>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// The colours a dark GTK theme (Adwaita's dark variant) gives Qt.
QPalette DarkDesktopPalette()
{
    const QColor window(53, 53, 53);
    const QColor light(238, 238, 236);
    QPalette palette(light, window, QColor(70, 70, 70), QColor(30, 30, 30), QColor(45, 45, 45), Qt::white, Qt::white,
                     QColor(45, 45, 45), window);
    palette.setColor(QPalette::Highlight, QColor(21, 83, 158));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(145, 145, 145));
    return palette;
}

double Luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a picture of text: its commonest colour is what lies
// behind the text, and the pixel that differs most from it is the text's
// own colour at the heart of a stroke.
double TextContrast(const QImage& picture)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) | 0xFF000000u];
    if (counts.empty())
        return 0;
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    double best = 1;
    for (const auto& [colour, count] : counts)
        best = std::max(best, Contrast(colour, background));
    return best;
}

// The part of a control where its caption is drawn: beside a radio
// button's or a check box's mark, inside a push button's edge.
QImage CaptionPicture(QWidget* widget)
{
    const QImage whole = widget->grab().toImage();
    const qreal ratio = whole.devicePixelRatio();
    QRect area = widget->rect();
    if (qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget)) {
        const bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
        const int mark =
            widget->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth) +
            widget->style()->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing);
        area.setLeft(mark);
    } else if (qobject_cast<QPushButton*>(widget)) {
        area.adjust(4, 4, -4, -4);
    }
    return whole.copy(QRect(area.topLeft() * ratio, area.size() * ratio));
}

struct Theme {
    const char* name;
    bool dark;
};

class Themes : public GuiTest, public ::testing::WithParamInterface<Theme> {
protected:
    Themes()
    {
        // Under a real desktop theme its own palette stays.
        desktopTheme_ = qEnvironmentVariableIsSet("SONARIS_DESKTOP_THEME");
        saved_ = QApplication::palette();
        if (!desktopTheme_ && GetParam().dark)
            QApplication::setPalette(DarkDesktopPalette());
        state.playbackAvailable = true;
    }
    ~Themes() override { QApplication::setPalette(saved_); }

    // Every caption on the window reads against its background: at least
    // 4.5:1 while enabled (the usual rule for body text), and a disabled one
    // still seen at 2:1 but fainter than the enabled ones.
    void Inspect(const char* page)
    {
        SCOPED_TRACE(page);
        QCoreApplication::processEvents();
        QStringList faint;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->window() != window.get() || !widget->isVisible())
                continue;
            QString caption;
            if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull())
                caption = label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                caption = button->text();
            if (caption.trimmed().isEmpty() || caption == QStringLiteral("☰"))
                continue;
            const double contrast = TextContrast(CaptionPicture(widget));
            const double needed = widget->isEnabled() ? 4.5 : 2.0;
            if (contrast < needed)
                faint << QStringLiteral("%1 \"%2\": %3").arg(widget->objectName(), caption).arg(contrast, 0, 'f', 2);
        }
        EXPECT_TRUE(faint.isEmpty()) << faint.join(QLatin1Char('\n')).toStdString();
        QDir().mkpath(QStringLiteral(SONARIS_SCREENS_DIR));
        const QString theme =
            QString::fromLatin1(GetParam().name) + (desktopTheme_ ? QStringLiteral("-gtk") : QString());
        window->grab().save(QStringLiteral(SONARIS_SCREENS_DIR "/theme-%1-%2.png").arg(theme, QLatin1String(page)));
    }

    bool desktopTheme_ = false;
    QPalette saved_;
};

TEST_P(Themes, EveryPageKeepsItsTextReadable)
{
    const std::string music = state.programDir + "music.wav";
    WaveBuilder().Pcm(1, 8000).Data(Tone(6.0, 8000, 1, 220.0)).WriteTo(music);
    const std::string speech = WriteSource("speech.wav", 3.0);
    Open();
    Inspect("1-target");
    Click("korButton");
    Click("forwardButton");
    Click("twoSourcesButton");
    dialogs.nextFiles.push_back(QString::fromStdString(music));
    Click("browseButton1");
    Inspect("2-sources");
    dialogs.nextFiles.push_back(QString::fromStdString(speech));
    Click("browseButton2");
    NextAndPrepare();
    Inspect("3-trim");
    NextAndPrepare();
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    Inspect("4-levels");
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Output);
    Inspect("5-output");
    dialogs.nextFiles.push_back(QString::fromStdString(state.programDir + "announcement.bin"));
    Click("browseButton");
    Click("forwardButton");
    ASSERT_TRUE(state.outputWritten);
    Inspect("5-written");
}

const Theme kThemes[] = {{"light", false}, {"dark", true}};

std::string ThemeName(const ::testing::TestParamInfo<Theme>& theme) { return theme.param.name; }

INSTANTIATE_TEST_SUITE_P(LightAndDark, Themes, ::testing::ValuesIn(kThemes), ThemeName);

} // namespace
