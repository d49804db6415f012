/*
 * Serves one constant table by name, by type or whole; references and pointers into it stay valid
 * for the program's life.
 */
#include "Targets.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace sonaris::convert {

namespace {

// Row order matters: TargetByType takes row TargetNumber - 1 without comparing the type.
constexpr TargetInfo kTargets[] = {
    {TargetType::Moh, "moh", "music on hold: 8 kHz A-law WAVE with the program version"},
    {TargetType::Kor, "kor", "voice-mail announcement, normal quality (Tessel codec)"},
    {TargetType::KorHq, "kor-hq", "voice-mail announcement, high quality (16-bit PCM)"},
    {TargetType::Lun, "lun", "voice-mail system LUN: 8 kHz A-law WAVE"},
};

bool SameLetters(std::string_view a, std::string_view b)
{
    // The size check comes first because std::equal would read past a shorter b; the casts keep
    // negative chars out of tolower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::optional<TargetInfo> TargetByName(std::string_view name)
{
    for (const TargetInfo& target : kTargets)
        if (SameLetters(name, target.name) || SameLetters(name, FactsOf(target.type).label))
            return target;
    return std::nullopt;
}

const TargetInfo& TargetByType(TargetType type)
{
    const uint32_t number = TargetNumber(type);
    // Number 3 gives index 2, kor-hq; 0 or anything above 4 falls back to moh.
    const size_t index = number >= 1 && number <= std::size(kTargets) ? number - 1 : 0;
    return kTargets[index];
}

const TargetInfo* AllTargets(size_t& count)
{
    count = std::size(kTargets);
    return kTargets;
}

} // namespace sonaris::convert
