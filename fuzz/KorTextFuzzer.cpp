// The reading of a coder's text output into 16-bit words (KOR route of the
// output generation) on arbitrary text.
//
// The words read are compared with a second reading of the documented rule
// written here on the bytes themselves: leading white space skipped, an
// optional sign, decimal digits, each number taken modulo 2^16, up to the end
// or the first place where no number can be read.

#include "FuzzSupport.h"
#include "workflow/OutputGeneration.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace sonaris;
using namespace sonaris::fuzz;

namespace {

constexpr size_t kMaxInput = 1 << 16;

// White space as the C locale has it.
bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

std::vector<uint16_t> ExpectedWords(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> words;
    size_t i = 0;
    for (;;) {
        while (i < size && IsSpace(data[i]))
            ++i;
        bool negative = false;
        if (i < size && (data[i] == '+' || data[i] == '-'))
            negative = data[i++] == '-';
        if (i >= size || !IsDigit(data[i]))
            return words;
        uint32_t value = 0;
        while (i < size && IsDigit(data[i]))
            value = (value * 10 + (data[i++] - '0')) & 0xFFFF;
        words.push_back(static_cast<uint16_t>(negative ? (0x10000 - value) & 0xFFFF : value));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    static MemorySource text;
    text.Fill(data, size);
    std::FILE* file = std::fopen(text.path().c_str(), "r");
    FUZZ_CHECK(file != nullptr, "cannot open the text");

    const std::vector<uint16_t> expected = ExpectedWords(data, size);
    std::vector<uint16_t> words;
    CoderTextReader reader(file);
    uint16_t word = 0;
    // Each word takes at least one byte of text: more words than bytes would
    // mean the reader stands still.
    while (words.size() <= size && reader.Next(word))
        words.push_back(word);
    std::fclose(file);

    FUZZ_CHECK(words.size() == expected.size(),
               std::to_string(words.size()) + " words instead of " + std::to_string(expected.size()));
    for (size_t i = 0; i < words.size(); ++i)
        FUZZ_CHECK(words[i] == expected[i], "word " + std::to_string(i) + ": " + std::to_string(words[i]) +
                                                " instead of " + std::to_string(expected[i]));
    return 0;
}
