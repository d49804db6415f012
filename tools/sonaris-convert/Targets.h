#pragma once

// The four kinds of announcement file, as the command line names them. What
// else there is to know of a target is in the workflow's table (FactsOf).

#include "workflow/TargetFacts.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace sonaris::convert {

struct TargetInfo {
    TargetType type;  // the workflow's target type
    const char* name; // on the command line: moh, kor, kor-hq, lun
    const char* description;
};

// The target of a command-line name or of its label (any case), or nothing.
std::optional<TargetInfo> TargetByName(std::string_view name);
// The target of a workflow type other than None.
const TargetInfo& TargetByType(TargetType type);
// All four, in the order of their types.
const TargetInfo* AllTargets(size_t& count);

} // namespace sonaris::convert
