// Times on the command line become byte offsets of the prepared 8 kHz data:
// 2 × round(seconds × 8000), exactly.

#include "TimeValue.h"

#include <gtest/gtest.h>

#include <optional>

using namespace sonaris::convert;

namespace {

// Holds the conversion between typed times and byte offsets to exact values in both directions. A
// table of texts goes through ParseTime, where an empty optional means the text is refused.
// ReadTime is then asked whether a refused text was too large or no time at all, and what
// FormatTime prints is fed back into ParseTime. One second is 16000 bytes throughout, two for each
// of 8000 samples.
struct TimeCase {
    const char* text;
    std::optional<uint32_t> bytes;
};

// Colons weigh by sixty: 1:02:03.5 is 3723.5 s, and 3723.5 × 16000 gives 59576000.
const TimeCase kTimes[] = {
    {"0", 0u},
    {"1", 16000u},
    {"12.5", 200000u},
    {"85", 1360000u},
    {"0.000125", 2u},           // one sample
    {"0.0000625", 2u},          // half a sample rounds up
    {"0.00006249", 0u},         // just under half a sample rounds down
    {"3.0061875", 48100u},      // 24049.5 samples round up to 24050
    {"0.1", 1600u},             // not exact in binary, exact here
    {"1.000000000001", 16000u}, // twelve decimals
    {".5", 8000u},
    {"1:30", 1440000u},
    {"1:02:03.5", 59576000u},
    {"0:00.25", 4000u},
    {"268435", 4294960000u}, // the last whole second that fits 32 bits
    {"", std::nullopt},
    {"-1", std::nullopt},
    {"+1", std::nullopt},
    {"1.", std::nullopt},
    {".", std::nullopt},
    {"1.5.2", std::nullopt},
    {"abc", std::nullopt},
    {"1e3", std::nullopt},
    {"1:60", std::nullopt},
    {"1:2:3:4", std::nullopt},
    {"1:", std::nullopt},
    {"12 ", std::nullopt},
    {"1.0000000000001", std::nullopt}, // thirteen decimals
    {"268436", std::nullopt},          // beyond 32 bits of bytes
    {"99999999999", std::nullopt},
};

TEST(ParseTime, BecomesTwiceTheRoundedSampleCount)
{
    for (const TimeCase& c : kTimes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseTime(c.text), c.bytes);
    }
}

TEST(ReadTime, TellsATimeTooLargeFromNoTime)
{
    // 268435.456 s is 2147483648 samples, so 4294967296 bytes, the first offset that 32 bits
    // cannot hold.
    for (const char* text : {"268436", "268435.456", "99999999999", "1000001", "75:00:00", "1234567890123.5"}) {
        const TimeReading reading = ReadTime(text);
        EXPECT_FALSE(reading.bytes) << text;
        EXPECT_TRUE(reading.tooLarge) << text;
    }
    for (const char* text : {"", "abc", "1:60", "-5", "1:2:3:4", "12x"}) {
        const TimeReading reading = ReadTime(text);
        EXPECT_FALSE(reading.bytes) << text;
        EXPECT_FALSE(reading.tooLarge) << text;
    }
    // The longest time that fits: 2147483647 samples, 4294967294 bytes, the last even 32-bit
    // value.
    EXPECT_EQ(ReadTime("268435.455875").bytes, LongestTimeBytes);
    EXPECT_FALSE(ReadTime("268435.455875").tooLarge);
}

TEST(ParseTime, EveryResultIsAnEvenByteOffset)
{
    // These times fall between samples: 0.00019 s is 1.52 samples, rounded to 2, hence 4 bytes.
    // Doubling after the rounding keeps the offset even.
    for (const char* text : {"0.0001", "0.00019", "7.77777", "1:23.456789", "0.999999"}) {
        const auto bytes = ParseTime(text);
        ASSERT_TRUE(bytes) << text;
        EXPECT_EQ(*bytes % 2, 0u) << text;
    }
}

TEST(FormatTime, ShowsSecondsWithTheDecimalsNeeded)
{
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 s"},      {1360000, "85 s"},    {48096, "3.006 s"},    {2, "0.000125 s"},
        {8000, "0.5 s"}, {19200000, "1200 s"}, {16002, "1.000125 s"}, {320720, "20.045 s"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FormatTime(bytes), text) << bytes;
}

TEST(FormatTime, ReadsBackAsTheSameOffset)
{
    // Only even offsets can come back the same. A sample lasts 0.000125 s, so six decimals state
    // each one exactly.
    for (uint32_t bytes : {0u, 2u, 14u, 15998u, 16000u, 123456u, 1359998u, 19200000u}) {
        std::string text = FormatTime(bytes);
        // ParseTime takes no unit, so the two characters have to go first.
        text.resize(text.size() - 2); // " s"
        EXPECT_EQ(ParseTime(text), bytes) << text;
    }
}

} // namespace
