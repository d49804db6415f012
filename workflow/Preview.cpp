/*
 * Turns the wizard's state into a plan of what the player panel plays, and works out positions,
 * button pictures and the caption from plain values. A plan is made first and may then be narrowed
 * to one edge; its jobs have to run before its file is opened, since for the mix they are what
 * writes that file. Nothing is kept between calls.
 */
#include "Preview.h"

#include <algorithm>

#include "WizardSequence.h"

namespace sonaris {

PlayRange PreviewPlan::playRange() const
{
    // Only the trimming step limits the device to a range; the mix's begin and end serve the
    // progress bar and the forward button.
    if (kind == Kind::Section)
        return {begin, end};
    return {};
}

PreviewPlan PlanPreview(const ConversionState& state, bool onlyChannel1)
{
    PreviewPlan plan;
    if (state.step == Step::Trim) {
        const Channel& channel = state.currentChannel();
        plan.kind = PreviewPlan::Kind::Section;
        plan.file = channel.preparedFile;
        plan.begin = channel.selBegin;
        plan.end = channel.selEnd;
    } else if (state.step == Step::Levels) {
        using Job = PreviewPlan::Job;
        plan.kind = PreviewPlan::Kind::Mix;
        plan.file = state.PathOf(TempFile::Mix);
        plan.begin = 0;
        plan.end = state.channels[0].SelectionLength();
        // Channel 1 alone is written straight to the mix file, so the player opens the same path
        // either way.
        if (onlyChannel1)
            plan.jobs = {{Job::Kind::LevelChannel1, plan.file}};
        else
            plan.jobs = {{Job::Kind::LevelChannel1, state.PathOf(TempFile::Vol1)},
                         {Job::Kind::LevelChannel2, state.PathOf(TempFile::Vol2)},
                         {Job::Kind::MixChannels, plan.file}};
    }
    return plan;
}

PreviewPlan NarrowToEdge(PreviewPlan plan, SelectionEdge edge)
{
    // An end before the begin would wrap the unsigned difference to a huge length, so such a plan
    // stays as it is.
    if (plan.kind != PreviewPlan::Kind::Section || plan.end < plan.begin)
        return plan;
    const uint32_t length = std::min(plan.end - plan.begin, EdgeSeconds * BytesPerSecond);
    if (edge == SelectionEdge::Begin)
        plan.end = plan.begin + length;
    else
        plan.begin = plan.end - length;
    return plan;
}

bool RunPreviewJobs(Wizard& wizard, StepJobs& jobs, const PreviewPlan& plan)
{
    for (const PreviewPlan::Job& job : plan.jobs) {
        bool done = false;
        switch (job.kind) {
        case PreviewPlan::Job::Kind::LevelChannel1: done = jobs.SetLevelChannel1(wizard, job.dest); break;
        case PreviewPlan::Job::Kind::LevelChannel2: done = jobs.SetLevelChannel2(wizard, job.dest); break;
        case PreviewPlan::Job::Kind::MixChannels: done = jobs.MixChannels(wizard, job.dest); break;
        }
        if (!done)
            return false;
    }
    return true;
}

std::optional<uint32_t> ForwardTarget(const PreviewPlan& plan, uint32_t elapsedSeconds)
{
    // Computed in 64 bits, so that a target past the 32-bit range fails the end test instead of
    // wrapping to a small position. With 5 seconds counted the target is 15 seconds after the
    // begin.
    const uint64_t target = plan.begin + (uint64_t{elapsedSeconds} + 10) * BytesPerSecond;
    if (target >= plan.end)
        return std::nullopt;
    return static_cast<uint32_t>(target);
}

std::optional<uint32_t> DelayFromPosition(const ConversionState& state, uint32_t position)
{
    // With selections of 160000 and 48000 bytes the room is 112000: position 50007 gives a delay
    // of 50000, position 112000 gives none.
    const uint32_t room = state.channels[0].SelectionLength() - state.channels[1].SelectionLength();
    if (position >= room)
        return std::nullopt;
    return position / 10 * 10;
}

bool HasTwoSourceControls(const ConversionState& state) { return state.step == Step::Levels && state.sourceCount == 2; }

PanelPictures PicturesFor(PlayerPanel::PlayState state, bool twoSourceMode, bool onlyChannel1)
{
    switch (state) {
    case PlayerPanel::Idle:
        return {Picture::Play, Picture::PauseGrey, Picture::StopGrey, Picture::ForwardGrey, Picture::SetDelayGrey};
    case PlayerPanel::Playing: {
        std::optional<Picture> setDelay;
        if (twoSourceMode)
            setDelay = onlyChannel1 ? Picture::SetDelay : Picture::SetDelayGrey;
        return {Picture::PlayGrey, Picture::Pause, Picture::Stop, Picture::Forward, setDelay};
    }
    case PlayerPanel::Paused:
        return {Picture::Play, Picture::PauseGrey, Picture::Stop, Picture::ForwardGrey, Picture::SetDelayGrey};
    // Failed shares the all-grey set below: a click on Play does nothing in that state.
    case PlayerPanel::Failed: break;
    }
    return {Picture::PlayGrey, Picture::PauseGrey, Picture::StopGrey, Picture::ForwardGrey, Picture::SetDelayGrey};
}

TextId CaptionFor(bool twoSourceMode, bool onlyChannel1)
{
    return twoSourceMode && onlyChannel1 ? PlayerTexts::CaptionChannel1 : PlayerTexts::Caption;
}

} // namespace sonaris
