/*
 * Turns the begin, end and delay chosen for a job into byte ranges, and judges whether channel 2
 * fits beside channel 1. Channel 1's section comes first, because its length bounds channel 2's
 * section and every delay check. Failures come back as a Refusal carrying the figures of the
 * broken rule; no state is kept between calls. A delay is judged either to the byte or by
 * LevelRules in whole seconds, and the latter can leave a tail that CutOffAt reports.
 */
#include "SelectionRules.h"

#include "LevelRules.h"

#include <algorithm>

namespace sonaris {

namespace {

Refusal Refused(Refusal::Kind kind, int channel)
{
    Refusal refusal;
    refusal.kind = kind;
    refusal.channel = channel;
    return refusal;
}

// `longest` only shapes an unset end; an explicit end is merely clamped to `total`, so callers
// compare the length with their own limit. `refusal` is written only on failure.
std::optional<ByteRange> Section(const Selection& selection, uint32_t total, uint32_t longest, int channel,
                                 std::optional<Refusal>& refusal)
{
    if (selection.begin >= total) {
        refusal = Refused(Refusal::Kind::SectionBeginsPastEnd, channel);
        refusal->begin = selection.begin;
        refusal->total = total;
        return std::nullopt;
    }
    ByteRange range{selection.begin, 0};
    if (selection.end)
        range.end = std::min(*selection.end, total);
    else
        range.end = static_cast<uint32_t>(std::min<uint64_t>(total, uint64_t{range.begin} + longest));
    return range;
}

} // namespace

uint32_t CutOff::unheard() const
{
    // Summed in 64 bits so that a large delay cannot wrap. With delay 16000, length2 32000 and
    // length1 40000, the end is 48000 and 8000 bytes go unheard; a delay past length1 is capped at
    // the whole of length2.
    const uint64_t end2 = uint64_t{delay} + length2;
    return end2 <= length1 ? 0 : static_cast<uint32_t>(std::min<uint64_t>(end2 - length1, length2));
}

std::optional<ByteRange> ChannelOneSection(const Selection& selection, uint32_t total, TargetType target,
                                           std::optional<Refusal>& refusal)
{
    const uint32_t longest = MaxSelectionLength(target);
    auto range = Section(selection, total, longest, 1, refusal);
    if (range && range->length() > longest) {
        refusal = Refused(Refusal::Kind::SectionTooLong, 1);
        refusal->begin = range->begin;
        refusal->end = range->end;
        refusal->longest = longest;
        refusal->target = target;
        return std::nullopt;
    }
    return range;
}

std::optional<ByteRange> ChannelTwoSection(const Selection& selection, uint32_t total, uint32_t length1, uint32_t delay,
                                           std::optional<Refusal>& refusal)
{
    // Without this check, an unset end would leave no room and yield an empty section.
    if (!selection.end && delay >= length1) {
        refusal = Refused(Refusal::Kind::DelayPastFirstSection, 2);
        refusal->delay = delay;
        refusal->length1 = length1;
        return std::nullopt;
    }
    // Matters only for an unset end. An explicit one is held to length1 alone, its delay being
    // left to the delay checks.
    const uint32_t room = delay < length1 ? length1 - delay : 0;
    auto range = Section(selection, total, room, 2, refusal);
    if (range && range->length() > length1) {
        refusal = Refused(Refusal::Kind::SecondSectionLonger, 2);
        refusal->length1 = length1;
        refusal->length2 = range->length();
        return std::nullopt;
    }
    return range;
}

bool InWholeSeconds(uint32_t delay) { return delay % BytesPerSecond == 0; }

bool DelayFits(uint32_t delay, uint32_t length1, uint32_t length2, std::optional<Refusal>& refusal)
{
    if (uint64_t{delay} + length2 <= length1)
        return true;
    refusal = Refused(Refusal::Kind::DelayDoesNotFit, 2);
    refusal->delay = delay;
    refusal->length1 = length1;
    refusal->length2 = length2;
    return false;
}

std::optional<Refusal> DelayFieldRefusal(uint32_t delay, uint32_t length1, uint32_t length2)
{
    Refusal refusal;
    // The division drops any part of a second, so the verdict is exact only for delays that pass
    // InWholeSeconds.
    switch (LevelRules::JudgeDelay(delay / BytesPerSecond, length1, length2)) {
    case LevelRules::DelayVerdict::Taken: return std::nullopt;
    case LevelRules::DelayVerdict::OutsideField:
        refusal = Refused(Refusal::Kind::DelayBeyondField, 2);
        refusal.longestSeconds = LevelRules::LongestDelaySeconds;
        break;
    case LevelRules::DelayVerdict::TooLong:
        refusal = Refused(Refusal::Kind::DelayTooLong, 2);
        refusal.longestSeconds = LevelRules::LongestDelayFor(length1, length2);
        break;
    }
    // Set after the switch, since each case replaces the whole Refusal.
    refusal.delay = delay;
    refusal.length1 = length1;
    refusal.length2 = length2;
    return refusal;
}

std::optional<CutOff> CutOffAt(uint32_t delay, uint32_t length1, uint32_t length2)
{
    if (uint64_t{delay} + length2 <= length1)
        return std::nullopt;
    return CutOff{delay, length1, length2};
}

} // namespace sonaris
