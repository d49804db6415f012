/*
 * Starts the wizard afresh at the choice of the target and passes that choice on through the
 * shared state. The constructor empties the sources and the wave before the user can pick
 * anything, and ChooseTarget then stores the target that step 2 reads for its selection limit.
 */
#include "Step1Page.h"

namespace sonaris {

namespace {
constexpr const char* kPrefix = "Step1";
}

Step1Page::Step1Page(Wizard& wizard) : wizard_(wizard)
{
    ConversionState& s = wizard_.state;
    wizard_.log().Write(kPrefix, "Dialog entered");
    const bool chosen = s.targetType != TargetType::None;
    wizard_.SetNavigation(chosen ? Nav::NextOnly : Nav::None);
    s.sourceCount = 0;
    for (Channel& channel : s.channels) {
        channel.chosenFile.clear();
        channel.sourceFile.clear();
    }
    s.wave.Close();
    wizard_.ShowStatus(Status::Idle);
}

Step1Page::~Step1Page() { wizard_.log().Write(kPrefix, "Dialog closed"); }

bool Step1Page::ChooseTarget(TargetType target)
{
    const char* line = nullptr;
    switch (target) {
    case TargetType::Moh: line = "MOH selected"; break;
    case TargetType::Kor: line = "KOR selected"; break;
    case TargetType::KorHq: line = "KOR_HQ selected"; break;
    case TargetType::Lun: line = wizard_.state.lunEnabled ? "LUN selected" : nullptr; break;
    case TargetType::None: break;
    }
    // A null line marks a choice that is not offered, such as Lun while lunEnabled is false; state
    // and buttons stay untouched.
    if (!line)
        return false;
    wizard_.log().Write(kPrefix, line);
    wizard_.state.targetType = target;
    wizard_.SetNavigation(Nav::NextOnly);
    return true;
}

} // namespace sonaris
