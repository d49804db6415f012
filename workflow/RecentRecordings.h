#pragma once

// What the choosers remember: the folder last chosen from, and the
// recordings chosen in this run.

#include "ConversionState.h"

#include <cstddef>
#include <string>

namespace sonaris {

// How many recent recordings the choosers offer.
inline constexpr size_t RecentRecordingCount = 8;

// A recording was chosen (by a chooser, a drop or the recent list): its
// folder is the one the choosers open in next, and it heads the recent
// recordings, once.
void RememberRecording(ConversionState& state, const std::string& path);

// A folder was chosen, or a folder of recordings was added.
void RememberFolder(ConversionState& state, const std::string& folder);

} // namespace sonaris
