#pragma once

#include "ConversionState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonaris {

// The decisions of the language dialog: which languages it offers, what a
// choice logs, and what OK does to the text library.
class LanguageChoice {
public:
    struct Entry {
        std::string name; // in the current language
        uint16_t id;
    };
    enum class Outcome {
        Unchanged,  // the language stayed; nothing reloads
        Loaded,     // the new text library is loaded: every open window reloads its texts
        LoadFailed, // the library is missing; the windows keep what they show
    };

    explicit LanguageChoice(ConversionState& state);

    // The languages whose names the current text library has, in table order.
    const std::vector<Entry>& entries() const { return entries_; }
    uint16_t chosen() const { return chosen_; }

    // The user picked a row of the list; identifiers outside the table are ignored.
    void Select(uint16_t id);
    // OK: switches to the chosen language.
    Outcome Apply();

private:
    ConversionState& state_;
    std::vector<Entry> entries_;
    uint16_t chosen_;
};

} // namespace sonaris
