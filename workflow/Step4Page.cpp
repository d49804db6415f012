#include "Step4Page.h"

#include "MixingJob.h"

#include <algorithm>

namespace sonaris {

namespace {
constexpr const char* kPrefix = "Step4";
}

Step4Page::Step4Page(Wizard& wizard, Timers& timers) : wizard_(wizard), timers_(timers)
{
    ConversionState& s = wizard_.state;
    s.step4Page = this;
    wizard_.log().Write(kPrefix, "Dialog entered");
    levelPos1 = s.level1;
    levelPos2 = s.level2;
    duration1Seconds = (s.selEnd1 - s.selBegin1) / BytesPerSecond;

    // The sections are opened, not analysed: the level jobs set their bit themselves.
    if (!s.wave.Open(s.PathOf(TempFile::Cut1))) {
        wizard_.log().Error("Step4 (1)", s.wave.lastError);
        wizard_.ShowStatus(Status::Failure);
        wizard_.SetNavigation(Nav::None);
        return;
    }
    if (s.sourceCount == 2) {
        duration2Seconds = (s.selEnd2 - s.selBegin2) / BytesPerSecond;
        if (!channel2Wave.Open(s.PathOf(TempFile::Cut2))) {
            wizard_.log().Error("Step4 (2)", channel2Wave.lastError);
            wizard_.ShowStatus(Status::Failure);
            wizard_.SetNavigation(Nav::None);
            return;
        }
        delaySeconds = static_cast<int32_t>(s.delay2 / BytesPerSecond);
    }
    sectionsOpen = true;
    wizard_.SetNavigation(Nav::Both);
    if (s.playbackAvailable) {
        wizard_.window.ClosePlayerPanel();
        wizard_.window.OpenPlayerPanel();
    }
    timers_.StartTimer(TimerId, TimerDelayMs);
}

Step4Page::~Step4Page()
{
    wizard_.log().Write(kPrefix, "Dialog closed");
    channel2Wave.Close();
    wizard_.window.ClosePlayerPanel();
    wizard_.state.step4Page = nullptr;
}

void Step4Page::OnTimer()
{
    timers_.KillTimer(TimerId);
    wizard_.SetNavigation(Nav::Both);
}

void Step4Page::MoveLevel1(int32_t position)
{
    wizard_.StopPreview();
    levelPos1 = std::clamp(position, LowestLevel, HighestLevel);
    wizard_.state.level1 = levelPos1;
}

void Step4Page::MoveLevel2(int32_t position)
{
    wizard_.StopPreview();
    levelPos2 = std::clamp(position, LowestLevel, HighestLevel);
    wizard_.state.level2 = levelPos2;
}

bool Step4Page::ChangeDelay(int32_t seconds)
{
    ConversionState& s = wizard_.state;
    wizard_.StopPreview();
    if (seconds < 0 || seconds > LongestDelaySeconds)
        return false;
    const int32_t longest = static_cast<int32_t>((s.selEnd1 - s.selBegin1) / BytesPerSecond) -
                            static_cast<int32_t>((s.selEnd2 - s.selBegin2) / BytesPerSecond);
    if (seconds > longest) {
        delaySeconds = static_cast<int32_t>(s.delay2 / BytesPerSecond);
        wizard_.window.ShowLimitBox(10149, longest);
        return false;
    }
    delaySeconds = seconds;
    s.delay2 = static_cast<uint32_t>(seconds) * BytesPerSecond;
    wizard_.log().Write(kPrefix, Format("Set delay to %d bytes", static_cast<int>(s.delay2)));
    return true;
}

void Step4Page::ChangeReduction(int index)
{
    wizard_.StopPreview();
    wizard_.state.reduction1 = index >= 0 && index <= 10 ? 10 * index : 100;
}

bool Step4Page::SetLevelChannel1(const std::string& dest) { return sonaris::SetLevelChannel1(wizard_, dest); }

bool Step4Page::SetLevelChannel2(const std::string& dest)
{
    return sonaris::SetLevelChannel2(wizard_, channel2Wave, dest);
}

bool Step4Page::MixChannels(const std::string& dest) { return sonaris::MixChannels(wizard_, dest); }

} // namespace sonaris
