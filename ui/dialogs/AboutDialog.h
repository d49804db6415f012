#pragma once

#include "workflow/ConversionState.h"

#include <QDialog>

namespace sonaris {

// The About box: the program's version and build from its own version
// information, and a longer text.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(QWidget* parent, const ConversionState& state);
};

} // namespace sonaris
