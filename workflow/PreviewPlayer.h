#pragma once

#include "AudioDevice.h"
#include "Preview.h"
#include "Wizard.h"

#include <functional>
#include <memory>
#include <optional>

namespace sonaris {

class Step4Page;
class StepJobs;

// What the player panel shows; the panel widget does it, tests record it.
class PlayerView {
public:
    virtual ~PlayerView() = default;
    virtual void ShowPictures(const PanelPictures& pictures) = 0;
    // The progress bar counts whole seconds from 0 to `maximum`.
    virtual void SetProgressRange(uint32_t maximum) = 0;
    virtual void SetProgressPosition(uint32_t seconds) = 0;
    // Texts by number; a text the library lacks leaves the control as it was.
    virtual void ShowCaption(TextId text) = 0;
    virtual void ShowCheckboxText(TextId text) = 0;
    // The label beside the delay button: a text, or nothing at all.
    virtual void ShowLabel(std::optional<TextId> text) = 0;
    // The levels step with two sources: the delay button and the ticked
    // checkbox are shown, and the loudspeaker picture is hidden; otherwise
    // only the picture is shown.
    virtual void ShowTwoSourceControls(bool shown) = 0;
};

// The logic of the player panel on the trimming and levels steps: plays the
// selection being trimmed, or a preview of the mix, through an audio device,
// with play, pause, stop and forward buttons, a progress bar of the seconds
// played and, on the levels step with two sources, a checkbox to hear channel
// 1 alone and a button that takes the heard position as the delay of channel 2.
// Every action writes a "Player: " line to the program log.
class PreviewPlayer : public PlayerPanel {
public:
    static constexpr int TimerId = 8;
    static constexpr int TimerPeriodMs = 1000;

    // The open page of the levels step, or none; "Set delay" sets its delay.
    using LevelsPage = std::function<Step4Page*()>;
    // Called after "Set delay" changed the levels page's delay, so that its
    // delay field shows it.
    using DelayTaken = std::function<void()>;

    // Opens the panel: shows the controls of the step, the pictures of Idle
    // and the texts, and writes "Player: Dialog entered".
    PreviewPlayer(Wizard& wizard, StepJobs& jobs, TimerFactory& timers, AudioDevice& device, PlayerView& view,
                  LevelsPage levelsPage = {}, DelayTaken delayTaken = {});
    // Closes the panel: stops the timer, stops and closes a device that is
    // open without touching the view, and writes "Player: Dialog closed".
    ~PreviewPlayer() override;
    PreviewPlayer(const PreviewPlayer&) = delete;
    PreviewPlayer& operator=(const PreviewPlayer&) = delete;

    PlayState playState() const override { return playState_; }
    // Stops and closes the device and returns to Idle; unless `quiet`, the
    // timer stops and the view shows Idle too.
    void StopPlayback(bool quiet) override;

    // Loads the texts again, as when the language changes.
    void ReloadTexts();

    // The buttons; a click that does not fit the state does nothing.
    void Play();
    void Pause();
    void Stop();
    void Forward();
    void SetDelay();
    // On the trimming step: two seconds at an edge of the selection, from
    // the player's rest or in place of what it plays.
    void PlayEdge(SelectionEdge edge);
    // The user ticked or cleared "Only channel 1".
    void OnlyChannel1Clicked(bool ticked);
    // A tick of timer 8.
    void OnTimer();

    uint32_t elapsedSeconds() const { return elapsedSeconds_; }
    bool onlyChannel1() const { return onlyChannel1_; }
    bool twoSourceMode() const { return twoSourceMode_; }

private:
    void OnDeviceNotice(AudioDevice::Notice notice, uint32_t error);
    void PlayFromIdle(std::optional<SelectionEdge> edge = std::nullopt);
    void Resume();
    // A device command failed: stop, then Failed with the command's line.
    void CommandFailed(const char* format, uint32_t error);
    void Reject(const char* line);
    void ShowPictures();
    void StartTimer();

    Wizard& wizard_;
    StepJobs& jobs_;
    AudioDevice& device_;
    PlayerView& view_;
    LevelsPage levelsPage_;
    DelayTaken delayTaken_;
    std::unique_ptr<Timer> timer_;
    PlayState playState_ = Idle;
    uint32_t elapsedSeconds_ = 0;
    bool onlyChannel1_ = true;
    bool twoSourceMode_ = false;
    std::optional<TextId> labelText_;
};

} // namespace sonaris
