#pragma once

// The check of an announcement file in English words, for the command-line
// tools: one line per item.

#include "workflow/OutputCheck.h"

#include <string>

namespace sonaris {

// "Format: 8000 Hz mono A-law, as MOH needs", "Duration: 90.000 s, longer
// than the 85 s that MOH takes".
std::string DescribeCheckItem(const CheckItem& item, TargetType target);

// The checklist of one file: a heading with the target, then one line per
// item marked "ok" or "WARNING". Ends with a line break.
std::string DescribeCheck(const std::string& path, const OutputCheck& check);

} // namespace sonaris
