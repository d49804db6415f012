/*
 * Puts what the conversion reports into English sentences. Failure is the way in for a failed
 * conversion: it answers some kinds with words of its own, hands refusals to RefusalText, and
 * passes what is left through Explained, which adds a hint to library messages it knows. A cut-off
 * second channel gets its line from CutOffText. The wording object has no state, so English hands
 * the same one to all callers.
 */
#include "EnglishWording.h"

#include "TimeValue.h"
#include "workflow/TargetFacts.h"

#include <utility>

namespace sonaris::convert {

// A few library messages say little to someone who only gave a recording.
std::string Explained(const std::string& message)
{
    // Compared with the start of a message only, since details may follow: "AdjustLevel: Level too
    // low (5)" also matches. The hint goes in front and the whole message stays in brackets, so
    // nothing is lost.
    static const std::pair<const char*, const char*> kHints[] = {
        {"PCM16 check failed, too short", "too short: at least one second of sound is needed"},
        {"AdjustLevel: Level too low", "too quiet: the recording is silent or nearly so"},
    };
    for (const auto& [start, hint] : kHints)
        if (message.rfind(start, 0) == 0)
            return std::string(hint) + " (" + message + ")";
    return message;
}

// Each kind reads only the fields that its sentence needs. Positions and lengths go through
// FormatTime, while longestSeconds is already in seconds and is printed as it is.
std::string RefusalText(const Refusal& r)
{
    switch (r.kind) {
    case Refusal::Kind::SectionBeginsPastEnd:
        return std::string(r.channel == 2 ? "the section of the second recording" : "the section") + " begins at " +
               FormatTime(r.begin) + ", but the prepared recording is only " + FormatTime(r.total) + " long";
    case Refusal::Kind::SectionTooLong:
        return "the section from " + FormatTime(r.begin) + " to " + FormatTime(r.end) + " is " +
               FormatTime(r.end - r.begin) + " long, but a " + FactsOf(r.target).label + " file holds at most " +
               FormatTime(r.longest);
    case Refusal::Kind::SecondSectionLonger:
        return "the section of the second recording is " + FormatTime(r.length2) +
               " long, longer than channel 1's section of " + FormatTime(r.length1);
    case Refusal::Kind::DelayPastFirstSection:
        return "a delay of " + FormatTime(r.delay) + " starts the second recording after channel 1's section of " +
               FormatTime(r.length1) + " has ended";
    case Refusal::Kind::DelayDoesNotFit:
        // The longest delay is the room that the second section leaves: 60 s for channel 1 and 20
        // s for the second recording allow 40 s. The subtraction needs length2 to be no longer
        // than length1; the opposite has a refusal of its own above.
        return "a delay of " + FormatTime(r.delay) + " does not fit: the second recording's section of " +
               FormatTime(r.length2) + " must end within channel 1's section of " + FormatTime(r.length1) +
               ", so the delay can be at most " + FormatTime(r.length1 - r.length2);
    case Refusal::Kind::DelayBeyondField:
        return "a delay of " + FormatTime(r.delay) + " is more than the delay field takes (" +
               std::to_string(r.longestSeconds) + " s)";
    case Refusal::Kind::DelayTooLong:
        return "a delay of " + FormatTime(r.delay) + " is too long for channel 1's section of " +
               FormatTime(r.length1) + " and the second recording's section of " + FormatTime(r.length2) +
               ": the longest delay is " + std::to_string(r.longestSeconds) +
               " s, in whole seconds of each section as the wizard counts them";
    }
    return {};
}

std::string CutOffText(const CutOff& cutOff)
{
    return "channel 2 is cut off at the end of channel 1: the last " + FormatTime(cutOff.unheard()) + " of its " +
           FormatTime(cutOff.length2) + " section are not heard";
}

// Kinds with a complete sentence return from the switch; the others go on to the library message
// below it.
std::string EnglishWording::Failure(const ConversionOutcome& failed, const Job& job) const
{
    switch (failed.kind) {
    case FailureKind::Refused: return failed.refusal ? RefusalText(*failed.refusal) : std::string();
    case FailureKind::TargetRefused: return "the target cannot be chosen";
    case FailureKind::NoLog: return "cannot create the log in " + failed.file;
    case FailureKind::OutputFailed:
        // Without a file name there is nothing to put in this sentence, so the failure is told by
        // the library message alone.
        if (!failed.file.empty())
            return "Error while writing " + failed.file + ": " + failed.libraryMessage;
        break;
    default: break;
    }
    // A recording's own failures name the second recording.
    std::string text;
    // Only these two kinds get the prefix, even when the failure carries channel 2. The job's
    // second recording is optional, so it is tested before its source is read.
    if (failed.channel == 2 && job.channel2 &&
        (failed.kind == FailureKind::SourceRefused || failed.kind == FailureKind::PreparationFailed))
        text = "second recording " + job.channel2->source + ": ";
    // Keeps the line from ending without a reason when the library gave none.
    if (failed.libraryMessage.empty())
        return text + "the conversion stopped without a message; see the log";
    return text + Explained(failed.libraryMessage);
}

const EnglishWording& English()
{
    // Made on the first call, which C++ guarantees to happen once even with several threads, and
    // valid until the program ends.
    static const EnglishWording wording;
    return wording;
}

} // namespace sonaris::convert
