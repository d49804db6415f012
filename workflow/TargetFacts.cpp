/*
 * Holds the table of targets and finds a row by the target's number. Longest sections are written
 * as seconds times the byte rate, so 180 seconds becomes 2880000 bytes.
 */
#include "TargetFacts.h"

#include "KorHeader.h"

#include <iterator>

namespace sonaris {

namespace {

constexpr CoderRoute kTessel{"coder_1.dll", "Coder_1", KorCodecTessel, "Tessel", TempFile::EncText, true};
constexpr CoderRoute kPpcm16{"coder_2.dll", "Coder_2", KorCodecPpcm16, "PPCM16", TempFile::EncWav, false};

// Prepared data is 16000 bytes a second.
constexpr TargetFacts kTargets[] = {
    {TargetType::Moh, "MOH", ".wav", 85 * BytesPerSecond, false, true, false, nullptr, TextId{10161}},
    {TargetType::Kor, "KOR", ".bin", 180 * BytesPerSecond, true, false, false, &kTessel, TextId{10162}},
    {TargetType::KorHq, "KOR_HQ", ".bin", 180 * BytesPerSecond, false, false, false, &kPpcm16, TextId{10163}},
    {TargetType::Lun, "LUN", ".wav", 1200 * BytesPerSecond, false, false, true, nullptr, TextId{10164}},
};

// No target chosen yet: no section, no file.
constexpr TargetFacts kNone{TargetType::None, "", "", 0, false, false, false, nullptr, TextId{0}};

} // namespace

std::span<const TargetFacts> AllTargetFacts() { return kTargets; }

const TargetFacts& FactsOf(TargetType target)
{
    const uint32_t number = TargetNumber(target);
    // Number 1 is the first row, so the rows must stay in the order of the target numbers. Zero
    // and numbers above 4 give kNone, so callers get a valid reference for them too.
    return number >= 1 && number <= std::size(kTargets) ? kTargets[number - 1] : kNone;
}

} // namespace sonaris
