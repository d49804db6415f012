#include "Step4Page.h"

#include <algorithm>

namespace sonaris {

namespace {
constexpr const char* kPrefix = "Step4";
}

Step4Page::Step4Page(Wizard& wizard, std::unique_ptr<Timer> timer) : wizard_(wizard), timer_(std::move(timer))
{
    ConversionState& s = wizard_.state;
    Channel& channel1 = s.channels[0];
    Channel& channel2 = s.channels[1];
    wizard_.log().Write(kPrefix, "Dialog entered");
    levelPos1 = channel1.level;
    levelPos2 = channel2.level;
    duration1Seconds = channel1.SelectionLength() / BytesPerSecond;

    // The sections are opened, not analysed: the level jobs set their bit themselves.
    if (!channel1.section.Open(s.PathOf(TempFile::Cut1))) {
        wizard_.log().Error("Step4 (1)", channel1.section.lastError);
        wizard_.ShowStatus(Status::Failure);
        wizard_.SetNavigation(Nav::None);
        return;
    }
    if (s.sourceCount == 2) {
        duration2Seconds = channel2.SelectionLength() / BytesPerSecond;
        if (!channel2.section.Open(s.PathOf(TempFile::Cut2))) {
            wizard_.log().Error("Step4 (2)", channel2.section.lastError);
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
    // The settling tick only enables the buttons again; without it they
    // are enabled already.
    (void)timer_->Start(TimerDelayMs);
}

Step4Page::~Step4Page()
{
    wizard_.log().Write(kPrefix, "Dialog closed");
    for (Channel& channel : wizard_.state.channels)
        channel.section.Close();
    wizard_.window.ClosePlayerPanel();
}

void Step4Page::OnTimer()
{
    timer_->Stop();
    wizard_.SetNavigation(Nav::Both);
}

void Step4Page::MoveLevel1(int32_t position)
{
    wizard_.StopPreview();
    levelPos1 = std::clamp(position, LowestLevel, HighestLevel);
    wizard_.state.channels[0].level = levelPos1;
}

void Step4Page::MoveLevel2(int32_t position)
{
    wizard_.StopPreview();
    levelPos2 = std::clamp(position, LowestLevel, HighestLevel);
    wizard_.state.channels[1].level = levelPos2;
}

int32_t Step4Page::LongestDelayFor(uint32_t length1, uint32_t length2)
{
    return static_cast<int32_t>(length1 / BytesPerSecond) - static_cast<int32_t>(length2 / BytesPerSecond);
}

bool Step4Page::ChangeDelay(int32_t seconds)
{
    ConversionState& s = wizard_.state;
    wizard_.StopPreview();
    if (seconds < 0 || seconds > LongestDelaySeconds)
        return false;
    const int32_t longest = LongestDelayFor(s.channels[0].SelectionLength(), s.channels[1].SelectionLength());
    if (seconds > longest) {
        delaySeconds = static_cast<int32_t>(s.delay2 / BytesPerSecond);
        wizard_.window.ShowLimitBox(Texts::DelayLimitBox, longest);
        return false;
    }
    delaySeconds = seconds;
    s.delay2 = static_cast<uint32_t>(seconds) * BytesPerSecond;
    wizard_.log().Write(kPrefix, Format("Set delay to %d bytes", static_cast<int>(s.delay2)));
    return true;
}

void Step4Page::ChooseCallerPreview(const CallerChoice& choice)
{
    wizard_.StopPreview();
    wizard_.state.callerPreview = choice;
}

void Step4Page::ChangeReduction(int index)
{
    wizard_.StopPreview();
    wizard_.state.reduction1 = index >= 0 && index <= 10 ? 10 * index : 100;
}

} // namespace sonaris
