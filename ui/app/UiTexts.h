#pragma once

#include "workflow/ConversionState.h"
#include "workflow/Wizard.h"

#include <QString>

#include <optional>

class QAbstractButton;
class QLabel;
class QPalette;
class QWidget;

namespace sonaris {

// Texts of the current language for the widgets. A text the library lacks
// leaves a control as it was, unless the caller asks for an empty one.
class UiTexts {
public:
    explicit UiTexts(const ConversionState& state) : state_(state) { }

    std::optional<QString> Find(TextId text, size_t buffer = TextLibrary::DefaultBuffer) const;
    // The text, or an empty one when the library lacks it.
    QString Get(TextId text) const { return Find(text).value_or(QString()); }

    // Set only when the text exists.
    void Apply(QAbstractButton* button, TextId text) const;
    void Apply(QLabel* label, TextId text) const;
    void ApplyTitle(QWidget* window, TextId text) const;

private:
    const ConversionState& state_;
};

// The window background all windows share.
inline constexpr int BackgroundGrey = 204;
// The whole palette of the grey windows, the same under a light and a dark
// desktop theme; the system's widget style stays.
QPalette GreyPalette();
// Gives a window the grey background and its palette; its children inherit it.
void PaintGrey(QWidget* window);

// Makes the pictures reachable as ":/pictures/…"; the windows call it.
void RegisterResources();

} // namespace sonaris
