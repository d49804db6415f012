#pragma once

// The check of a written file in the window's language: one line per item,
// its subject and what was found (for a failed item the reason: a warning).

#include "ui/app/UiTexts.h"
#include "workflow/OutputCheck.h"

#include <QString>
#include <vector>

namespace sonaris {

struct CheckLine {
    bool passed = true;
    QString subject; // "Duration:"
    QString said;    // "12,5 s, within the 85 s that MOH takes"
};

// The items in words; `decimalComma` writes seconds with a comma.
std::vector<CheckLine> CheckLines(const OutputCheck& check, const UiTexts& texts, bool decimalComma);

// The heading above the list and the line below it, which says whether the
// telephone system may refuse the file.
QString CheckHeading(const UiTexts& texts);
QString CheckSummary(const OutputCheck& check, const UiTexts& texts);

// Whether the language of `state` writes a decimal comma (all but English).
bool UsesDecimalComma(const ConversionState& state);

} // namespace sonaris
