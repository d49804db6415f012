#pragma once

#include "PageWidget.h"

#include <array>

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace sonaris {

// The first step: the choice of the target type, one radio button each;
// LUN only when the settings enable it.
class TargetPage : public PageWidget {
    Q_OBJECT
public:
    TargetPage(QWidget* parent, Wizard& wizard, WizardPages& pages, QPushButton& forwardButton);

    void ReloadTexts() override;
    void Refresh() override;

private:
    void Choose(TargetType target);

    QPushButton& forwardButton_;
    QButtonGroup* group_;
    std::array<QRadioButton*, 4> targetButtons_{};
};

} // namespace sonaris
