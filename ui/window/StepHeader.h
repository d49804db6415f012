#pragma once

#include "ui/app/UiTexts.h"

#include <QLabel>

namespace sonaris {

// The line of large text above the page that names the current step.
class StepHeader : public QLabel {
    Q_OBJECT
public:
    StepHeader(QWidget* parent, ConversionState& state);
    ~StepHeader() override;

    void ShowTitle(TextId title);

    // The header's larger font, made from the window's.
    static QFont TitleFont(const QFont& windowFont);

private:
    ConversionState& state_;
};

} // namespace sonaris
