#include "Step3Page.h"

#include "Cutting.h"

namespace sonaris {

namespace {
constexpr const char* kPrefix = "Step3";
}

Step3Page::Step3Page(Wizard& wizard, PreparationView& view, Timers& timers)
    : preparation(wizard, view, timers), wizard_(wizard), view_(view)
{
    wizard_.state.step3Page = this;
    wizard_.log().Write(kPrefix, "Dialog entered");
    preparation.Start();
}

Step3Page::~Step3Page()
{
    view_.DestroyPhaseLists();
    wizard_.window.ClosePlayerPanel();
    wizard_.log().Write(kPrefix, "Dialog closed");
    wizard_.state.step3Page = nullptr;
}

SliderSelection Step3Page::Store(uint32_t begin, uint32_t end, uint32_t length)
{
    ConversionState& s = wizard_.state;
    preparation.selLength = length;
    (s.secondPass != 0 ? s.selBegin2 : s.selBegin1) = begin * BytesPerSecond;
    (s.secondPass != 0 ? s.selEnd2 : s.selEnd1) = end * BytesPerSecond;
    return {begin, end, length};
}

SliderSelection Step3Page::MoveBeginSlider(uint32_t begin, uint32_t end)
{
    wizard_.StopPreview();
    if (end < begin)
        end = begin;
    uint32_t length = (end - begin) * BytesPerSecond;
    if (length > preparation.maxSelection) {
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
        begin = end - preparation.maxSelection / BytesPerSecond;
        length = preparation.maxSelection;
    }
    return Store(begin, end, length);
}

void Step3Page::CutSelection(bool first) { sonaris::CutSelection(wizard_, first); }

} // namespace sonaris
