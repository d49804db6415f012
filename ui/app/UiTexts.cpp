/*
 * Looks up texts by number through the conversion state and puts them on widgets, and sets up the
 * background and pictures the windows share. The Apply methods go through Find and touch the
 * widget only when it returns a text.
 */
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

void PaintGrey(QWidget* window)
{
    // Starts from the window's own palette, so the roles not set here keep their colours.
    QPalette palette = window->palette();
    const QColor grey(BackgroundGrey, BackgroundGrey, BackgroundGrey);
    palette.setColor(QPalette::Window, grey);
    palette.setColor(QPalette::Button, grey);
    window->setPalette(palette);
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
