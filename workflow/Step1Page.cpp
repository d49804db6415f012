#include "Step1Page.h"

namespace sonaris {

namespace {
constexpr const char* kPrefix = "Step1";
}

Step1Page::Step1Page(Wizard& wizard) : wizard_(wizard)
{
    ConversionState& s = wizard_.state;
    s.step1Page = this;
    wizard_.log().Write(kPrefix, "Dialog entered");
    const bool chosen = s.targetType >= TargetMoh && s.targetType <= TargetLun;
    wizard_.SetNavigation(chosen ? Nav::NextOnly : Nav::None);
    s.sourceCount = 0;
    s.sourceFile1.clear();
    s.sourceFile2.clear();
    s.wave.Close();
    wizard_.ShowStatus(Status::Idle);
}

Step1Page::~Step1Page()
{
    wizard_.log().Write(kPrefix, "Dialog closed");
    wizard_.state.step1Page = nullptr;
}

bool Step1Page::ChooseTarget(uint32_t target)
{
    static const char* const kLines[] = {"", "MOH selected", "KOR selected", "KOR_HQ selected", "LUN selected"};
    if (target < TargetMoh || target > TargetLun || (target == TargetLun && !wizard_.state.lunEnabled))
        return false;
    wizard_.log().Write(kPrefix, kLines[target]);
    wizard_.state.targetType = target;
    wizard_.SetNavigation(Nav::NextOnly);
    return true;
}

} // namespace sonaris
