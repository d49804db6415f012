#pragma once

// How far along one job is, for the progress display.

#include "workflow/ConversionOutcome.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sonaris::convert {

// A job's stages with their weights, which turn "this stage, that far" into
// the share of the whole job done.
class StagePlan {
public:
    StagePlan(bool decode1, bool twoSources, bool decode2);
    // The share of the job done when `stage` is `within` (0 … 1) done.
    double ShareAt(Stage stage, double within) const;

private:
    struct Step {
        Stage stage;
        double weight;
    };
    std::vector<Step> steps_;
    double total_ = 0;
};

// What a running job reports: the share of the job done (0 … 1) and what it
// is doing, such as "pre-filtering".
using JobProgress = std::function<void(double share, std::string_view doing)>;

} // namespace sonaris::convert
