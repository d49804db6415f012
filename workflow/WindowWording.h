#pragma once

// The window's words for what the conversion engines report, from the text
// library of the current language: the delay field's refusals as the field
// itself words them, a refused recording as the sources page does, and any
// other failure as the status line does.

#include "ConversionOutcome.h"
#include "ConversionState.h"
#include "Wizard.h"

#include <string>

namespace sonaris {

class WindowWording : public ConversionWording {
public:
    explicit WindowWording(const ConversionState& state) : state_(state) { }

    std::string Failure(const ConversionOutcome& failed, const Job& job) const override;
    // The window has no text for channel 2 cut off; the engines leave an
    // empty notice out.
    std::string Notice(const CutOff&) const override { return {}; }

private:
    std::string Load(TextId text) const;

    const ConversionState& state_;
};

} // namespace sonaris
