/*
 * Turns the chosen begin and end of each recording into a byte range of the prepared sound, and
 * checks how the second channel lies within the first. Channel 1's section comes first, since its
 * length is an input to the checks of the second section and the delay. Section does the work
 * common to both channels, and each caller adds its own limit. Lengths and delays are in bytes,
 * and sums that could pass 32 bits are made in 64.
 */
#include "SelectionRules.h"

#include "Targets.h"
#include "TimeValue.h"

#include "workflow/Step4Page.h"

#include <algorithm>

namespace sonaris::convert {

namespace {

std::optional<ByteRange> Section(const Selection& selection, uint32_t total, uint32_t longest, const char* which,
                                 std::string& error)
{
    // A begin equal to the total is refused too, so an empty recording has no valid section.
    if (selection.begin >= total) {
        error = std::string(which) + " begins at " + FormatTime(selection.begin) +
                ", but the prepared recording is only " + FormatTime(total) + " long";
        return std::nullopt;
    }
    ByteRange range{selection.begin, 0};
    // A given end is only trimmed to the recording, not to `longest`; the callers refuse what is
    // still too long. An open end stops at `longest` or at the end of the recording, whichever
    // comes first.
    if (selection.end)
        range.end = std::min(*selection.end, total);
    else
        range.end = static_cast<uint32_t>(std::min<uint64_t>(total, uint64_t{range.begin} + longest));
    return range;
}

} // namespace

std::optional<ByteRange> ChannelOneSection(const Selection& selection, uint32_t total, TargetType target,
                                           std::string& error)
{
    const uint32_t longest = MaxSelectionLength(target);
    auto range = Section(selection, total, longest, "the section", error);
    // Only a given end can get here, and after trimming: with a longest of 100 and a total of 90,
    // an end of 500 becomes 90 and passes.
    if (range && range->length() > longest) {
        error = "the section from " + FormatTime(range->begin) + " to " + FormatTime(range->end) + " is " +
                FormatTime(range->length()) + " long, but a " + TargetByType(target).label + " file holds at most " +
                FormatTime(longest);
        return std::nullopt;
    }
    return range;
}

std::optional<ByteRange> ChannelTwoSection(const Selection& selection, uint32_t total, uint32_t length1, uint32_t delay,
                                           std::string& error)
{
    if (!selection.end && delay >= length1) {
        error = "a delay of " + FormatTime(delay) + " starts the second recording after channel 1's section of " +
                FormatTime(length1) + " has ended";
        return std::nullopt;
    }
    // With a length1 of 800 and a delay of 300, an open end gets at most 500 bytes. The 0 arises
    // only with a given end, for which Section does not use the room. Such a section is checked
    // against length1 alone, without the delay.
    const uint32_t room = delay < length1 ? length1 - delay : 0;
    auto range = Section(selection, total, room, "the section of the second recording", error);
    if (range && range->length() > length1) {
        error = "the section of the second recording is " + FormatTime(range->length()) +
                " long, longer than channel 1's section of " + FormatTime(length1);
        return std::nullopt;
    }
    return range;
}

bool InWholeSeconds(uint32_t delay) { return delay % (SamplesPerSecond * BytesPerSample) == 0; }

bool DelayFits(uint32_t delay, uint32_t length1, uint32_t length2, std::string& error)
{
    // With lengths of 800 and 500, a delay of 300 fits and 301 does not. The subtraction in the
    // message needs length2 to be no more than length1, which ChannelTwoSection ensures.
    if (uint64_t{delay} + length2 <= length1)
        return true;
    error = "a delay of " + FormatTime(delay) + " does not fit: the second recording's section of " +
            FormatTime(length2) + " must end within channel 1's section of " + FormatTime(length1) +
            ", so the delay can be at most " + FormatTime(length1 - length2);
    return false;
}

std::string DelayFieldRefusal(uint32_t delay, uint32_t length1, uint32_t length2)
{
    // Part seconds are dropped before both checks, so 2.5 s is compared as 2. An empty result
    // means that the delay is accepted.
    const uint32_t seconds = delay / BytesPerSecond;
    if (seconds > static_cast<uint32_t>(Step4Page::LongestDelaySeconds))
        return "a delay of " + FormatTime(delay) + " is more than the delay field takes (" +
               std::to_string(Step4Page::LongestDelaySeconds) + " s)";
    const int32_t longest = Step4Page::LongestDelayFor(length1, length2);
    if (static_cast<int32_t>(seconds) <= longest)
        return {};
    return "a delay of " + FormatTime(delay) + " is too long for channel 1's section of " + FormatTime(length1) +
           " and the second recording's section of " + FormatTime(length2) + ": the longest delay is " +
           std::to_string(longest) + " s, in whole seconds of each section as the wizard counts them";
}

std::string CutOffNotice(uint32_t delay, uint32_t length1, uint32_t length2)
{
    const uint64_t end2 = uint64_t{delay} + length2;
    if (end2 <= length1)
        return {};
    // The loss is capped at the section itself. With lengths of 800 and 500, a delay of 400 loses
    // 100; a delay of 1000 would give 700, but only 500 exist.
    return "channel 2 is cut off at the end of channel 1: the last " +
           FormatTime(std::min<uint64_t>(end2 - length1, length2)) + " of its " + FormatTime(length2) +
           " section are not heard";
}

} // namespace sonaris::convert
