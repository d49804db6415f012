/*
 * Ties the preparation of a source to the two sliders that trim it. The constructor starts the
 * preparation, and each slider move stops a running preview, corrects the positions and ends in
 * Store, which writes them to the channel of the current pass.
 */
#include "Step3Page.h"

namespace sonaris {

namespace {
constexpr const char* kPrefix = "Step3";
}

Step3Page::Step3Page(Wizard& wizard, PreparationView& view, std::unique_ptr<Timer> timer)
    : preparation(wizard, view, std::move(timer)), wizard_(wizard), view_(view)
{
    wizard_.log().Write(kPrefix, "Dialog entered");
    preparation.Start();
}

Step3Page::~Step3Page()
{
    view_.DestroyPhaseLists();
    wizard_.window.ClosePlayerPanel();
    wizard_.log().Write(kPrefix, "Dialog closed");
}

SliderSelection Step3Page::Store(uint32_t begin, uint32_t end, uint32_t length)
{
    Channel& channel = wizard_.state.currentChannel();
    preparation.selLength = length;
    // Sliders count seconds and the channel counts bytes, hence the factor.
    channel.selBegin = begin * BytesPerSecond;
    channel.selEnd = end * BytesPerSecond;
    return {begin, end, length};
}

SliderSelection Step3Page::MoveBeginSlider(uint32_t begin, uint32_t end)
{
    wizard_.StopPreview();
    if (end < begin)
        end = begin;
    uint32_t length = (end - begin) * BytesPerSecond;
    if (length > preparation.maxSelection) {
        // With a limit of 60 seconds, begin at 10 and end at 100, the end is pulled back to 70.
        end = begin + preparation.maxSelection / BytesPerSecond;
        length = preparation.maxSelection;
    }
    return Store(begin, end, length);
}

SliderSelection Step3Page::MoveEndSlider(uint32_t begin, uint32_t end)
{
    wizard_.StopPreview();
    if (end < begin)
        begin = end;
    uint32_t length = (end - begin) * BytesPerSecond;
    if (length > preparation.maxSelection) {
        // Here the begin gives way: the same 10 and 100 become 40 and 100. The subtraction cannot
        // drop below zero, as the distance was just found longer than the limit.
        begin = end - preparation.maxSelection / BytesPerSecond;
        length = preparation.maxSelection;
    }
    return Store(begin, end, length);
}

} // namespace sonaris
