/*
 * Lists the languages the current text library can name, remembers the user's pick, and on Apply
 * replaces the state's library, or does nothing when the pick is already in use.
 */
#include "LanguageChoice.h"

#include "StartUp.h"

namespace sonaris {

namespace {
constexpr const char* kPrefix = "Language";
constexpr int kFirstLanguageName = 10035;
} // namespace

LanguageChoice::LanguageChoice(ConversionState& state) : state_(state), chosen_(state.languageId)
{
    // Row 2 takes text 10037. A row without a text is left out, so positions in entries_ need not
    // match table rows.
    for (size_t row = 0; row < Languages.size(); ++row)
        if (const auto name = LoadText(state_, kFirstLanguageName + static_cast<int>(row)))
            entries_.push_back({*name, Languages[row].id});
}

void LanguageChoice::Select(uint16_t id)
{
    if (LanguageRow(id) >= static_cast<int>(Languages.size()))
        return;
    chosen_ = id;
    state_.logFile.Write(kPrefix, Format("Select language: %04X", chosen_));
}

LanguageChoice::Outcome LanguageChoice::Apply()
{
    if (chosen_ == state_.languageId)
        return Outcome::Unchanged;
    const int row = LanguageRow(chosen_);
    const char* library = Languages[static_cast<size_t>(row)].library;
    state_.languageIndex = row;
    state_.languageId = chosen_;
    // The old library is released before the new one loads, so a failed load leaves none.
    state_.textLibrary.reset();
    state_.textLibrary = TextLibrary::Load(state_.programDir + library);
    if (!state_.textLibrary) {
        state_.logFile.Error(kPrefix, Format("Cannot load DLL %s", library));
        return Outcome::LoadFailed;
    }
    state_.logFile.Write(kPrefix, Format("DLL %s loaded", library));
    return Outcome::Loaded;
}

} // namespace sonaris
