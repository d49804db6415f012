#include "StepHeader.h"

#include "ui/app/DialogUnits.h"

namespace sonaris {

StepHeader::StepHeader(QWidget* parent, ConversionState& state) : QLabel(parent), state_(state)
{
    setObjectName(QStringLiteral("stepHeader"));
    setFont(TitleFont(font()));
    const DialogUnits units(parent);
    setMinimumWidth(units.x(217));
}

QFont StepHeader::TitleFont(const QFont& windowFont)
{
    // The header's font is larger than the dialog's, as 14 points to 8.
    QFont large = windowFont;
    large.setPointSizeF(large.pointSizeF() * 14.0 / 8.0);
    return large;
}

// The wizard logs the header's opening when it begins; the header logs its end.
StepHeader::~StepHeader() { state_.logFile.Write("StepInfo", "Dialog closed"); }

void StepHeader::ShowTitle(TextId title) { setText(UiTexts(state_).Get(title)); }

} // namespace sonaris
