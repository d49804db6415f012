// The one table of target facts, against every target: what each one is
// called, how long its section may be, which filter and chunk it gets, which
// coder encodes it and which text reports it written.

#include "workflow/TargetFacts.h"

#include <gtest/gtest.h>

#include <string>

using namespace sonaris;

namespace {

// One row of the expected table. The texts are std::string so that comparisons go by content and
// not by pointer.
struct Expected {
    TargetType type;
    std::string label;
    std::string extension;
    uint32_t longestSeconds;
    bool extraFilter;
    bool versionChunk;
    bool needsLunSetting;
    // Empty for the A-law targets.
    std::string coderLibrary;
    std::string coderName;
    std::string codec;
    std::string coderOutput;
    bool textOutput;
    int written;
};

// The row order matters: row i is also compared with entry i of the program's own table.
const Expected kExpected[] = {
    {TargetType::Moh, "MOH", ".wav", 85, false, true, false, "", "", "", "", false, 10161},
    {TargetType::Kor, "KOR", ".bin", 180, true, false, false, "coder_1.dll", "Tessel", "TESS_52", "_temp_enc.enc", true,
     10162},
    {TargetType::KorHq, "KOR_HQ", ".bin", 180, false, false, false, "coder_2.dll", "PPCM16", "PPCM_16", "_temp_enc.wav",
     false, 10163},
    {TargetType::Lun, "LUN", ".wav", 1200, false, false, true, "", "", "", "", false, 10164},
};

TEST(TargetFacts, EveryTargetAsTheWizardTreatsIt)
{
    // Stops the test on a different count, since the loop indexes both tables with the same i.
    ASSERT_EQ(AllTargetFacts().size(), std::size(kExpected));
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        const Expected& e = kExpected[i];
        SCOPED_TRACE(e.label);
        const TargetFacts& facts = FactsOf(e.type);
        // The table is in the order of the targets' numbers.
        EXPECT_EQ(&AllTargetFacts()[i], &facts);
        EXPECT_EQ(facts.type, e.type);
        EXPECT_EQ(facts.label, e.label);
        EXPECT_EQ(facts.extension, e.extension);
        // The limit is written in seconds here and held in bytes there. MaxSelectionLength must
        // agree with the table entry, so both are checked against the same product.
        EXPECT_EQ(facts.longestSection, e.longestSeconds * BytesPerSecond);
        EXPECT_EQ(MaxSelectionLength(e.type), e.longestSeconds * BytesPerSecond);
        EXPECT_EQ(facts.extraFilter, e.extraFilter);
        EXPECT_EQ(facts.versionChunk, e.versionChunk);
        EXPECT_EQ(facts.needsLunSetting, e.needsLunSetting);
        EXPECT_EQ(facts.written, Text(e.written));
        // An empty library name in the row means that no coder is expected, as for MOH and LUN.
        // Without this check, a coder missing from KOR or KOR_HQ would go unnoticed, because the
        // next lines skip a target that has none.
        ASSERT_EQ(facts.coder != nullptr, !e.coderLibrary.empty());
        if (!facts.coder)
            continue;
        EXPECT_EQ(facts.coder->library, e.coderLibrary);
        EXPECT_EQ(facts.coder->name, e.coderName);
        EXPECT_EQ(facts.coder->codec, e.codec);
        EXPECT_EQ(facts.coder->output, e.coderOutput);
        EXPECT_EQ(facts.coder->textOutput, e.textOutput);
    }
}

TEST(TargetFacts, NoTargetHasNoSectionNoFileAndNoCoder)
{
    // Numbers outside the table, here 5 and 99, must lead to the same facts as None. FactsOf
    // returns a reference even then, so a caller gets a section length of 0 and a null coder
    // instead of a failed lookup.
    for (const TargetType none : {TargetType::None, static_cast<TargetType>(5), static_cast<TargetType>(99)}) {
        const TargetFacts& facts = FactsOf(none);
        EXPECT_EQ(facts.type, TargetType::None);
        EXPECT_EQ(facts.longestSection, 0u);
        EXPECT_EQ(MaxSelectionLength(none), 0u);
        // Wrapped in a std::string so that the characters are compared, not the addresses.
        EXPECT_EQ(std::string(facts.extension), "");
        EXPECT_EQ(facts.coder, nullptr);
    }
}

} // namespace
