#pragma once

#include "PageWidget.h"

#include <QPointer>

class QLabel;
class QListWidget;
class QSlider;

namespace sonaris {

class WaveformOverview;

// The trimming step: first the preparation's progress in two lists, one row
// per passed phase, then a begin and an end slider in whole seconds over the
// prepared source, with its total and selected durations.
class TrimPage : public PageWidget, public PreparationView {
    Q_OBJECT
public:
    TrimPage(QWidget* parent, Wizard& wizard, WizardPages& pages);

    void ReloadTexts() override;
    void Refresh() override;
    void AttachPlayerPanel(QWidget* panel) override;

    // PreparationView
    void CreatePhaseLists() override;
    void AddPhaseEntry(int index, TextId phaseText, TextId resultText) override;
    void DestroyPhaseLists() override;
    void SetUpTrimmingView(uint32_t seconds, uint32_t tickSpacing, uint32_t beginPosition, uint32_t endPosition,
                           uint32_t selectedSeconds) override;

protected:
    // Space on the begin or end slider plays two seconds at that edge.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BeginMoved();
    void EndMoved();
    void Show(const SliderSelection& selection);
    void ShowTrimmingView(bool shown);

    QListWidget* phaseList_;
    QListWidget* resultList_;
    QLabel* totalLabel_;
    QLabel* totalValue_;
    QLabel* selectedLabel_;
    QLabel* selectedValue_;
    QLabel* beginLabel_;
    QLabel* endLabel_;
    QSlider* beginSlider_;
    QSlider* endSlider_;
    WaveformOverview* overview_;
    bool trimming_ = false;
    QPointer<QWidget> panel_;
};

} // namespace sonaris
