// The streams give the same samples whatever pieces the signal arrives in.

#include "wave/SampleStream.h"

#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// Piece sizes from one sample to several blocks, then the rest.
std::vector<size_t> RandomPieces(size_t total, uint32_t seed)
{
    std::mt19937 rng(seed);
    // Sizes are in samples while BlockSize is in bytes, so the upper limit is three blocks of
    // BlockSize / 2 samples.
    std::uniform_int_distribution<size_t> size(1, 3 * BlockSize / 2);
    std::vector<size_t> pieces;
    for (size_t done = 0; done < total;) {
        // About one piece in four has 1 to 13 samples, often too few to complete a group, so the
        // streams must keep a remainder between calls. No piece is empty, which guarantees that
        // the loop ends, and the minimum makes the sizes add up to exactly the total.
        const size_t piece = std::min(total - done, rng() % 4 == 0 ? size_t{rng() % 13 + 1} : size(rng));
        pieces.push_back(piece);
        done += piece;
    }
    return pieces;
}

// Runs `process(in, count, out) -> written` over `signal` in `pieces`.
template <typename Process>
std::vector<int16_t> InPieces(std::vector<int16_t> signal, const std::vector<size_t>& pieces, Process process)
{
    // The signal is a copy because the streams receive a writable pointer to it. Twice its length
    // is ample room for the output, as the largest growth is 12 samples for 11.
    std::vector<int16_t> result(signal.size() * 2 + 16);
    size_t at = 0;
    size_t written = 0;
    for (const size_t piece : pieces) {
        // Input and output advance separately: a short piece may yield nothing, and a later one
        // then delivers what was held back.
        written += process(signal.data() + at, piece, result.data() + written);
        at += piece;
    }
    result.resize(written);
    return result;
}

// The length leaves a remainder for every group size from 2 to 6, and one sample beyond the whole
// groups of 11 after the carried one.
const size_t kLength = 100003;

TEST(SampleStream, EveryStreamGivesTheSameInAnyPieces)
{
    const std::vector<int16_t> signal = Noise(kLength, 5, 20000);
    const std::vector<size_t> whole{kLength};
    for (const uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::vector<size_t> pieces = RandomPieces(kLength, seed);
        // Each call of the factory makes a new stream, so the two runs compared share no state.
        // The inner lambda is mutable because processing changes the stream it holds.
        auto even = [] {
            return [stream = EvenRateStream()](int16_t* in, size_t n, int16_t* out) mutable {
                return stream.Process(in, n, out);
            };
        };
        EXPECT_EQ(InPieces(signal, pieces, even()), InPieces(signal, whole, even()));
        for (unsigned groupSize = 1; groupSize <= 6; ++groupSize) {
            auto average = [groupSize] {
                return [stream = std::make_shared<AverageStream>(groupSize)](int16_t* in, size_t n, int16_t* out) {
                    return stream->Process(in, n, out);
                };
            };
            EXPECT_EQ(InPieces(signal, pieces, average()), InPieces(signal, whole, average())) << groupSize;
        }
        auto filter = [] {
            return [stream = std::make_shared<FilterStream>(1050, 1900, 8000, 5)](int16_t* in, size_t n, int16_t* out) {
                stream->Process(in, n, out);
                // The filter gives one sample for each it receives, so the count returned is the
                // input count.
                return n;
            };
        };
        EXPECT_EQ(InPieces(signal, pieces, filter()), InPieces(signal, whole, filter()));
    }
}

TEST(SampleStream, TheLevelIsMeasuredInTheOperationsBlocks)
{
    // A DC offset that changes from block to block: the estimate depends on
    // where the blocks begin, so other blocks would give another offset.
    std::vector<int16_t> signal = Noise(kLength, 9, 3000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = static_cast<int16_t>(signal[i] + static_cast<int>(i % 9000));
    LevelMeasure blocks;
    for (size_t at = 0; at < signal.size(); at += BlockSize / 2)
        blocks.AddBlock(signal.data() + at, 2 * std::min(BlockSize / 2, signal.size() - at));
    StreamLevelMeasure stream;
    size_t at = 0;
    for (const size_t piece : RandomPieces(kLength, 4)) {
        stream.Add(signal.data() + at, piece);
        at += piece;
    }
    // The result is read only after Finish, once all pieces are in, since the last block may still
    // be incomplete.
    const LevelMeasure& measured = stream.Finish();
    EXPECT_EQ(measured.Offset(), blocks.Offset());
    EXPECT_EQ(measured.Peak(), blocks.Peak());
}

} // namespace
