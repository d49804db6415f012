#include "SelectionRules.h"

#include "Targets.h"
#include "TimeValue.h"

#include <algorithm>

namespace sonaris::convert {

namespace {

std::optional<ByteRange> Section(const Selection& selection, uint32_t total, uint32_t longest, const char* which,
                                 std::string& error)
{
    if (selection.begin >= total) {
        error = std::string(which) + " begins at " + FormatTime(selection.begin) +
                ", but the prepared recording is only " + FormatTime(total) + " long";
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

std::optional<ByteRange> ChannelOneSection(const Selection& selection, uint32_t total, TargetType target,
                                           std::string& error)
{
    const uint32_t longest = MaxSelectionLength(target);
    auto range = Section(selection, total, longest, "the section", error);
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
    if (uint64_t{delay} + length2 <= length1)
        return true;
    error = "a delay of " + FormatTime(delay) + " does not fit: the second recording's section of " +
            FormatTime(length2) + " must end within channel 1's section of " + FormatTime(length1) +
            ", so the delay can be at most " + FormatTime(length1 - length2);
    return false;
}

} // namespace sonaris::convert
