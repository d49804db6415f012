/*
 * Runs the panel as a state machine of Idle, Playing, Paused and Failed around one audio device. A
 * start plans the preview, runs its jobs, opens the file and plays it; from then on the timer
 * counts the seconds and the device's notices report the end or an error. A failed playback
 * command closes the device and leaves Failed, which the play button does not leave but a click on
 * the checkbox does. The button pictures follow the state, so they are drawn again after each
 * change of it.
 */
#include "PreviewPlayer.h"

#include "Step4Page.h"
#include "WizardSequence.h"

namespace sonaris {

namespace {
constexpr const char* kPrefix = "Player";
}

PreviewPlayer::PreviewPlayer(Wizard& wizard, StepJobs& jobs, TimerFactory& timers, AudioDevice& device,
                             PlayerView& view, LevelsPage levelsPage, DelayTaken delayTaken)
    : wizard_(wizard),
      jobs_(jobs),
      device_(device),
      view_(view),
      levelsPage_(std::move(levelsPage)),
      delayTaken_(std::move(delayTaken)),
      timer_(timers.CreateTimer(TimerId, [this] { OnTimer(); }))
{
    // Read once here: the mode stays the same for the life of the panel.
    twoSourceMode_ = HasTwoSourceControls(wizard_.state);
    view_.ShowTwoSourceControls(twoSourceMode_);
    ShowPictures();
    wizard_.log().Write(kPrefix, "Dialog entered");
    view_.SetProgressPosition(0);
    ReloadTexts();
    device_.SetListener([this](AudioDevice::Notice notice, uint32_t error) { OnDeviceNotice(notice, error); });
}

PreviewPlayer::~PreviewPlayer()
{
    // The quiet stop below leaves the timer alone, so it is stopped here. The listener goes before
    // the device is closed, so that no notice reaches a panel being destroyed.
    timer_->Stop();
    device_.SetListener({});
    if (device_.IsOpen())
        StopPlayback(true);
    wizard_.log().Write(kPrefix, "Dialog closed");
}

void PreviewPlayer::ReloadTexts()
{
    // The label stays empty unless the levels step with two sources gives it
    // a text; the caption follows the checkbox.
    if (twoSourceMode_) {
        labelText_ = PlayerTexts::DelayLabel;
        view_.ShowCheckboxText(PlayerTexts::OnlyChannel1);
    }
    view_.ShowCaption(CaptionFor(twoSourceMode_, onlyChannel1_));
    view_.ShowLabel(labelText_);
}

void PreviewPlayer::StopPlayback(bool quiet)
{
    // Errors are of no use here: the device is left closed either way.
    (void)device_.Stop();
    (void)device_.Close();
    // Set before the pictures are drawn, as they are chosen from the state. The count of seconds
    // is not cleared here but at the next start.
    playState_ = Idle;
    if (!quiet) {
        timer_->Stop();
        ShowPictures();
        view_.SetProgressPosition(0);
    }
    wizard_.log().Write(kPrefix, "Stopped ...");
}

void PreviewPlayer::Play()
{
    // While playing or after a failure neither branch runs, and the click only draws the pictures
    // again.
    if (playState_ == Idle)
        PlayFromIdle();
    else if (playState_ == Paused)
        Resume();
    ShowPictures();
}

void PreviewPlayer::PlayEdge(SelectionEdge edge)
{
    if (wizard_.state.step != Step::Trim || playState_ == Failed)
        return;
    PlayFromIdle(edge);
    ShowPictures();
}

void PreviewPlayer::PlayFromIdle(std::optional<SelectionEdge> edge)
{
    // An edge may be asked for during playback; the old playback is closed before the new one
    // opens its file.
    if (device_.IsOpen())
        StopPlayback(false);

    ConversionState& s = wizard_.state;
    PreviewPlan plan = PlanPreview(s, onlyChannel1_);
    if (edge)
        plan = NarrowToEdge(std::move(plan), *edge);
    if (plan.kind == PreviewPlan::Kind::IllegalStep) {
        playState_ = Failed;
        wizard_.log().Error(kPrefix, Format("Illegal Step value detected (%d)", StepNumber(s.step)));
        return;
    }
    // A failing job has written its own line; nothing is opened then.
    if (!RunPreviewJobs(wizard_, jobs_, plan)) {
        playState_ = Failed;
        return;
    }

    if (const uint32_t error = device_.Open(plan.file))
        return CommandFailed("Open", error);
    // The plan's positions are bytes, so the device must count in bytes before it is given a
    // range.
    if (const uint32_t error = device_.SetTimeFormatBytes())
        return CommandFailed("Set", error);
    view_.SetProgressRange(plan.progressSeconds());
    if (const uint32_t error = device_.Play(plan.playRange()))
        return CommandFailed("Play", error);

    // Reached only when every command succeeded, so Playing implies a device that was opened and
    // started.
    playState_ = Playing;
    elapsedSeconds_ = 0;
    StartTimer();
    if (plan.kind == PreviewPlan::Kind::Section)
        wizard_.log().Write(
            kPrefix, Format("Playing from %d to %d ...", static_cast<int>(plan.begin), static_cast<int>(plan.end)));
    else
        wizard_.log().Write(kPrefix, "Playing ...");
}

void PreviewPlayer::Resume()
{
    if (!device_.IsOpen())
        return Reject("Resume command rejected");
    if (const uint32_t error = device_.Resume())
        return CommandFailed("Resume", error);
    playState_ = Playing;
    // Paused at 7, the count becomes 8 here; the bar shows the change at the next tick, which
    // makes it 9.
    ++elapsedSeconds_;
    StartTimer();
    wizard_.log().Write(kPrefix, "Continue playing ...");
}

void PreviewPlayer::Pause()
{
    if (playState_ != Playing)
        return;
    if (!device_.IsOpen()) {
        Reject("Pause command rejected");
    } else {
        // Stopped first, so that the count stands still during the pause; Resume starts the timer
        // again.
        timer_->Stop();
        if (const uint32_t error = device_.Pause()) {
            CommandFailed("Pause", error);
        } else {
            playState_ = Paused;
            wizard_.log().Write(kPrefix, "Paused ...");
        }
    }
    ShowPictures();
}

void PreviewPlayer::Stop()
{
    if (playState_ == Playing || playState_ == Paused) {
        timer_->Stop();
        StopPlayback(false);
    } else {
        ShowPictures();
    }
}

void PreviewPlayer::Forward()
{
    if (playState_ != Playing)
        return;
    if (!device_.IsOpen()) {
        Reject("Seek command rejected");
    } else {
        // Planned again only for its positions; the jobs are not run, as the file is already
        // playing. Without a target the playback simply goes on.
        const PreviewPlan plan = PlanPreview(wizard_.state, onlyChannel1_);
        if (const std::optional<uint32_t> target = ForwardTarget(plan, elapsedSeconds_)) {
            if (const uint32_t error = device_.Seek(*target)) {
                CommandFailed("Seek", error);
            } else {
                // At a count of 5 the device goes to second 15 and the count to 14; the next tick
                // makes it 15.
                elapsedSeconds_ += 9;
                view_.SetProgressPosition(elapsedSeconds_);
                wizard_.log().Write(kPrefix, "Seek +10 sec ...");
                // The section ends where its selection does; the mix is
                // played on to the end of its file, as it was started.
                PlayRange rest;
                if (plan.kind == PreviewPlan::Kind::Section)
                    rest.to = plan.end;
                if (const uint32_t playError = device_.Play(rest))
                    CommandFailed("Forward(Play)", playError);
            }
        }
    }
    ShowPictures();
}

void PreviewPlayer::SetDelay()
{
    // Only while channel 1 is heard alone does the position tell where in its selection channel 2
    // is to begin.
    if (playState_ != Playing || !onlyChannel1_ || !twoSourceMode_)
        return;
    uint32_t position = 0;
    // A failed query is only logged; unlike the other commands it leaves the playback running.
    if (const uint32_t error = device_.Position(position)) {
        wizard_.log().Error(kPrefix, Format("Status command failed with error %04X", error));
        return;
    }
    ConversionState& s = wizard_.state;
    const std::optional<uint32_t> delay = DelayFromPosition(s, position);
    if (!delay)
        return;
    // Reached only with a usable delay; a position too late for channel 2 to fit leaves the
    // preview playing.
    StopPlayback(false);
    Step4Page::StoreDelay(wizard_, levelsPage_ ? levelsPage_() : nullptr, *delay, kPrefix, delayTaken_);
}

void PreviewPlayer::OnlyChannel1Clicked(bool ticked)
{
    // The choice decides which jobs write the mix, so a running preview no longer fits it. This
    // also brings a failed player back to Idle.
    if (playState_ != Idle)
        StopPlayback(false);
    onlyChannel1_ = ticked;
    view_.ShowCaption(CaptionFor(twoSourceMode_, onlyChannel1_));
    ShowPictures();
}

void PreviewPlayer::OnTimer()
{
    // A tick that arrives after a pause or stop must not move the count.
    if (playState_ != Playing)
        return;
    ++elapsedSeconds_;
    view_.SetProgressPosition(elapsedSeconds_);
}

void PreviewPlayer::OnDeviceNotice(AudioDevice::Notice notice, uint32_t error)
{
    // A notice can only concern the playback that is running or paused; one
    // that arrives later belongs to a playback already stopped.
    if (playState_ != Playing && playState_ != Paused)
        return;
    if (notice == AudioDevice::Notice::Ended) {
        StopPlayback(false);
    } else {
        CommandFailed("Play", error);
        ShowPictures();
    }
}

void PreviewPlayer::CommandFailed(const char* command, uint32_t error)
{
    // StopPlayback sets Idle and shows it, so Failed has to be set afterwards, and the callers
    // draw the pictures again. The log gets "Stopped ..." before the error line.
    StopPlayback(false);
    playState_ = Failed;
    wizard_.log().Error(kPrefix, Format("%s command failed with error %04X", command, error));
}

void PreviewPlayer::Reject(const char* line)
{
    // Used when the device is found closed, so there is nothing to stop; a tick still to come is
    // ignored in Failed.
    playState_ = Failed;
    wizard_.log().Error(kPrefix, line);
}

void PreviewPlayer::ShowPictures() { view_.ShowPictures(PicturesFor(playState_, twoSourceMode_, onlyChannel1_)); }

void PreviewPlayer::StartTimer()
{
    // Without its timer the panel still plays; only the count stands still.
    (void)timer_->Start(TimerPeriodMs);
}

} // namespace sonaris
