// A recording prepared in pieces side by side against the same recording
// prepared in one go: for every accepted rate, one and two channels, lengths
// at and around the pieces' edges and the level blocks' edges, the KOR extra
// filter, whole and part sections, the same samples, the same refusal of a
// silent recording and the same phases run.

#include "WorkflowFixture.h"

#include "workflow/SignalPreparation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// Mono samples in one block of the level measurement.
constexpr uint32_t kBlock = 7680;
// The small pieces the tests cut the recordings into.
constexpr size_t kPiece = 5000;

struct Prepared {
    bool ok = false;
    std::string error;
    std::vector<int16_t> section;
    std::string phases;
};

Prepared Prepare(const std::string& path, TargetType target, unsigned threads, size_t piece, bool part)
{
    Prepared result;
    WaveFile wave;
    int formatRead = 0;
    EXPECT_TRUE(wave.Open(path) && wave.Analyse(formatRead)) << wave.lastError;
    SignalPreparation preparation(wave, target);
    preparation.SplitInto(threads, piece);
    const uint32_t bytes = preparation.PreparedBytes();
    const uint32_t begin = part ? bytes / 3 / 2 * 2 : 0;
    const uint32_t end = part ? bytes * 2 / 3 / 2 * 2 : bytes;
    result.ok = preparation.Run(begin, end, result.section, result.error);
    for (const bool ran : preparation.phasesRun().runs)
        result.phases += ran ? '1' : '0';
    return result;
}

void ExpectSame(const std::string& path, TargetType target, bool part = false)
{
    const Prepared whole = Prepare(path, target, 1, 0, part);
    for (const auto& [threads, piece] : {std::pair<unsigned, size_t>{3, kPiece}, {4, 0}, {2, 700}}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, pieces of " + std::to_string(piece));
        const Prepared split = Prepare(path, target, threads, piece, part);
        EXPECT_EQ(split.ok, whole.ok);
        EXPECT_EQ(split.error, whole.error);
        EXPECT_EQ(split.phases, whole.phases);
        ASSERT_EQ(split.section.size(), whole.section.size());
        EXPECT_TRUE(split.section == whole.section) << "the samples differ";
    }
}

TEST(SplitPreparation, EveryRateChannelCountAndEdgeGivesTheSameSamples)
{
    TempDir dir;
    for (const uint32_t rate : {8000u, 16000u, 22050u, 24000u, 32000u, 40000u, 44100u, 48000u}) {
        for (const uint16_t channels : {uint16_t{1}, uint16_t{2}}) {
            // Around a piece's edge (a multiple of 11 × the group size near
            // kPiece), around two level blocks, and a few seconds.
            const uint32_t group = rate % 11025 == 0 ? (rate == 44100 ? 6 : 3) : std::max(1u, rate / 8000);
            const uint32_t pieceEdge = static_cast<uint32_t>(kPiece / (11 * group) * 11 * group);
            for (const uint32_t frames : {pieceEdge - 1, pieceEdge, pieceEdge + 1, 3 * pieceEdge + 12, 2 * kBlock,
                                          2 * kBlock + 1, rate * 3 + 7}) {
                SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channel(s), " +
                             std::to_string(frames) + " frames");
                std::vector<int16_t> samples = Noise(size_t{frames} * channels, rate + frames, 12000);
                for (size_t i = 0; i < samples.size(); i += channels)
                    samples[i] = static_cast<int16_t>(samples[i] + 700);
                const std::string path = (dir / "in.wav");
                WaveBuilder().Pcm(channels, rate).Data(samples).WriteTo(path);
                ExpectSame(path, TargetType::Moh);
                ExpectSame(path, TargetType::Kor, true);
            }
        }
    }
}

TEST(SplitPreparation, ASilentRecordingIsRefusedTheSameWay)
{
    TempDir dir;
    const std::string path = dir / "silent.wav";
    WaveBuilder().Pcm(2, 44100).Data(std::vector<int16_t>(2 * 44100, 3)).WriteTo(path);
    const Prepared split = Prepare(path, TargetType::Moh, 4, kPiece, false);
    EXPECT_FALSE(split.ok);
    EXPECT_EQ(split.error, "AdjustLevel: Level too low (5)");
    ExpectSame(path, TargetType::Moh);
}

} // namespace

namespace {

// A body of any length that holds nothing but silence, read from nowhere.
class SilentBody final : public PcmBody {
public:
    SilentBody(uint16_t channels, uint32_t rate, uint32_t bytes, uint32_t formatChunkBytes)
        : format_(WaveFormat::Pcm16(channels, rate)), bytes_(bytes), formatChunkBytes_(formatChunkBytes)
    {
    }
    const WaveFormat& BodyFormat() const override { return format_; }
    uint32_t BodyBytes() const override { return bytes_; }
    uint32_t FormatChunkBytes() const override { return formatChunkBytes_; }
    bool RewindBody() override { return true; }
    size_t ReadBody(uint8_t* bytes, size_t size) override
    {
        std::fill_n(bytes, size, 0);
        return size;
    }

private:
    WaveFormat format_;
    uint32_t bytes_;
    uint32_t formatChunkBytes_;
};

} // namespace

// Near 4 GiB every file of the chain still holds the whole signal but the
// 12/11 interpolation's, which stops at the last group whose file still
// states its sizes in 32 bits: (2^32 − 1 − 36) / 24 groups of 12 samples
// after a format chunk of 16 bytes, a group fewer after one of 40. The
// engine prepares such a recording with the cut where the chain makes it;
// one whose body leaves no room for the chain's headers takes the file chain.
TEST(NearFourGigabytes, ThePreparationEndsWhereTheInterpolationIsCutOff)
{
    constexpr uint32_t kBody = 0xFFFFFFFF - 36 - 64;
    struct NearCase {
        uint16_t channels;
        uint32_t rate;
        uint32_t formatChunkBytes;
        uint64_t preparedSamples;
    };
    // Without the cut: the mono samples' whole groups, at 8 kHz.
    const uint64_t monoGroups = (uint64_t{kBody} / 2 - 1) / 11;
    for (const NearCase& c : {NearCase{1, 44100, 16, (0xFFFFFFFFull - 36) / 24 * 12 / 6},
                              NearCase{1, 44100, 40, (0xFFFFFFFFull - 60) / 24 * 12 / 6},
                              NearCase{1, 22050, 16, (0xFFFFFFFFull - 36) / 24 * 12 / 3},
                              NearCase{2, 44100, 16, (uint64_t{kBody} / 4 - 1) / 11 * 12 / 6},
                              NearCase{1, 48000, 16, uint64_t{kBody} / 2 / 6}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate) + " Hz, format chunk of " +
                     std::to_string(c.formatChunkBytes));
        SilentBody body(c.channels, c.rate, kBody, c.formatChunkBytes);
        const SignalPreparation preparation(body, TargetType::Lun);
        EXPECT_TRUE(preparation.Supported());
        EXPECT_EQ(preparation.PreparedBytes(), 2 * c.preparedSamples);
        if (c.channels == 1 && c.rate == 44100) {
            EXPECT_LT(c.preparedSamples, monoGroups * 12 / 6);
        }
    }
    EXPECT_TRUE(SignalPreparation::TakesBody(0xFFFFFFFF - 36, 16));
    EXPECT_FALSE(SignalPreparation::TakesBody(0xFFFFFFFF - 35, 16));
    EXPECT_FALSE(SignalPreparation::TakesBody(0xFFFFFFFF - 36, 18));
}
