// The KOR file: its 200-byte header and the words read from the coder's text.

#include "OutputFixture.h"

#include <cstdio>
#include <optional>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// ---- Header -------------------------------------------------------------------

TEST(KorFileHeader, HoldsTimeCodecAndMagicAndZerosElsewhere)
{
    const LocalTime clock{2008, 3, 7, 5, 14, 5};
    KorFileHeader header = KorFileHeader::At(clock);
    EXPECT_THAT(header.bytes, ElementsAreArray(ExpectedKorHeader(clock, "")));
    header.SetCodec("TESS_52");
    EXPECT_THAT(header.bytes, ElementsAreArray(ExpectedKorHeader(clock, "TESS_52")));
    EXPECT_EQ(header.bytes[43], 0);
    // A second codec replaces the first, zero byte included.
    header.SetCodec("PPCM_16");
    EXPECT_THAT(header.bytes, ElementsAreArray(ExpectedKorHeader(clock, "PPCM_16")));
}

TEST(KorFileHeader, StoresTheLastMinuteOfAYear)
{
    const LocalTime clock{2031, 12, 31, 3, 23, 59};
    const KorFileHeader header = KorFileHeader::At(clock);
    EXPECT_THAT(std::vector<uint8_t>(header.bytes.begin(), header.bytes.begin() + 6),
                ElementsAre(31, 12, 31, 3, 23, 59));
    EXPECT_THAT(header.bytes, ElementsAreArray(ExpectedKorHeader(clock, "")));
}

// ---- Words from the coder's text, through the whole job ---------------------

struct TextCase {
    const char* fake;
    std::vector<uint16_t> words;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.fake << " (" << c.words.size() << " words)"; }

const TextCase kTextCases[] = {
    // Each number modulo 2^16: 65548 is 65536 + 12.
    {"fake_text_numbers", {0x000C, 0xFFFF, 0x000C}},
    // No number at all: the header alone, and still a success.
    {"fake_text_empty", {}},
    // Reading stops at the letter; the 9 after it is ignored.
    {"fake_text_letter", {5, 7}},
};

class KorTextTest : public OutputTest, public ::testing::WithParamInterface<TextCase> { };

TEST_P(KorTextTest, WritesHeaderThenOneWordPerNumber)
{
    const TextCase& c = GetParam();
    InstallCoder(Fake(c.fake), "coder_1.dll");
    PrepareStep5(TargetType::Kor, Tone(0.2, 8000, 1), Path("kor.bin"));
    ExpectSuccess(Ready(), 10162);
    const Bytes kor = ReadFile(Path("kor.bin"));
    ASSERT_EQ(kor.size(), 200 + 2 * c.words.size());
    EXPECT_THAT(Bytes(kor.begin(), kor.begin() + 200), ElementsAreArray(ExpectedKorHeader(kClock, "TESS_52")));
    EXPECT_EQ(KorWords(kor), c.words);
    EXPECT_FALSE(IsLoaded("coder_1.dll"));
}

INSTANTIATE_TEST_SUITE_P(Output, KorTextTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.fake); });

TEST_F(OutputTest, KorTextWordsAreLittleEndian)
{
    InstallCoder(Fake("fake_text_numbers"), "coder_1.dll");
    PrepareStep5(TargetType::Kor, Tone(0.2, 8000, 1), Path("kor.bin"));
    Ready();
    const Bytes kor = ReadFile(Path("kor.bin"));
    EXPECT_THAT(Bytes(kor.begin() + 200, kor.end()), ElementsAre(0x0C, 0x00, 0xFF, 0xFF, 0x0C, 0x00));
}

// ---- The reader on its own ----------------------------------------------------

// All the words that the reader gives for `text`.
std::vector<uint16_t> WordsOf(const std::string& text)
{
    std::FILE* file = std::tmpfile();
    if (!file)
        return {0xDEAD};
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    CoderTextReader reader(file);
    std::vector<uint16_t> words;
    uint16_t word = 0;
    while (words.size() < 100 && reader.Next(word))
        words.push_back(word);
    std::fclose(file);
    return words;
}

struct ReaderCase {
    const char* text;
    std::vector<uint16_t> words;
};

TEST(CoderTextReader, ReadsSignedDecimalNumbersModulo65536)
{
    const ReaderCase cases[] = {
        {"", {}},
        {" \n\t ", {}},
        {"   12", {12}},
        {"+3", {3}},
        {"-", {}},
        {"+", {}},
        {"-0", {0}},
        {"65535 65536 65537", {0xFFFF, 0, 1}},
        {"-1 -32768 -65536 -65537", {0xFFFF, 0x8000, 0, 0xFFFF}},
        // 2^32 + 7 and 2^64 + 5 do not fit into 32 or 64 bits; only the low
        // 16 bits count.
        {"4294967303 18446744073709551621", {7, 5}},
        // 10^20 is a multiple of 2^16, so 10^20 − 1 leaves 65535.
        {"99999999999999999999 100000000000000000000", {0xFFFF, 0}},
        {"-100000000000000000001", {0xFFFF}},
        {"0000000000000000000000000000042", {42}},
        {"1\n2\t3\r\n4\v5\f6\n", {1, 2, 3, 4, 5, 6}},
        {"\n\n  -7\n", {0xFFF9}},
        // A sign starts the next number.
        {"7-8+9", {7, 0xFFF8, 9}},
        // Where no number can be read, reading stops.
        {"12abc 13", {12}},
        {"3.5 6", {3}},
        {"0x10", {0}},
        {"1 - 2", {1}},
        {"1 +-2 3", {1}},
        {"x 1", {}},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(WordsOf(c.text), c.words);
    }
}

TEST(CoderTextReader, ReadsAThousandDigitNumber)
{
    // 10^999 followed by 3: a multiple of 2^16 plus 3.
    std::string text = "1" + std::string(999, '0');
    text.back() = '3';
    EXPECT_THAT(WordsOf(text + " 4"), ElementsAre(3, 4));
}

} // namespace
