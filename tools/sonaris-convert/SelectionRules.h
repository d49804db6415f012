#pragma once

// How the sections, levels and delay of a job become the wizard's settings,
// and which of them the wizard could not take. All lengths are bytes of
// prepared 8 kHz 16-bit mono data.

#include "Job.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sonaris::convert {

struct ByteRange {
    uint32_t begin = 0;
    uint32_t end = 0;
    uint32_t length() const { return end - begin; }
};

// The section of channel 1 in a prepared recording of `total` bytes: an
// unset end is the end of the recording but no more than the target's
// longest selection after the begin, as the wizard's sliders start out; an
// end past the recording stands for its end. Refused (nothing, `error` set):
// a begin at or after the end of the recording, a section longer than the
// target holds.
std::optional<ByteRange> ChannelOneSection(const Selection& selection, uint32_t total, TargetType target,
                                           std::string& error);

// The section of channel 2, which can be no longer than channel 1's section
// (`length1`), as in the wizard's second pass. An unset end takes as much as
// fits into channel 1's section after `delay`. Refused as for channel 1, and
// with an unset end a delay at or after the end of channel 1's section.
std::optional<ByteRange> ChannelTwoSection(const Selection& selection, uint32_t total, uint32_t length1, uint32_t delay,
                                           std::string& error);

// Whether a delay is a whole number of seconds, as the levels page's delay
// field holds it. The page judges such a delay by its own rule, in whole
// seconds of both sections, which can let channel 2 run past the end of
// channel 1 (it is then cut off there).
bool InWholeSeconds(uint32_t delay);

// Whether channel 2 fits at `delay` exactly: it must end within channel 1's
// section. The rule for a delay that is not in whole seconds, as the player
// panel takes one from a heard position.
bool DelayFits(uint32_t delay, uint32_t length1, uint32_t length2, std::string& error);

// Whether the levels page's delay field takes a delay in whole seconds
// between sections of `length1` and `length2` bytes: empty when it does,
// else why not, with the longest delay it takes.
std::string DelayFieldRefusal(uint32_t delay, uint32_t length1, uint32_t length2);

// The notice for channel 2 running past the end of channel 1, where it is cut
// off; empty when it ends within channel 1.
std::string CutOffNotice(uint32_t delay, uint32_t length1, uint32_t length2);

// The slider step of a level in dB: −14 dB is step −7.
inline int32_t LevelStep(int levelDb) { return levelDb / 2; }
// The entry of the reduction list: 70 % is entry 7.
inline int ReductionEntry(int percent) { return percent / 10; }

} // namespace sonaris::convert
