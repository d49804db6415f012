// The vector kernels against the plain ones: random blocks of every length
// around the vector widths, at every alignment, with the extremes of the
// 16-bit range and the neighbours the rules single out (R = L + 1, sums just
// off a multiple of the divisor), the same samples out.

#include "wave/Kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace sonaris;

namespace {

// Samples that favour the edges: full scale both ways, 0 and ±1, and runs
// where neighbours differ by one, among plain random values.
std::vector<int16_t> EdgyNoise(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(INT16_MIN, INT16_MAX);
    std::uniform_int_distribution<int> kind(0, 9);
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        switch (kind(random)) {
        case 0: samples[i] = INT16_MIN; break;
        case 1: samples[i] = INT16_MAX; break;
        case 2: samples[i] = static_cast<int16_t>(kind(random) % 3 - 1); break;
        case 3:
            // One more than the sample before it (R = L + 1 for a frame).
            samples[i] = i > 0 && samples[i - 1] < INT16_MAX ? static_cast<int16_t>(samples[i - 1] + 1) : 0;
            break;
        case 4: samples[i] = i > 0 ? static_cast<int16_t>(-samples[i - 1] / 2) : 1; break;
        default: samples[i] = static_cast<int16_t>(value(random)); break;
        }
    }
    return samples;
}

// The lengths tried: every one up to a few vectors, then some beyond.
std::vector<size_t> Lengths()
{
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 100; ++n)
        lengths.push_back(n);
    for (const size_t n : {127u, 128u, 129u, 255u, 1000u, 7679u, 7680u, 7681u})
        lengths.push_back(n);
    return lengths;
}

class KernelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vector_ = VectorKernels();
        if (!vector_)
            GTEST_SKIP() << "this processor or build has no vector kernels";
    }
    const SampleKernels& plain_ = PlainKernels();
    const SampleKernels* vector_ = nullptr;
};

TEST_F(KernelsTest, MonoConversion)
{
    uint32_t seed = 1;
    for (const size_t frames : Lengths()) {
        for (size_t shift = 0; shift < 3; ++shift) {
            SCOPED_TRACE(std::to_string(frames) + " frames from sample " + std::to_string(shift));
            const std::vector<int16_t> in = EdgyNoise(2 * frames + shift, seed++);
            std::vector<int16_t> expected(frames + 1, 0x55);
            std::vector<int16_t> got(frames + 1, 0x55);
            plain_.stereoToMono(in.data() + shift, frames, expected.data());
            vector_->stereoToMono(in.data() + shift, frames, got.data());
            ASSERT_EQ(got, expected);
        }
    }
}

TEST_F(KernelsTest, BlockMeasure)
{
    uint32_t seed = 100;
    for (const size_t count : Lengths()) {
        for (size_t shift = 0; shift < 2; ++shift) {
            SCOPED_TRACE(std::to_string(count) + " samples from sample " + std::to_string(shift));
            std::vector<int16_t> in = EdgyNoise(count + shift, seed++);
            // All positive or all negative too: one extreme stays 0.
            if (seed % 3 == 0)
                for (int16_t& s : in)
                    s = static_cast<int16_t>(s == INT16_MIN ? INT16_MAX : std::abs(s));
            const BlockExtremes expected = plain_.measureBlock(in.data() + shift, count);
            const BlockExtremes got = vector_->measureBlock(in.data() + shift, count);
            ASSERT_EQ(got.max, expected.max);
            ASSERT_EQ(got.min, expected.min);
            ASSERT_EQ(got.sum, expected.sum);
        }
    }
}

TEST_F(KernelsTest, LevelAdjustment)
{
    // Offsets and gains at the ends of what the level adjustment may set,
    // saturating both ways, and ordinary ones.
    const struct {
        int32_t dc;
        uint32_t gain;
    } settings[] = {{0, 256},      {0, 0},      {0, 32767}, {-32768, 32767}, {32767, 32767},
                    {-700, 10922}, {1234, 300}, {-1, 257},  {32767, 1},      {-32768, 255}};
    uint32_t seed = 200;
    for (const auto& setting : settings) {
        for (const size_t count : Lengths()) {
            SCOPED_TRACE("dc " + std::to_string(setting.dc) + ", gain " + std::to_string(setting.gain) + ", " +
                         std::to_string(count) + " samples");
            const std::vector<int16_t> in = EdgyNoise(count + 1, seed++);
            std::vector<int16_t> expected(count + 1, 0x55);
            std::vector<int16_t> got(count + 1, 0x55);
            plain_.applyLevel(in.data() + 1, count, setting.dc, setting.gain, expected.data());
            vector_->applyLevel(in.data() + 1, count, setting.dc, setting.gain, got.data());
            ASSERT_EQ(got, expected);
        }
    }
}

TEST_F(KernelsTest, InterpolationCarriesTheLastSampleBetweenCalls)
{
    uint32_t seed = 300;
    for (size_t groups = 0; groups <= 40; ++groups) {
        for (const int16_t start : {int16_t{0}, int16_t{INT16_MIN}, int16_t{INT16_MAX}}) {
            SCOPED_TRACE(std::to_string(groups) + " groups after " + std::to_string(start));
            const std::vector<int16_t> in = EdgyNoise(groups * 11 + 1, seed++);
            std::vector<int16_t> expected(groups * 12 + 1, 0x55);
            std::vector<int16_t> got(groups * 12 + 1, 0x55);
            int16_t plainCarry = start;
            int16_t vectorCarry = start;
            plain_.interpolateToEven(plainCarry, in.data() + 1, groups, expected.data());
            vector_->interpolateToEven(vectorCarry, in.data() + 1, groups, got.data());
            ASSERT_EQ(got, expected);
            ASSERT_EQ(vectorCarry, plainCarry);
        }
    }
    // Whole pieces in a row, as the conversion passes them.
    const std::vector<int16_t> in = EdgyNoise(600 * 11 * 3, seed);
    std::vector<int16_t> expected(600 * 12 * 3);
    std::vector<int16_t> got(600 * 12 * 3);
    int16_t plainCarry = 17;
    int16_t vectorCarry = 17;
    for (size_t piece = 0; piece < 3; ++piece) {
        plain_.interpolateToEven(plainCarry, in.data() + piece * 6600, 600, expected.data() + piece * 7200);
        vector_->interpolateToEven(vectorCarry, in.data() + piece * 6600, 600, got.data() + piece * 7200);
    }
    EXPECT_EQ(got, expected);
}

TEST_F(KernelsTest, AveragingInPlaceForEveryGroupSize)
{
    uint32_t seed = 400;
    for (unsigned size = 1; size <= 7; ++size) {
        for (size_t groups = 0; groups <= 70; ++groups) {
            SCOPED_TRACE(std::to_string(groups) + " groups of " + std::to_string(size));
            std::vector<int16_t> expected = EdgyNoise(groups * size + 5, seed++);
            // Groups summing just off a multiple of the size, both signs.
            if (groups > 1) {
                for (unsigned k = 0; k < size; ++k) {
                    expected[k] = static_cast<int16_t>(k == 0 ? -size - 1 : -1);
                    expected[size + k] = static_cast<int16_t>(k == 0 ? 2 * size - 1 : 0);
                }
            }
            std::vector<int16_t> got = expected;
            plain_.averageGroups(expected.data(), groups, size);
            vector_->averageGroups(got.data(), groups, size);
            // The means, and whatever stayed behind them in the array.
            ASSERT_EQ(got, expected);
        }
    }
}

} // namespace
