#include "UiTexts.h"

#include "workflow/StartUp.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace sonaris {

std::optional<QString> UiTexts::Find(TextId text, size_t buffer) const
{
    if (const auto found = LoadText(state_, TextNumber(text), buffer))
        return QString::fromUtf8(found->c_str());
    return std::nullopt;
}

void UiTexts::Apply(QAbstractButton* button, TextId text) const
{
    if (const auto found = Find(text))
        button->setText(*found);
}

void UiTexts::Apply(QLabel* label, TextId text) const
{
    if (const auto found = Find(text))
        label->setText(*found);
}

void UiTexts::ApplyTitle(QWidget* window, TextId text) const
{
    if (const auto found = Find(text))
        window->setWindowTitle(*found);
}

QPalette GreyPalette()
{
    // The colours that go with the grey: dark text on it and on white
    // fields, a blue selection, and disabled text a darker grey that still
    // reads as switched off. Every role is set, so that a dark desktop theme
    // lends none of its light texts to the grey.
    const QColor grey(BackgroundGrey, BackgroundGrey, BackgroundGrey);
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    QPalette palette(black, grey, grey.lighter(125), grey.darker(200), grey.darker(150), black, white, white, grey);
    palette.setColor(QPalette::Midlight, grey.lighter(110));
    palette.setColor(QPalette::Shadow, QColor(64, 64, 64));
    palette.setColor(QPalette::AlternateBase, QColor(236, 236, 236));
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    palette.setColor(QPalette::ToolTipText, black);
    palette.setColor(QPalette::PlaceholderText, QColor(96, 96, 96));
    palette.setColor(QPalette::Highlight, QColor(38, 110, 178));
    palette.setColor(QPalette::HighlightedText, white);
    palette.setColor(QPalette::Link, QColor(0, 60, 160));
    palette.setColor(QPalette::LinkVisited, QColor(90, 30, 140));
    const QColor disabledText(112, 112, 112);
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText, QPalette::ToolTipText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, grey);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(150, 150, 150));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, white);
    return palette;
}

void PaintGrey(QWidget* window)
{
    window->setPalette(GreyPalette());
    window->setAutoFillBackground(true);
}

} // namespace sonaris

// The pictures are compiled into the library; a static library's resources
// must be registered by name before the first use.
static void RegisterPictures() { Q_INIT_RESOURCE(pictures); }

namespace sonaris {

void RegisterResources()
{
    // A local static is initialised once, so repeated calls from several windows register the
    // pictures a single time. The comma expression only gives the void call a value to store.
    static const bool registered = (RegisterPictures(), true);
    static_cast<void>(registered);
}

} // namespace sonaris
