#pragma once

// How the sections, levels and delay of a job become the wizard's settings,
// and which of them the wizard could not take. All lengths are bytes of
// prepared 8 kHz 16-bit mono data. A rule that does not take a choice says
// so with a Refusal, which each front end words in its own way.

#include "Job.h"

#include <cstdint>
#include <optional>

namespace sonaris {

struct ByteRange {
    uint32_t begin = 0;
    uint32_t end = 0;
    uint32_t length() const { return end - begin; }
};

// Why a section or a delay is not taken, with the figures that say so.
struct Refusal {
    enum class Kind {
        // The section of `channel` begins at `begin`, at or after the end of
        // its prepared recording of `total` bytes.
        SectionBeginsPastEnd,
        // Channel 1's section from `begin` to `end` is longer than the
        // `longest` bytes a file of `target` holds.
        SectionTooLong,
        // Channel 2's section of `length2` bytes is longer than channel 1's
        // section of `length1`.
        SecondSectionLonger,
        // With channel 2's end unset, `delay` starts it at or after the end
        // of channel 1's section of `length1` bytes.
        DelayPastFirstSection,
        // Channel 2's section of `length2` bytes at `delay` does not end
        // within channel 1's section of `length1`.
        DelayDoesNotFit,
        // `delay` is more than the delay field's `longestSeconds`.
        DelayBeyondField,
        // `delay` is longer than the delay field takes between sections of
        // `length1` and `length2` bytes: at most `longestSeconds`.
        DelayTooLong,
    };
    Kind kind = Kind::SectionBeginsPastEnd;
    int channel = 1;
    uint32_t begin = 0;
    uint32_t end = 0;
    uint32_t total = 0;
    uint32_t longest = 0;
    TargetType target = TargetType::None;
    uint32_t delay = 0;
    uint32_t length1 = 0;
    uint32_t length2 = 0;
    int32_t longestSeconds = 0;
};

// Channel 2 at `delay` running past the end of channel 1, where it is cut
// off: the choice is taken, and the user is told.
struct CutOff {
    uint32_t delay = 0;
    uint32_t length1 = 0;
    uint32_t length2 = 0;
    // Bytes of channel 2's section that are not heard.
    uint32_t unheard() const;
};

// The section of channel 1 in a prepared recording of `total` bytes: an
// unset end is the end of the recording but no more than the target's
// longest selection after the begin, as the wizard's sliders start out; an
// end past the recording stands for its end. Refused (nothing, `refusal`
// set): a begin at or after the end of the recording, a section longer than
// the target holds.
std::optional<ByteRange> ChannelOneSection(const Selection& selection, uint32_t total, TargetType target,
                                           std::optional<Refusal>& refusal);

// The section of channel 2, which can be no longer than channel 1's section
// (`length1`), as in the wizard's second pass. An unset end takes as much as
// fits into channel 1's section after `delay`. Refused as for channel 1, and
// with an unset end a delay at or after the end of channel 1's section.
std::optional<ByteRange> ChannelTwoSection(const Selection& selection, uint32_t total, uint32_t length1, uint32_t delay,
                                           std::optional<Refusal>& refusal);

// Whether a delay is a whole number of seconds, as the levels page's delay
// field holds it. The page judges such a delay by its own rule, in whole
// seconds of both sections, which can let channel 2 run past the end of
// channel 1 (it is then cut off there).
bool InWholeSeconds(uint32_t delay);

// Whether channel 2 fits at `delay` exactly: it must end within channel 1's
// section. The rule for a delay that is not in whole seconds, as the player
// panel takes one from a heard position.
bool DelayFits(uint32_t delay, uint32_t length1, uint32_t length2, std::optional<Refusal>& refusal);

// Whether the levels page's delay field takes a delay in whole seconds
// between sections of `length1` and `length2` bytes: nothing when it does,
// else why not, with the longest delay it takes.
std::optional<Refusal> DelayFieldRefusal(uint32_t delay, uint32_t length1, uint32_t length2);

// Channel 2 running past the end of channel 1, where it is cut off; nothing
// when it ends within channel 1.
std::optional<CutOff> CutOffAt(uint32_t delay, uint32_t length1, uint32_t length2);

// The slider step of a level in dB: −14 dB is step −7.
inline int32_t LevelStep(int levelDb) { return levelDb / 2; }
// The entry of the reduction list: 70 % is entry 7.
inline int ReductionEntry(int percent) { return percent / 10; }

} // namespace sonaris
