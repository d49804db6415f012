#pragma once

#include "PageWidget.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace sonaris {

// The levels step: the level of each channel, the delay of channel 2 and how
// far channel 1 is lowered under it.
class LevelsPage : public PageWidget {
    Q_OBJECT
public:
    LevelsPage(QWidget* parent, Wizard& wizard, WizardPages& pages);

    void ReloadTexts() override;
    void Refresh() override;

private:
    struct ChannelRow {
        QLabel* heading = nullptr;
        QLabel* durationLabel = nullptr;
        QLabel* duration = nullptr;
        QSlider* level = nullptr;
        QLabel* levelLabel = nullptr;
    };

    void ShowLevel(ChannelRow& row, int32_t position);
    void DelayEdited(int seconds);

    std::array<ChannelRow, 2> rows_;
    QLabel* mixingHeading_;
    QLabel* delayLabel_;
    QSpinBox* delayField_;
    QLabel* reductionLabel_;
    QComboBox* reductionList_;
    // Beside the preview: as the caller hears it, through a telephone line.
    QCheckBox* asCallerBox_;
    QCheckBox* telephoneBandBox_;
    // Notifications of the controls are ignored while the page fills them.
    bool filling_ = false;
};

} // namespace sonaris
