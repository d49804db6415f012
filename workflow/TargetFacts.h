#pragma once

// The one table of what tells the four targets apart. Every decision that
// depends on the target reads it, so that a fact about a target is written
// once: its name, the extension of its file, its longest section, whether
// the extra filter runs, whether the file carries the program version, the
// coder that encodes it, and the text that reports it written.

#include "ConversionState.h"
#include "Wizard.h"

#include <cstdint>
#include <span>

namespace sonaris {

// The coder library that encodes a KOR target, and what sets it apart.
struct CoderRoute {
    const char* library;
    const char* entry;
    // The codec field of the KOR header.
    const char* codec;
    // As the log lines name it.
    const char* name;
    // The coder's own output file in the working folder.
    const char* output;
    // True: the coder writes its words as decimal text (coder 1), which its
    // own parameter record asks for; false: a 16-bit PCM WAVE file (coder 2).
    bool textOutput;
};

struct TargetFacts {
    TargetType type;
    // For people and in the log: MOH, KOR, KOR_HQ, LUN.
    const char* label;
    // The extension of its file, with the dot.
    const char* extension;
    // Longest selection of a source, in bytes of prepared data.
    uint32_t longestSection;
    // Only KOR is filtered once more before the normalisation; the others
    // take the post-filtered signal as it is.
    bool extraFilter;
    // The A-law file carries the program's version in its "RAZA" chunk.
    bool versionChunk;
    // Chosen only where the settings enable it.
    bool needsLunSetting;
    // The coder of a KOR target; none for the A-law targets.
    const CoderRoute* coder;
    // The step 5 page's text after the file is written.
    TextId written;
};

// The four targets, in the order of their numbers.
std::span<const TargetFacts> AllTargetFacts();

// The facts of a target; for None (or a number that is no target) no
// section, no file and no coder.
const TargetFacts& FactsOf(TargetType target);

} // namespace sonaris
