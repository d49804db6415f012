/*
 * Chooses the text for a failed conversion, from the delay refusals down to the general failure,
 * which also covers refusals of other kinds. A text that cannot be loaded comes back empty.
 */
#include "WindowWording.h"

namespace sonaris {

std::string WindowWording::Load(TextId text) const
{
    if (!state_.textLibrary)
        return {};
    return state_.textLibrary->LoadText(TextNumber(text)).value_or(std::string());
}

std::string WindowWording::Failure(const ConversionOutcome& failed, const Job&) const
{
    if (failed.kind == FailureKind::Refused && failed.refusal) {
        const Refusal& refusal = *failed.refusal;
        if (refusal.kind == Refusal::Kind::DelayTooLong) {
            // As the message box of the delay field puts it.
            const std::string text = Load(Texts::DelayLimitBox);
            // The limit is told even when the text is missing. With the text "Max" and a limit of
            // 20, the result is "Max= 20".
            return text.empty() ? Format("Value error: max %d", static_cast<int>(refusal.longestSeconds))
                                : Format("%s= %d", text.c_str(), static_cast<int>(refusal.longestSeconds));
        }
        if (refusal.kind == Refusal::Kind::DelayBeyondField)
            return Load(Texts::DelayRule);
    }
    if (failed.kind == FailureKind::SourceRefused)
        return Load(Texts::RefusedSourceBox);
    return Load(Status::Failure);
}

} // namespace sonaris
