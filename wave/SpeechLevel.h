#pragma once

// The level of speech over a signal that arrives in pieces: the sample peak,
// the long-term power and the active speech level of ITU-T P.56 method B
// with its activity factor, together with the first and last active sample
// and the quietest half second. Memory stays the same whatever the length.
//
// Levels are in dB against full scale, 32768: 0 dBov is the power of a
// square wave between the two extremes, so a sine whose peaks touch full
// scale is at −3.01 dBov, and a peak of full scale is 0 dBFS.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace sonaris {

struct SpeechLevel {
    uint32_t rate = 0;
    uint64_t samples = 0;
    // The largest magnitude of a sample (32768 for −32768).
    int32_t peak = 0;
    // None for digital silence.
    std::optional<double> peakDbfs;
    // The mean power of the whole signal; none for digital silence.
    std::optional<double> longTermDbov;
    // The active speech level and the share of the signal that is active
    // (0 … 1); none where nothing rises above the lowest threshold.
    std::optional<double> activeDbov;
    std::optional<double> activity;
    // The first active sample and the samples after the last one: the
    // silence before and after the speech, at the threshold the active level
    // was found from (rounded down to the lower of its two thresholds, so
    // that a soft edge counts as speech).
    std::optional<uint64_t> leadSamples;
    std::optional<uint64_t> tailSamples;
    // The power of the quietest half second (windows a tenth of a second
    // apart); none for a signal shorter than half a second, or when that
    // half second is digital silence.
    std::optional<double> noiseFloorDbfs;

    double Seconds(uint64_t count) const { return rate == 0 ? 0.0 : static_cast<double>(count) / rate; }
};

// The meter of P.56 method B: the magnitude is smoothed twice by a first
// order filter with a time constant of 0.03 s; a sample is active at a
// threshold when that envelope reaches it, or when it came within 0.2 s
// after one that did (the hangover). The thresholds are powers of two from
// one step of the 16-bit scale to full scale. For each, the power of the
// active samples gives a level; the active speech level is where that level
// stands 15.9 dB above its threshold, interpolated between the two
// thresholds around the crossing. As in the Recommendation, the level of a
// threshold is the power of the whole signal over its active samples: what
// the pauses hold is taken to be negligible.
class SpeechLevelMeter {
public:
    static constexpr double EnvelopeSeconds = 0.03;
    static constexpr double HangoverSeconds = 0.2;
    static constexpr double MarginDb = 15.9;
    static constexpr int Thresholds = 16;
    // The envelope is carried from one block of this many samples to the
    // next (blocks counted from the first sample, whatever the pieces).
    static constexpr size_t Block = 16;

    explicit SpeechLevelMeter(uint32_t rate);

    void Add(const int16_t* samples, size_t count);
    SpeechLevel Result() const;

    // Each of `blocks` whole blocks' share of the two envelopes at its end,
    // into sums[2b] and sums[2b+1]: by the plain loop, or by the vector loop
    // where this processor has one, with the very same bits.
    void BlockSums(const int16_t* samples, size_t blocks, bool plain, double* sums) const;

private:
    // What one threshold has counted: its active samples, hangover
    // included, up to the end of its last run of samples at or above it
    // (counted when the run ends), its first such sample, and where its last
    // run began and ended.
    struct Threshold {
        uint64_t active = 0;
        bool seen = false;
        uint64_t first = 0;
        uint64_t runStart = 0;
        uint64_t last = 0;
    };

    // The runs of every threshold, and how many thresholds the envelope
    // stands at or above.
    struct Runs {
        std::array<Threshold, Thresholds> thresholds{};
        int reached = 0;

        // The envelope has moved to `now` thresholds at sample `at`: runs
        // begin or end.
        void Reach(int now, uint64_t at, uint64_t hangover);
    };

    // The envelope over `count` samples from sample `at`, sample by sample
    // from the state (e1, e2), which it leaves after the last one.
    void Follow(const int16_t* samples, size_t count, uint64_t at, double& e1, double& e2, Runs& runs) const;
    void AddEnvelope(const int16_t* samples, size_t count);
    // The envelope over `blocks` whole blocks from sample `envelopeAt_`.
    void AddBlocks(const int16_t* samples, size_t blocks);
    // The bounds the envelope must stay within for a block to leave the
    // thresholds it reaches as they are.
    void SetBand();
    // The sample peak, the power and the noise floor's windows.
    void AddPower(const int16_t* samples, size_t count);

    uint32_t rate_;
    double decay_;
    double gain_;
    uint64_t hangover_;
    // The AVX2 loops, where the sample kernels use theirs: the same bits.
    bool vector_ = false;
    // The filter over one block: each sample's share of the two envelopes
    // at its end (in the order of the samples), the share of the state
    // before it, and what bounds the envelope inside it.
    std::array<double, Block> weight1_{};
    std::array<double, Block> weight2_{};
    double decayBlock_;
    double crossBlock_;
    double crossOne_;
    double crossStep_;
    double rise_;
    // False where the envelope moves too fast for the bounds of a block.
    bool bounded_;
    // The band, [2^(reached-1), 2^reached), and the same band narrowed by
    // the bounds' margin.
    double bandFloor_ = 0.0;
    double bandCeiling_ = 1.0;
    double bandLow_ = -1.0;
    double bandHigh_ = 1.0;
    double envelope1_ = 0.0;
    double envelope2_ = 0.0;
    // The samples the envelope has taken, and those of the block not yet
    // whole.
    uint64_t envelopeAt_ = 0;
    std::array<int16_t, Block> pending_{};
    size_t pendingCount_ = 0;
    Runs runs_;
    uint64_t count_ = 0;
    // Sums of squares of 16-bit samples fit 64 bits for 2^33 samples.
    uint64_t power_ = 0;
    int32_t peak_ = 0;
    // The noise floor's windows: five sums of a tenth of a second each.
    uint64_t tenthSamples_;
    uint64_t inTenth_ = 0;
    uint64_t tenthPower_ = 0;
    std::array<uint64_t, 5> tenths_{};
    uint64_t tenthsDone_ = 0;
    std::optional<uint64_t> quietest_;
};

} // namespace sonaris
