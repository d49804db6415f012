#pragma once

#include "PageWidget.h"

#include "workflow/SpeechReadout.h"

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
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
        // The speech level and peak at the slider's position, in words too.
        QLabel* speech = nullptr;
        // Sets the slider to the step nearest the usual speech level.
        QPushButton* usual = nullptr;
        // The selection, measured once when the step opens.
        std::optional<SectionSpeech> section;
    };

    void ShowLevel(ChannelRow& row, int32_t position);
    // Measures the selections of a step newly opened.
    void MeasureSections(const Step4Page& page);
    void ShowSpeech(size_t index);
    // Channel 1's level while lowered under channel 2, and the warnings for
    // music on hold, which concern channel 1: its bass, and a bed lowered
    // so far that mobile networks may take it for silence.
    void ShowBed();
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
    QLabel* lowered_;
    QLabel* bassWarning_;
    QLabel* comfortWarning_;
    // Notifications of the controls are ignored while the page fills them.
    bool filling_ = false;
    // The step whose selections were measured.
    const Step4Page* measured_ = nullptr;
};

} // namespace sonaris
