/*
 * Opening the page clears the sources and closes the shared wave but keeps a target chosen
 * earlier, so Next is enabled at once on a return visit and otherwise waits for ChooseTarget.
 */
#include "Step1Page.h"

#include "TargetFacts.h"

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
    const TargetFacts& facts = FactsOf(target);
    // FactsOf gives the None entry for a number that is no target, so such a value is refused here
    // before the state changes.
    if (facts.type == TargetType::None || (facts.needsLunSetting && !wizard_.state.lunEnabled))
        return false;
    wizard_.log().Write(kPrefix, std::string(facts.label) + " selected");
    wizard_.state.targetType = target;
    wizard_.SetNavigation(Nav::NextOnly);
    return true;
}

} // namespace sonaris
