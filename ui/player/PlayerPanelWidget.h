#pragma once

#include "workflow/PreviewPlayer.h"

#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace sonaris {

class StepJobs;

// The player panel on the page of the trimming or levels step: a grey frame
// with play, pause, stop and forward buttons, a progress bar of the seconds
// played and, on the levels step with two sources, the "only channel 1"
// checkbox and the button that takes the heard position as the delay of
// channel 2 (otherwise a loudspeaker picture). What the buttons do is decided
// by its PreviewPlayer; this widget shows it.
//
// The window creates it on the open page and deletes it when the page asks
// (ClosePlayerPanel), or it goes with its page:
//
//     panel_ = new PlayerPanelWidget(pageWidget, wizard, jobs, timers,
//                                    [this] { return pages_.step4(); },
//                                    [this] { /* the levels page shows its delaySeconds */ });
//     ...
//     PlayerPanel* playerPanel() { return panel_ ? panel_->livePanel() : nullptr; }   // panel_: QPointer
//     ...
//     delete panel_;   // at once, not deleteLater(): the log's order depends on it
//
// It places itself at its usual spot on the page (230, 100 dialog units) and
// shows itself. Every control has an objectName; each picture button carries
// the Picture it shows in its "picture" property.
class PlayerPanelWidget : public QWidget, private PlayerView {
public:
    // Plays through the sound system.
    PlayerPanelWidget(QWidget* parentPage, Wizard& wizard, StepJobs& jobs, TimerFactory& timers,
                      PreviewPlayer::LevelsPage levelsPage = {}, PreviewPlayer::DelayTaken delayTaken = {});
    // Plays through `device`, which the panel keeps.
    PlayerPanelWidget(QWidget* parentPage, Wizard& wizard, StepJobs& jobs, TimerFactory& timers,
                      std::unique_ptr<AudioDevice> device, PreviewPlayer::LevelsPage levelsPage = {},
                      PreviewPlayer::DelayTaken delayTaken = {});
    ~PlayerPanelWidget() override;
    PlayerPanelWidget(const PlayerPanelWidget&) = delete;
    PlayerPanelWidget& operator=(const PlayerPanelWidget&) = delete;

    // What the pages see of the panel.
    PlayerPanel& panel() { return *player_; }
    PreviewPlayer& player() { return *player_; }
    // The same, or null once the widget's destruction has begun: what a
    // window hands to the workflow, which may ask while the panel goes.
    PlayerPanel* livePanel() { return player_.get(); }

    // Loads every text again; a language change does it by itself.
    void ReloadTexts();

protected:
    void changeEvent(QEvent* event) override;
    // Enter does nothing here; Escape goes on to the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void ApplyOwnTexts();
    void SetText(QWidget* control, TextId text);

    // PlayerView
    void ShowPictures(const PanelPictures& pictures) override;
    void SetProgressRange(uint32_t maximum) override;
    void SetProgressPosition(uint32_t seconds) override;
    void ShowCaption(TextId text) override;
    void ShowCheckboxText(TextId text) override;
    void ShowLabel(std::optional<TextId> text) override;
    void ShowTwoSourceControls(bool shown) override;

    Wizard& wizard_;
    std::unique_ptr<AudioDevice> device_;
    QGroupBox* frame_ = nullptr;
    QLabel* label_ = nullptr;
    QPushButton* setDelayButton_ = nullptr;
    QLabel* speaker_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* forwardButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QCheckBox* onlyChannel1Box_ = nullptr;
    // The progress bar's range in seconds, which may be 0.
    int progressSeconds_ = 0;
    std::unique_ptr<PreviewPlayer> player_;
};

// The resource path of a button picture.
const char* PicturePath(Picture picture);

} // namespace sonaris
