#pragma once

#include <QFontMetrics>
#include <QSize>
#include <QWidget>

namespace sonaris {

// Dialog units of a widget's font: four horizontal units are one average
// character (the width of the alphabet in both cases over 52, rounded, which
// is wider than QFontMetrics::averageCharWidth()), eight vertical units one
// line height. The layouts use them as spacing and minimum sizes, so a window
// keeps its proportions at any font size and a longer translation grows its
// control instead of being cut.
class DialogUnits {
public:
    explicit DialogUnits(const QWidget* widget) : DialogUnits(widget->fontMetrics()) { }
    explicit DialogUnits(const QFontMetrics& metrics)
        : baseX_(
              (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 +
               1) /
              2),
          baseY_(metrics.height())
    {
    }

    int x(int units) const { return (units * baseX_ + 2) / 4; }
    int y(int units) const { return (units * baseY_ + 4) / 8; }
    QSize size(int width, int height) const { return {x(width), y(height)}; }

private:
    int baseX_;
    int baseY_;
};

} // namespace sonaris
