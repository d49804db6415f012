// The preparation of one recording in pieces on several threads, joined into
// exactly the samples of the preparation in one go. Every phase looks only at
// nearby samples, so a piece can be prepared on its own:
//
// - The level measurement sums over fixed blocks from the start: pieces of
//   whole blocks measure their blocks, and the measures add up.
// - The level adjustment works sample by sample.
// - The filters look back 20, 10 and 5 samples: a piece starts earlier, by a
//   stretch whose outputs are dropped, so that the histories hold the real
//   samples by the time the piece's own outputs come.
// - The 12/11 interpolation and the averaging work on groups counted from
//   the first sample: pieces start and end on a multiple of 11 × the group
//   size, so that their groups are those of the whole recording; a piece
//   whose last group takes the next piece's first sample reads it too.

#include "PreparationStreams.h"
#include "SignalPreparation.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace sonaris {

namespace {

std::atomic<unsigned> preparationThreads{1};

// Mono samples of a level-measurement piece: whole blocks.
constexpr size_t kMeasureBlocks = 128;
// Mono samples passed through the streams at a time.
constexpr size_t kStep = 4 * BlockSize;
// The usual piece of the pass after the measurement, in mono samples.
constexpr size_t kUsualPiece = size_t{1} << 20;
// Groups of the rate conversions that a piece starts before its own
// samples: enough to fill every filter's history with real samples.
constexpr size_t kLeadGroups = 8;

// Runs `work(index)` for every index below `count` on up to `threads`
// threads, the caller's among them.
template <typename Work>
void SideBySide(size_t count, unsigned threads, Work&& work)
{
    std::atomic<size_t> next{0};
    auto take = [&] {
        for (size_t index = next++; index < count; index = next++)
            work(index);
    };
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < std::min<size_t>(threads, count); ++i)
        helpers.emplace_back(take);
    take();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

void SetPreparationThreads(unsigned threads) { preparationThreads = std::max(1u, threads); }

void SignalPreparation::SplitInto(unsigned threads, size_t pieceSamples)
{
    threads_ = std::max(1u, threads);
    pieceSamples_ = pieceSamples;
}

unsigned SignalPreparation::DefaultThreads() { return preparationThreads; }

const int16_t* SignalPreparation::MonoAt(const FileView& view, size_t from, size_t to, std::vector<int16_t>& mono) const
{
    const auto* body = reinterpret_cast<const int16_t*>(view.data());
    if (!stereo_)
        return body + from;
    mono.resize(to - from);
    StereoToMono(body + 2 * from, to - from, mono.data());
    return mono.data();
}

std::optional<LevelMeasure> SignalPreparation::MeasureInPieces(FileView& view, const Progress& progress)
{
    const size_t total = usedBytes_ / (stereo_ ? 4 : 2);
    const size_t blockSamples = BlockSize / 2;
    const size_t piece = kMeasureBlocks * blockSamples;
    const size_t pieces = (total + piece - 1) / piece;
    std::vector<LevelMeasure> measured(pieces);
    // In rounds of one piece per thread, each round's pages given back
    // after it.
    for (size_t from = 0; from < pieces; from += threads_) {
        SideBySide(std::min<size_t>(threads_, pieces - from), threads_, [&](size_t slot) {
            // Pieces of whole blocks: only the last one ends in a shorter block.
            const size_t index = from + slot;
            StreamLevelMeasure measure;
            std::vector<int16_t> mono;
            const size_t end = std::min(total, (index + 1) * piece);
            for (size_t at = index * piece; at < end; at += kStep) {
                const size_t to = std::min(end, at + kStep);
                measure.Add(MonoAt(view, at, to, mono), to - at);
            }
            measured[index] = measure.Finish();
        });
        view.Drop(std::min(total, (from + threads_) * piece) * (stereo_ ? 4 : 2));
    }
    if (view.Damaged())
        return std::nullopt;
    if (stereo_)
        Ran(Phase::Mono);
    LevelMeasure whole;
    for (const LevelMeasure& part : measured)
        whole.Merge(part);
    if (progress)
        progress(0.2, "measuring the level");
    return whole;
}

bool SignalPreparation::FilterInPieces(FileView& view, size_t first, size_t last, std::vector<int16_t>& section,
                                       StreamLevelMeasure& measure, const Progress& progress)
{
    const size_t total = filteredSamples_;
    const uint32_t rate = source_.BodyFormat().samplesPerSec;
    const bool even = plan_.Runs(Phase::EvenRate);
    const uint32_t preparedRate = even ? EvenRateOf(rate) : rate;
    const size_t groupSize = plan_.Runs(Phase::To8kHz) ? preparedRate / 8000 : 1;
    // Pieces start on a multiple of `unit` mono samples, where the groups of
    // both rate conversions begin.
    const size_t unit = EvenGroupIn * groupSize;
    const size_t lead = kLeadGroups * unit;
    const size_t wanted = pieceSamples_ != 0 ? pieceSamples_ : kUsualPiece;
    const size_t piece = std::max<size_t>(1, wanted / unit) * unit;
    // The prepared samples before mono sample `at`, a multiple of `unit`.
    auto preparedBefore = [&](size_t at) { return (even ? at / EvenGroupIn * EvenGroupOut : at) / groupSize; };
    const size_t pieces = (total + piece - 1) / piece;
    const size_t round = threads_;
    std::vector<std::vector<int16_t>> prepared(round);
    size_t position = 0;
    MarkFiltering();
    for (size_t from = 0; from < pieces; from += round) {
        const size_t count = std::min(round, pieces - from);
        SideBySide(count, threads_, [&](size_t slot) {
            const size_t index = from + slot;
            const size_t begin = index * piece;
            const size_t end = std::min(total, begin + piece);
            const size_t start = begin >= lead ? begin - lead : 0;
            // The interpolation's last group of a piece ends on the next
            // piece's first sample.
            const size_t stop = even && end < total ? end + 1 : end;
            PreparationStreams streams(plan_, rate, kStep);
            std::vector<int16_t> mono;
            std::vector<int16_t>& out = prepared[slot];
            out.clear();
            const size_t skip = preparedBefore(begin) - preparedBefore(start);
            const size_t keep = end < total ? preparedBefore(end) - preparedBefore(begin) : SIZE_MAX;
            size_t made = 0;
            for (size_t at = start; at < stop; at += kStep) {
                const size_t to = std::min(stop, at + kStep);
                size_t n = to - at;
                const int16_t* samples = streams.Process(MonoAt(view, at, to, mono), n, *input_);
                // Only the piece's own outputs, after the lead.
                const size_t lo = std::clamp(skip, made, made + n);
                const size_t hi = std::clamp(keep == SIZE_MAX ? SIZE_MAX : skip + keep, made, made + n);
                out.insert(out.end(), samples + (lo - made), samples + (hi - made));
                made += n;
            }
        });
        if (view.Damaged())
            return false;
        // Joined in order, as one pass would give them.
        for (size_t slot = 0; slot < count; ++slot) {
            const std::vector<int16_t>& samples = prepared[slot];
            measure.Add(samples.data(), samples.size());
            const size_t lo = std::clamp(first, position, position + samples.size());
            const size_t hi = std::clamp(last, position, position + samples.size());
            if (hi > lo)
                section.insert(section.end(), samples.begin() + static_cast<ptrdiff_t>(lo - position),
                               samples.begin() + static_cast<ptrdiff_t>(hi - position));
            position += samples.size();
        }
        // The next round reads back no further than its first piece's lead.
        const size_t next = (from + count) * piece;
        view.Drop((next >= lead ? next - lead : 0) * (stereo_ ? 4 : 2));
        if (progress)
            progress(0.2 + 0.75 * static_cast<double>(std::min(total, next)) / static_cast<double>(total),
                     "filtering and rate conversion");
    }
    return true;
}

} // namespace sonaris
