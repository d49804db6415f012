// Sections and delay, checked against the prepared recordings as the
// wizard's sliders and delay field limit them, but exact to the sample; the
// refusals as the converter words them.

#include "EnglishWording.h"

#include "workflow/SelectionRules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::convert;
using ::testing::HasSubstr;

namespace {

// At 8 kHz this makes two bytes a sample, so the 2 added or taken away in the cases below is one
// sample, or 0.000125 s.
constexpr uint32_t S = 16000; // bytes per second

// Gives an empty string when nothing was refused, so it can be used in failure messages without a
// check.
std::string Text(const std::optional<Refusal>& refusal) { return refusal ? RefusalText(*refusal) : std::string(); }

struct SectionCase {
    const char* name;
    TargetType target;
    Selection selection;
    uint32_t total;
    // The range expected back, in bytes from the start of the prepared recording.
    uint32_t begin;
    uint32_t end;
};

TEST(ChannelOneSection, StartsAsTheSlidersDoAndTakesExactEnds)
{
    // Without an end the section runs to the target's limit or to the end of the recording,
    // whichever comes first: from 20 s MOH gives 20 + 85 = 105 s, from 150 s it stops at 200 s. An
    // end past the recording is cut back, not refused: 90 s becomes 10 s and one sample.
    const SectionCase cases[] = {
        {"whole short recording", TargetType::Moh, {}, 30 * S + 96, 0, 30 * S + 96},
        {"MOH limit", TargetType::Moh, {}, 200 * S, 0, 85 * S},
        {"KOR limit", TargetType::Kor, {}, 200 * S, 0, 180 * S},
        {"KOR_HQ limit", TargetType::KorHq, {}, 200 * S, 0, 180 * S},
        {"LUN takes it all", TargetType::Lun, {}, 200 * S, 0, 200 * S},
        {"LUN limit", TargetType::Lun, {}, 1300 * S, 0, 1200 * S},
        {"begin only: limit after it", TargetType::Moh, {20 * S, std::nullopt}, 200 * S, 20 * S, 105 * S},
        {"begin only: to the end", TargetType::Moh, {150 * S, std::nullopt}, 200 * S, 150 * S, 200 * S},
        {"exact to the sample", TargetType::Kor, {2, 48098}, 60 * S, 2, 48098},
        {"end past the recording", TargetType::Kor, {S, 90 * S}, 10 * S + 2, S, 10 * S + 2},
        {"exactly the longest", TargetType::Moh, {S, 86 * S}, 100 * S, S, 86 * S},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Refusal> error;
        const auto range = ChannelOneSection(c.selection, c.total, c.target, error);
        ASSERT_TRUE(range) << Text(error);
        EXPECT_EQ(range->begin, c.begin);
        EXPECT_EQ(range->end, c.end);
        EXPECT_FALSE(error);
    }
}

TEST(ChannelOneSection, RefusesASectionOutsideTheRecordingOrTooLong)
{
    std::optional<Refusal> error;
    EXPECT_FALSE(ChannelOneSection({12 * S, std::nullopt}, 10 * S, TargetType::Moh, error));
    EXPECT_EQ(Text(error), "the section begins at 12 s, but the prepared recording is only 10 s long");
    // A begin equal to the length is refused as well, since no sample is left after it.
    EXPECT_FALSE(ChannelOneSection({10 * S, 11 * S}, 10 * S, TargetType::Moh, error));
    EXPECT_THAT(Text(error), HasSubstr("begins at 10 s"));
    // One sample over the limit is refused because the end was given; with no end the section
    // would have been shortened to 85 s.
    EXPECT_FALSE(ChannelOneSection({0, 85 * S + 2}, 100 * S, TargetType::Moh, error));
    EXPECT_EQ(Text(error),
              "the section from 0 s to 85.000125 s is 85.000125 s long, but a MOH file holds at most 85 s");
    EXPECT_FALSE(ChannelOneSection({0, 181 * S}, 200 * S, TargetType::KorHq, error));
    EXPECT_THAT(Text(error), HasSubstr("a KOR_HQ file holds at most 180 s"));
}

TEST(ChannelTwoSection, IsNoLongerThanChannelOneAndFitsAfterTheDelayByDefault)
{
    std::optional<Refusal> error;
    // Default end: what fits into 20 s after a delay of 5 s.
    auto range = ChannelTwoSection({}, 60 * S, 20 * S, 5 * S, error);
    ASSERT_TRUE(range) << Text(error);
    EXPECT_EQ(range->begin, 0u);
    EXPECT_EQ(range->end, 15 * S);
    range = ChannelTwoSection({3 * S, std::nullopt}, 60 * S, 20 * S, 0, error);
    ASSERT_TRUE(range) << Text(error);
    // The 20 s are counted from the begin, so the section ends at 3 + 20 s.
    EXPECT_EQ(range->end, 23 * S);
    // A short recording ends where it ends.
    range = ChannelTwoSection({}, 4 * S, 20 * S, 5 * S, error);
    ASSERT_TRUE(range) << Text(error);
    EXPECT_EQ(range->end, 4 * S);
    // An explicit section as long as channel 1's is taken; longer is not.
    range = ChannelTwoSection({S, 21 * S}, 60 * S, 20 * S, 0, error);
    ASSERT_TRUE(range) << Text(error);
    // From 1 s to one sample past 21 s is 20 s and one sample, too long by that sample.
    EXPECT_FALSE(ChannelTwoSection({S, 21 * S + 2}, 60 * S, 20 * S, 0, error));
    EXPECT_EQ(Text(error),
              "the section of the second recording is 20.000125 s long, longer than channel 1's section of 20 s");
    EXPECT_FALSE(ChannelTwoSection({70 * S, std::nullopt}, 60 * S, 20 * S, 0, error));
    EXPECT_THAT(Text(error), HasSubstr("the section of the second recording begins at 70 s"));
    // With no end given, a delay as long as channel 1's section leaves no room for a default one.
    EXPECT_FALSE(ChannelTwoSection({}, 60 * S, 20 * S, 20 * S, error));
    EXPECT_EQ(Text(error), "a delay of 20 s starts the second recording after channel 1's section of 20 s has ended");
}

TEST(ChannelTwoSection, AnEndGivenLeavesTheDelayToItsOwnRules)
{
    // Whether such a delay is taken is for the levels page (whole seconds)
    // or the exact fit to say.
    std::optional<Refusal> error;
    // The delay of 20 s that was refused above passes here, because the end is given and need not
    // be worked out from it.
    const auto range = ChannelTwoSection({0, S / 2}, 60 * S, 20 * S, 20 * S, error);
    ASSERT_TRUE(range) << Text(error);
    EXPECT_EQ(range->end, S / 2);
}

TEST(InWholeSeconds, AsTheDelayFieldHoldsThem)
{
    for (uint32_t delay : {0u, S, 20 * S, 1200 * S})
        EXPECT_TRUE(InWholeSeconds(delay)) << delay;
    for (uint32_t delay : {2u, S / 2, S + 2, 20 * S - 2})
        EXPECT_FALSE(InWholeSeconds(delay)) << delay;
}

TEST(DelayFits, ChannelTwoMustEndWithinChannelOne)
{
    std::optional<Refusal> error;
    EXPECT_TRUE(DelayFits(0, 10 * S, 10 * S, error));
    // Both sections end together: 4 s and one sample of delay plus 6 s less one sample make
    // exactly 10 s. One sample more, as in the next case, is refused.
    EXPECT_TRUE(DelayFits(4 * S + 2, 10 * S, 6 * S - 2, error));
    EXPECT_FALSE(DelayFits(4 * S + 2, 10 * S, 6 * S, error));
    EXPECT_EQ(Text(error), "a delay of 4.000125 s does not fit: the second recording's section of 6 s must end within "
                           "channel 1's section of 10 s, so the delay can be at most 4 s");
    // In 32 bits this delay plus 6 s would wrap round to 95998 bytes, less than channel 1's
    // 160000, so the check must not rest on a plain 32-bit sum.
    EXPECT_FALSE(DelayFits(UINT32_MAX - 1, 10 * S, 6 * S, error));
}

TEST(SliderSteps, FromDecibelsAndPercent)
{
    // A level step is 2 dB and keeps its sign; a reduction entry is 10 percent, so 70 gives 7.
    EXPECT_EQ(LevelStep(-14), -7);
    EXPECT_EQ(LevelStep(-8), -4);
    EXPECT_EQ(LevelStep(-28), -14);
    EXPECT_EQ(ReductionEntry(0), 0);
    EXPECT_EQ(ReductionEntry(70), 7);
    EXPECT_EQ(ReductionEntry(100), 10);
}

} // namespace
