/*
 * Decides from the recording's format and the target which preparation phases run; `runs` starts
 * out all false, so a phase added to the enum stays off until it gets a line here.
 */
#include "PhasePlan.h"

#include "TargetFacts.h"
#include "wave/Rate.h"

namespace sonaris {

PhasePlan PlanPhases(uint16_t channels, uint32_t rate, bool extraChunks, TargetType target)
{
    PhasePlan plan;
    auto set = [&](Phase phase, bool runs) { plan.runs[static_cast<size_t>(phase)] = runs; };
    set(Phase::ExtractChunks, extraChunks);
    set(Phase::Mono, channels == 2);
    set(Phase::AdjustLevel, true);
    set(Phase::PreFilter, true);
    set(Phase::EvenRate, IsEvenRate(rate));
    set(Phase::To8kHz, rate != 8000);
    set(Phase::PostFilter, rate != 8000);
    set(Phase::ExtraFilter, FactsOf(target).extraFilter);
    set(Phase::Normalise, true);
    return plan;
}

} // namespace sonaris
