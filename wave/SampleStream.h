#pragma once

// The operations' kernels over a signal that arrives in pieces of any length,
// for a caller that keeps the signal in memory instead of passing it from
// file to file. Each stream gives exactly what its operation writes for the
// whole signal: the same blocks for the level measurement, the same groups
// for the rate conversions, the same filter history.

#include "Filter.h"
#include "Level.h"
#include "Rate.h"
#include "WaveFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonaris {

// The measuring pass of AdjustLevel over a stream: the stream is cut into
// the blocks the operation reads, BlockSize bytes from its start, the last
// one shorter.
class StreamLevelMeasure {
public:
    void Add(const int16_t* samples, size_t count);
    // The measurement of everything added, with the last block counted.
    const LevelMeasure& Finish();

private:
    static constexpr size_t kBlockSamples = BlockSize / 2;
    LevelMeasure measure_;
    std::array<int16_t, kBlockSamples> block_{};
    size_t filled_ = 0;
};

// The FIR filter of WaveFile::Filter with its coefficients and history.
// Filtering in place is allowed.
class FilterStream {
public:
    FilterStream(uint32_t f1, uint32_t f2, uint32_t rate, uint32_t order);
    FilterStream(const FilterStream&) = delete;
    FilterStream& operator=(const FilterStream&) = delete;

    void Process(const int16_t* in, size_t count, int16_t* out) { fir_.Process(in, count, out); }

private:
    std::vector<double> h_;
    std::vector<double> history_;
    FirFilter fir_;
};

// A group of samples begun at the end of one piece of a stream and completed
// by the next.
class PartialGroup {
public:
    explicit PartialGroup(size_t size) : samples_(size) { }
    bool Empty() const { return filled_ == 0; }
    // Moves samples from the front of `in` into the group; true when that
    // completes it. The group's samples then stay in data() until Keep.
    bool Complete(const int16_t*& in, size_t& count);
    // Keeps the `count` samples of a group the piece ended in.
    void Keep(const int16_t* in, size_t count);
    int16_t* data() { return samples_.data(); }

private:
    std::vector<int16_t> samples_;
    size_t filled_ = 0;
};

// ConvertToEven over a stream: the first sample starts the interpolation,
// then every whole group of 11 samples gives 12; a group left incomplete at
// the end is dropped, as the operation drops it.
class EvenRateStream {
public:
    // Room `out` needs for `count` more samples.
    static size_t MostOut(size_t count) { return (count / EvenGroupIn + 1) * EvenGroupOut; }
    // Returns the number of samples written to `out`.
    size_t Process(const int16_t* in, size_t count, int16_t* out);

private:
    bool started_ = false;
    int16_t carry_ = 0;
    PartialGroup group_{EvenGroupIn};
};

// ConvertTo8kHz over a stream: the mean of every whole group of `groupSize`
// samples; a group left incomplete at the end is dropped.
class AverageStream {
public:
    explicit AverageStream(unsigned groupSize) : groupSize_(groupSize), group_(groupSize) { }
    // Averages in place: `samples` is overwritten. Returns the number of
    // samples written to `out`, which may be `samples` itself.
    size_t Process(int16_t* samples, size_t count, int16_t* out);

private:
    unsigned groupSize_;
    PartialGroup group_;
};

} // namespace sonaris
