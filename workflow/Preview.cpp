#include "Preview.h"

#include "CallerSound.h"
#include "WizardSequence.h"

#include <algorithm>

namespace sonaris {

PlayRange PreviewPlan::playRange() const
{
    if (kind == Kind::Section)
        return {begin, end};
    return {};
}

namespace {

// The jobs that write the mix: channel 1 at its level alone, or both
// channels at their levels mixed.
std::vector<PreviewPlan::Job> MixJobs(const ConversionState& state, bool onlyChannel1)
{
    using Job = PreviewPlan::Job;
    const std::string mix = state.PathOf(TempFile::Mix);
    if (onlyChannel1)
        return {{Job::Kind::LevelChannel1, mix}};
    return {{Job::Kind::LevelChannel1, state.PathOf(TempFile::Vol1)},
            {Job::Kind::LevelChannel2, state.PathOf(TempFile::Vol2)},
            {Job::Kind::MixChannels, mix}};
}

} // namespace

PreviewPlan PlanPreview(const ConversionState& state, bool onlyChannel1)
{
    const CallerChoice& caller = state.callerPreview;
    PreviewPlan plan;
    using Job = PreviewPlan::Job;
    const bool levels = state.step == Step::Levels;
    if ((levels && caller.asCaller) || state.step == Step::Output) {
        plan.kind = PreviewPlan::Kind::Caller;
        plan.file = state.PathOf(CallerFile);
        plan.end = state.channels[0].SelectionLength();
        plan.telephoneBand = caller.telephoneBand;
        if (levels)
            plan.jobs = MixJobs(state, state.sourceCount != 2);
        plan.jobs.push_back({Job::Kind::CallerSound, plan.file});
        return plan;
    }
    if (state.step == Step::Trim) {
        const Channel& channel = state.currentChannel();
        plan.kind = PreviewPlan::Kind::Section;
        plan.file = channel.preparedFile;
        plan.begin = channel.selBegin;
        plan.end = channel.selEnd;
    } else if (levels) {
        plan.kind = PreviewPlan::Kind::Mix;
        plan.file = state.PathOf(TempFile::Mix);
        plan.begin = 0;
        plan.end = state.channels[0].SelectionLength();
        plan.jobs = MixJobs(state, onlyChannel1);
    }
    return plan;
}

PreviewPlan NarrowToEdge(PreviewPlan plan, SelectionEdge edge)
{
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
        case PreviewPlan::Job::Kind::CallerSound: done = WriteCallerFile(wizard, job.dest, plan.telephoneBand); break;
        }
        if (!done)
            return false;
    }
    return true;
}

bool WriteCallerFile(Wizard& wizard, const std::string& dest, bool telephoneBand)
{
    ConversionState& s = wizard.state;
    WaveFile wave;
    const CallerSound sound =
        MakeCallerSound(s.targetType, s.PathOf(TempFile::Mix), s.workDir.empty() ? s.programDir : s.workDir,
                        s.programDir, OutputEnvironment{}, wave);
    if (!sound.failure.empty()) {
        wizard.log().Error("Player", sound.failure);
        return false;
    }
    const std::vector<int16_t> heard = telephoneBand ? TelephoneBand(sound.samples) : sound.samples;
    std::vector<uint8_t> bytes(heard.size() * 2);
    for (size_t i = 0; i < heard.size(); ++i)
        WriteU16(&bytes[2 * i], static_cast<uint16_t>(heard[i]));
    if (!wave.WritePcm16_8kHz_Mono(dest, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        wizard.log().Error("Player", wave.lastError);
        return false;
    }
    return true;
}

std::optional<uint32_t> ForwardTarget(const PreviewPlan& plan, uint32_t elapsedSeconds)
{
    const uint64_t target = plan.begin + (uint64_t{elapsedSeconds} + 10) * BytesPerSecond;
    if (target >= plan.end)
        return std::nullopt;
    return static_cast<uint32_t>(target);
}

std::optional<uint32_t> DelayFromPosition(const ConversionState& state, uint32_t position)
{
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
    case PlayerPanel::Failed: break;
    }
    return {Picture::PlayGrey, Picture::PauseGrey, Picture::StopGrey, Picture::ForwardGrey, Picture::SetDelayGrey};
}

TextId CaptionFor(bool twoSourceMode, bool onlyChannel1)
{
    return twoSourceMode && onlyChannel1 ? PlayerTexts::CaptionChannel1 : PlayerTexts::Caption;
}

} // namespace sonaris
