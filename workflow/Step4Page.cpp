/*
 * Opens the cut section of each channel in use and keeps it open until the page closes, while the
 * user's settings go straight into the shared state. Moving a level, changing the delay or
 * choosing a reduction stops the preview before anything is stored. If a section cannot be opened,
 * the constructor shows the failure, turns navigation off and returns early with sectionsOpen
 * still false.
 */
#include "Step4Page.h"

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
    channels[0].levelPos = channel1.level;
    channels[1].levelPos = channel2.level;
    // Integer division keeps whole seconds only: at 16000 bytes a second, a selection of 40000
    // bytes shows as 2.
    channels[0].durationSeconds = channel1.SelectionLength() / BytesPerSecond;

    // The sections are opened, not analysed: the level jobs set their bit themselves.
    if (!channel1.section.Open(s.PathOf(TempFile::Cut1))) {
        wizard_.log().Error("Step4 (1)", channel1.section.lastError);
        wizard_.ShowStatus(Status::Failure);
        wizard_.SetNavigation(Nav::None);
        return;
    }
    if (s.sourceCount == 2) {
        channels[1].durationSeconds = channel2.SelectionLength() / BytesPerSecond;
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
    // Both channels are closed even when the constructor returned early or only one source is
    // used, so Close must cope with a section that was not opened.
    for (Channel& channel : wizard_.state.channels)
        channel.section.Close();
    wizard_.window.ClosePlayerPanel();
}

void Step4Page::OnTimer()
{
    timer_->Stop();
    wizard_.SetNavigation(Nav::Both);
}

void Step4Page::MoveLevel(int channel, int32_t position)
{
    wizard_.StopPreview();
    const size_t index = channel == 1 ? 0 : 1;
    // The clamped value goes to both the page and the state, so the slider shows the level that is
    // kept.
    channels[index].levelPos = LevelRules::ClampLevel(position);
    wizard_.state.channels[index].level = channels[index].levelPos;
}

bool Step4Page::ChangeDelay(int32_t seconds)
{
    ConversionState& s = wizard_.state;
    wizard_.StopPreview();
    const uint32_t length1 = s.channels[0].SelectionLength();
    const uint32_t length2 = s.channels[1].SelectionLength();
    // OutsideField leaves the field and the state alone. TooLong puts the stored delay back into
    // the field and tells the user the longest one possible.
    switch (LevelRules::JudgeDelay(seconds, length1, length2)) {
    case LevelRules::DelayVerdict::OutsideField: return false;
    case LevelRules::DelayVerdict::TooLong:
        delaySeconds = static_cast<int32_t>(s.delay2 / BytesPerSecond);
        wizard_.window.ShowLimitBox(Texts::DelayLimitBox, LevelRules::LongestDelayFor(length1, length2));
        return false;
    case LevelRules::DelayVerdict::Taken: break;
    }
    // The state holds the delay in bytes: 5 seconds is stored as 80000, which StoreDelay divides
    // back to 5 for the field.
    StoreDelay(wizard_, this, static_cast<uint32_t>(seconds) * BytesPerSecond, kPrefix);
    return true;
}

void Step4Page::StoreDelay(Wizard& wizard, Step4Page* page, uint32_t bytes, std::string_view prefix,
                           const std::function<void()>& shown)
{
    // State and field are written before `shown` is called, so the callback already finds the new
    // delay.
    wizard.state.delay2 = bytes;
    if (page)
        page->delaySeconds = static_cast<int32_t>(bytes / BytesPerSecond);
    if (shown)
        shown();
    if (!prefix.empty())
        wizard.log().Write(prefix, Format("Set delay to %d bytes", static_cast<int>(bytes)));
}

void Step4Page::ChangeReduction(int index)
{
    wizard_.StopPreview();
    wizard_.state.reduction1 = LevelRules::ReductionOf(index);
}

} // namespace sonaris
