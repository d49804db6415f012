#include "Phases.h"

#include <algorithm>

namespace sonaris::convert {

StagePlan::StagePlan(bool decode1, bool twoSources, bool decode2)
{
    // Rough costs: the preparation's phases run over the whole recording at
    // its own rate and dominate; decoding costs about two of them.
    // Both recordings are decoded before the wizard checks them in step 2.
    if (decode1)
        steps_.push_back({Stage::Decoding1, 2});
    if (twoSources && decode2)
        steps_.push_back({Stage::Decoding2, 2});
    steps_.push_back({Stage::Preparing1, 9});
    if (twoSources)
        steps_.push_back({Stage::Preparing2, 9});
    steps_.push_back({Stage::Cutting, 0.5});
    steps_.push_back({Stage::Mixing, 0.5});
    steps_.push_back({Stage::Writing, 1});
    for (const Step& step : steps_)
        total_ += step.weight;
}

double StagePlan::ShareAt(Stage stage, double within) const
{
    double done = 0;
    for (const Step& step : steps_) {
        if (step.stage == stage)
            return std::clamp((done + step.weight * std::clamp(within, 0.0, 1.0)) / total_, 0.0, 1.0);
        done += step.weight;
    }
    return 0;
}

} // namespace sonaris::convert
