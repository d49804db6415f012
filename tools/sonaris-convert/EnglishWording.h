#pragma once

// The converter's words for what the conversion engines report: the
// failures, the refusals of the rules and the notices, in English.

#include "workflow/ConversionOutcome.h"

#include <string>

namespace sonaris::convert {

// A library message with what it means for the recording where it says
// little by itself: "too quiet: ... (AdjustLevel: Level too low (5))".
std::string Explained(const std::string& message);

// Why a section or a delay is not taken, as one line.
std::string RefusalText(const Refusal& refusal);

// The line for channel 2 cut off at the end of channel 1.
std::string CutOffText(const CutOff& cutOff);

class EnglishWording : public ConversionWording {
public:
    std::string Failure(const ConversionOutcome& failed, const Job& job) const override;
    std::string Notice(const CutOff& cutOff) const override { return CutOffText(cutOff); }
};

// The one the converter uses.
const EnglishWording& English();

} // namespace sonaris::convert
