// The conversion in memory against the wizard's chain of files: for every
// accepted rate and channel count, lengths that end at and inside the blocks
// of both level measurements, every target, one and two recordings, the same
// bytes, length and notices.

#include "ConvertFixture.h"

#include "Targets.h"

#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::convert;
using namespace sonaris::test;

namespace {

// Samples in one block of the level measurement.
constexpr uint32_t kBlock = 7680;

struct Recording {
    uint32_t rate;
    uint16_t channels;
    // Frames of the recording.
    uint32_t frames;
    // A byte after the last frame, of an incomplete one.
    bool oddByte = false;
    // An extra chunk before the data.
    bool listChunk = false;
};

// Frames whose prepared 8 kHz signal is exactly `blocks` blocks long.
uint32_t FramesForPreparedBlocks(uint32_t rate, uint32_t blocks)
{
    const uint32_t prepared = blocks * kBlock;
    if (rate == 44100)
        return prepared / 2 * 11 + 1; // 12/11 to 48000, then groups of 6
    if (rate == 22050)
        return prepared / 4 * 11 + 1; // 12/11 to 24000, then groups of 3
    return prepared * (rate / 8000);
}

// Noise with a DC offset, each channel its own.
std::string Write(const TempDir& dir, const Recording& r, uint32_t seed)
{
    std::vector<int16_t> samples = Noise(size_t{r.frames} * r.channels, seed, 12000);
    for (size_t i = 0; i < samples.size(); i += r.channels)
        samples[i] = static_cast<int16_t>(samples[i] + 700);
    Bytes body = SampleBytes(samples);
    if (r.oddByte)
        body.push_back(0x5A);
    WaveBuilder builder;
    builder.Pcm(r.channels, r.rate);
    if (r.listChunk)
        builder.Chunk("LIST", Bytes{'I', 'N', 'F', 'O'});
    builder.DataBytes(body);
    const std::string path = dir / ("in-" + std::to_string(seed) + ".wav");
    builder.WriteTo(path);
    return path;
}

class MemoryIdentityTest : public ::testing::Test {
protected:
    // Converts `job` both ways and compares what they give.
    void ExpectSameBothWays(Job job, size_t sectionMemory = DefaultSectionMemory)
    {
        RunSettings settings = TestSettings(work.path().string());
        settings.sectionMemory = sectionMemory;
        job.output = out / "memory.out";
        const JobResult memory = RunJob(job, settings);
        KeepWork(settings, true);
        job.output = out / "chain.out";
        const JobResult chain = RunJob(job, settings);
        ASSERT_TRUE(chain.ok) << chain.error;
        ASSERT_TRUE(memory.ok) << memory.error;
        EXPECT_EQ(memory.lengthBytes, chain.lengthBytes);
        EXPECT_EQ(memory.notices, chain.notices);
        const Bytes expected = ReadFile(out / "chain.out");
        ASSERT_GT(expected.size(), 100u);
        EXPECT_TRUE(ReadFile(out / "memory.out") == expected) << "the outputs differ";
        // The chain's working folder was kept; the memory one left nothing.
        EXPECT_TRUE(memory.workFolder.empty());
        std::filesystem::remove_all(chain.workFolder);
    }

    TempDir in;
    TempDir work;
    TempDir out;
};

TEST_F(MemoryIdentityTest, EveryRateChannelCountAndBlockEdge)
{
    for (const uint32_t rate : {8000u, 16000u, 22050u, 24000u, 32000u, 40000u, 44100u, 48000u}) {
        for (const uint16_t channels : {uint16_t{1}, uint16_t{2}}) {
            const uint32_t sourceEdge = 2 * kBlock * (channels == 2 ? 1 : 2) * std::max(1u, rate / 16000);
            const Recording recordings[] = {
                {rate, channels, sourceEdge},
                {rate, channels, sourceEdge + 3001, true},
                {rate, channels, FramesForPreparedBlocks(rate, 2), false, true},
                {rate, channels, FramesForPreparedBlocks(rate, 2) + 5},
            };
            for (const Recording& r : recordings) {
                SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channel(s), " +
                             std::to_string(r.frames) + " frames" + (r.oddByte ? " and a byte" : ""));
                Job job;
                job.channel1.source = Write(in, r, rate + channels);
                job.channel1.levelDb = -12;
                ExpectSameBothWays(job);
            }
        }
    }
}

TEST_F(MemoryIdentityTest, EveryTargetWithSections)
{
    const std::string stereo = Write(in, {44100, 2, 44100 * 3 + 17}, 1);
    const std::string mono = Write(in, {22050, 1, 22050 * 2 + 4}, 2);
    for (const TargetType target : {TargetType::Moh, TargetType::Kor, TargetType::KorHq, TargetType::Lun}) {
        for (const std::string& source : {stereo, mono}) {
            SCOPED_TRACE(std::string(TargetByType(target).name) + " from " + source);
            Job job;
            job.target = target;
            job.channel1 = {source, {5002, 25002}, -20};
            ExpectSameBothWays(job);
            job.channel1 = {source, {16000, std::nullopt}, -8};
            ExpectSameBothWays(job);
        }
    }
}

TEST_F(MemoryIdentityTest, TwoRecordingsMixed)
{
    const std::string first = Write(in, {44100, 2, 44100 * 4 + 3}, 3);
    const std::string second = Write(in, {16000, 1, 16000 * 2 + 1}, 4);
    const std::string second8k = Write(in, {8000, 2, 8000 * 2 + 77, true}, 5);
    const struct {
        const char* name;
        TargetType target;
        std::string second;
        Selection section2;
        uint32_t delay;
        int reduction;
    } cases[] = {
        {"a delay exact to the sample", TargetType::Moh, second, {2000, 20002}, 8002, 30},
        {"a delay in whole seconds, cut off", TargetType::Lun, second, {0, 24000}, 3 * 16000, 70},
        {"no delay, channel 2 to its end", TargetType::Kor, second8k, {0, std::nullopt}, 0, 0},
        {"high quality, full reduction", TargetType::KorHq, second8k, {4000, 16000}, 16000, 100},
    };
    // With both sections held, and (for the A-law targets) with channel 1
    // read again as it is written, as for sections too long to hold.
    for (const size_t sectionMemory : {DefaultSectionMemory, size_t{0}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sectionMemory == 0 ? ", channel 1 streamed" : ""));
            Job job;
            job.target = c.target;
            job.channel1 = {first, {0, std::nullopt}, -16};
            job.channel2 = ChannelSettings{c.second, c.section2, -10};
            job.delay2 = c.delay;
            job.reductionPercent = c.reduction;
            ExpectSameBothWays(job, sectionMemory);
        }
    }
}

} // namespace
