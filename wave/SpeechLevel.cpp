// The speech level meter.

#include "SpeechLevel.h"

#include "Kernels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#define SONARIS_AVX2_METER 1
#include <immintrin.h>
#endif

namespace sonaris {

namespace {

constexpr double kFullScale = 32768.0;

double PowerDb(double power) { return 10.0 * std::log10(power / (kFullScale * kFullScale)); }

// The level of threshold j (2^j) in dB against full scale.
double ThresholdDb(int j) { return 20.0 * std::log10(std::ldexp(1.0, j) / kFullScale); }

// How many thresholds an envelope stands at or above: those 2^j for j
// below the number of binary digits of its whole part.
int Reached(double envelope)
{
    return std::min(SpeechLevelMeter::Thresholds, static_cast<int>(std::bit_width(static_cast<uint32_t>(envelope))));
}

constexpr size_t kBlock = SpeechLevelMeter::Block;
static_assert(kBlock == 16, "the block loops take 16 samples in four groups of four");

// The sample peak and the sum of squares of a span.
struct Span {
    int32_t peak = 0;
    uint64_t power = 0;
};

Span MeasureSpanPlain(const int16_t* samples, size_t count)
{
    int16_t high = 0;
    int16_t low = 0;
    uint64_t power = 0;
    for (size_t i = 0; i < count; ++i) {
        const int16_t value = samples[i];
        high = std::max(high, value);
        low = std::min(low, value);
        power += static_cast<uint32_t>(int32_t{value} * value);
    }
    return {std::max(int32_t{high}, -int32_t{low}), power};
}

// Each block's two sums of its magnitudes by the weights, into sums[2b] and
// sums[2b+1]: four lanes, lane q taking the samples q, q+4, q+8 and q+12 in
// that order, then (lane 0 + lane 2) + (lane 1 + lane 3). The vector loop
// does the very same operations.
void BlockSumsPlain(const int16_t* samples, size_t blocks, const double* weight1, const double* weight2, double* sums)
{
    for (size_t b = 0; b < blocks; ++b) {
        const int16_t* block = samples + b * kBlock;
        std::array<double, kBlock> magnitude{};
        for (size_t i = 0; i < kBlock; ++i)
            magnitude[i] = std::abs(int32_t{block[i]});
        std::array<double, 4> lane1{};
        std::array<double, 4> lane2{};
        for (size_t q = 0; q < 4; ++q) {
            lane1[q] = weight1[q] * magnitude[q];
            lane2[q] = weight2[q] * magnitude[q];
        }
        for (size_t i = 4; i < kBlock; i += 4) {
            for (size_t q = 0; q < 4; ++q) {
                lane1[q] += weight1[i + q] * magnitude[i + q];
                lane2[q] += weight2[i + q] * magnitude[i + q];
            }
        }
        sums[2 * b] = (lane1[0] + lane1[2]) + (lane1[1] + lane1[3]);
        sums[2 * b + 1] = (lane2[0] + lane2[2]) + (lane2[1] + lane2[3]);
    }
}

// The smallest and largest magnitude of a block.
struct Hull {
    double low;
    double high;
};

Hull HullOfPlain(const int16_t* block)
{
    int32_t low = std::abs(int32_t{block[0]});
    int32_t high = low;
    for (size_t i = 1; i < kBlock; ++i) {
        const int32_t magnitude = std::abs(int32_t{block[i]});
        low = std::min(low, magnitude);
        high = std::max(high, magnitude);
    }
    return {static_cast<double>(low), static_cast<double>(high)};
}

// The neighbours of a number that is not negative.
double Up(double x) { return std::bit_cast<double>(std::bit_cast<uint64_t>(x) + 1); }
double Down(double x) { return std::bit_cast<double>(std::bit_cast<uint64_t>(x) - 1); }

// What the filter gives from `before` over the block, as the block's sums
// evaluated it, kept within what the filter can give: a mean of `before`
// and the values in [low, high] with a share of `before`, so strictly
// inside that span where `before` is not at its edge. A sum that rounded
// past an edge is put back; the filter's step by step evaluation never
// passes one, and a power of two it approaches stays on the same side.
double Within(double value, double before, double low, double high)
{
    low = std::min(low, before);
    high = std::max(high, before);
    const double floor = before > low ? Up(low) : low;
    const double ceiling = before < high ? Down(high) : high;
    return std::min(std::max(value, floor), ceiling);
}

#ifdef SONARIS_AVX2_METER

#define SONARIS_AVX2 __attribute__((target("avx2")))

SONARIS_AVX2 Span MeasureSpanAvx2(const int16_t* samples, size_t count)
{
    __m256i high = _mm256_setzero_si256();
    __m256i low = _mm256_setzero_si256();
    __m256i power = _mm256_setzero_si256();
    size_t i = 0;
    // This is the first pass over samples that mostly come from memory:
    // asking for those 4 KB ahead keeps it from waiting for them (a
    // prefetch past the end of the samples is harmless).
    const auto ahead = reinterpret_cast<uintptr_t>(samples) + 4096;
    for (; i + 16 <= count; i += 16) {
        _mm_prefetch(reinterpret_cast<const char*>(ahead + 2 * i), _MM_HINT_T0);
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i));
        high = _mm256_max_epi16(high, v);
        low = _mm256_min_epi16(low, v);
        // Two squares summed fit 32 bits unsigned: 2·2^30 at most.
        const __m256i pairs = _mm256_madd_epi16(v, v);
        power = _mm256_add_epi64(power, _mm256_cvtepu32_epi64(_mm256_castsi256_si128(pairs)));
        power = _mm256_add_epi64(power, _mm256_cvtepu32_epi64(_mm256_extracti128_si256(pairs, 1)));
    }
    alignas(32) int16_t highs[16];
    alignas(32) int16_t lows[16];
    alignas(32) uint64_t powers[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(highs), high);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lows), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(powers), power);
    Span span = MeasureSpanPlain(samples + i, count - i);
    for (int k = 0; k < 16; ++k)
        span.peak = std::max({span.peak, int32_t{highs[k]}, -int32_t{lows[k]}});
    for (const uint64_t p : powers)
        span.power += p;
    return span;
}

SONARIS_AVX2 Hull HullOfAvx2(const int16_t* block)
{
    // The magnitudes in 16 bits unsigned (32768 for -32768), their
    // smallest, and the largest as the smallest of their complements.
    const __m256i magnitude = _mm256_abs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)));
    const __m128i first = _mm256_castsi256_si128(magnitude);
    const __m128i second = _mm256_extracti128_si256(magnitude, 1);
    const __m128i low = _mm_minpos_epu16(_mm_min_epu16(first, second));
    const __m128i high = _mm_minpos_epu16(_mm_xor_si128(_mm_max_epu16(first, second), _mm_set1_epi16(-1)));
    return {static_cast<double>(_mm_extract_epi16(low, 0)), static_cast<double>(0xFFFF - _mm_extract_epi16(high, 0))};
}

SONARIS_AVX2 void BlockSumsAvx2(const int16_t* samples, size_t blocks, const double* weight1, const double* weight2,
                                double* sums)
{
    __m256d w1[4];
    __m256d w2[4];
    for (size_t g = 0; g < 4; ++g) {
        w1[g] = _mm256_loadu_pd(weight1 + 4 * g);
        w2[g] = _mm256_loadu_pd(weight2 + 4 * g);
    }
    for (size_t b = 0; b < blocks; ++b) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + b * kBlock));
        const __m256i first = _mm256_abs_epi32(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(v)));
        const __m256i second = _mm256_abs_epi32(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1)));
        const __m256d m[4]{_mm256_cvtepi32_pd(_mm256_castsi256_si128(first)),
                           _mm256_cvtepi32_pd(_mm256_extracti128_si256(first, 1)),
                           _mm256_cvtepi32_pd(_mm256_castsi256_si128(second)),
                           _mm256_cvtepi32_pd(_mm256_extracti128_si256(second, 1))};
        __m256d lane1 = _mm256_mul_pd(w1[0], m[0]);
        __m256d lane2 = _mm256_mul_pd(w2[0], m[0]);
        for (size_t g = 1; g < 4; ++g) {
            lane1 = _mm256_add_pd(lane1, _mm256_mul_pd(w1[g], m[g]));
            lane2 = _mm256_add_pd(lane2, _mm256_mul_pd(w2[g], m[g]));
        }
        // (lane 0 + lane 2, lane 1 + lane 3) of each, then the pair's sum.
        const __m128d half1 = _mm_add_pd(_mm256_castpd256_pd128(lane1), _mm256_extractf128_pd(lane1, 1));
        const __m128d half2 = _mm_add_pd(_mm256_castpd256_pd128(lane2), _mm256_extractf128_pd(lane2, 1));
        _mm_storeu_pd(sums + 2 * b, _mm_hadd_pd(half1, half2));
    }
}

#endif

// The envelope bounds of a block hold within this share; the evaluation of
// the filter errs by some 1e-15.
constexpr double kBoundMargin = 1e-9;
// An envelope decayed below this over digital silence is taken as zero
// (looked at every so many samples): it reaches no threshold, and it is far
// below what one sample of magnitude 1 adds, so no later figure changes; the
// arithmetic stays off the slow subnormal numbers.
constexpr double kNegligible = 0x1p-600;
// The input is taken in pieces of this many samples, the power and the
// envelope of each in turn, while it is in the cache.
constexpr size_t kChunk = 4096;

} // namespace

SpeechLevelMeter::SpeechLevelMeter(uint32_t rate)
    : rate_(rate),
      decay_(rate == 0 ? 0.0 : std::exp(-1.0 / (EnvelopeSeconds * rate))),
      gain_(1.0 - decay_),
      hangover_(static_cast<uint64_t>(std::llround(HangoverSeconds * rate))),
      tenthSamples_(std::max<uint64_t>(1, (rate + 5) / 10))
{
#ifdef SONARIS_AVX2_METER
    vector_ = VectorKernels() != nullptr && &ActiveKernels() == VectorKernels();
#endif
    // The filter over a block of K samples m[0..K-1], from (e1, e2) before
    // it: e1[k] = d^(k+1)·e1 + g·Σ d^(k-i)·m[i], and
    // e2[k] = d^(k+1)·e2 + (k+1)·g·d^(k+1)·e1 + g²·Σ (k-i+1)·d^(k-i)·m[i].
    constexpr size_t K = Block;
    std::array<double, K + 1> power{};
    power[0] = 1.0;
    for (size_t j = 1; j <= K; ++j)
        power[j] = power[j - 1] * decay_;
    for (size_t i = 0; i < K; ++i) {
        weight1_[i] = gain_ * power[K - 1 - i];
        weight2_[i] = gain_ * gain_ * (static_cast<double>(K - i) * power[K - 1 - i]);
    }
    decayBlock_ = power[K];
    crossBlock_ = static_cast<double>(K) * gain_ * power[K];
    // Inside the block, with inputs that are never negative:
    // e2[k] >= d^(k+1)·(e2 + (k+1)·g·e1), whose logarithm is concave in k,
    // so the smaller of its values at k = 0 and k = K-1 bounds it below.
    // From the end: e2[K-1] >= d^n·e2[k] + n·g·d^K·e1 with n = K-1-k, and
    // d^-n <= 1 + n·c with c = (d^-(K-1) - 1)/(K-1), so
    // e2[k] <= e2[K-1] + (K-1)·max(0, c·e2[K-1] - g·d^K·e1), the larger of
    // e2[K-1] and d^-(K-1)·e2[K-1] - (K-1)·g·d^K·e1. The bounds are of use
    // where the envelope moves little within a block; d^(K-1) > 1/2 also
    // gives the d > 1/2 that AddBlocks relies on.
    crossOne_ = gain_ * decay_;
    bounded_ = power[K - 1] > 0.5;
    rise_ = bounded_ ? 1.0 / power[K - 1] : 1.0;
    crossStep_ = static_cast<double>(K - 1) * gain_ * power[K];
    SetBand();
}

void SpeechLevelMeter::Runs::Reach(int now, uint64_t at, uint64_t hangover)
{
    for (int j = reached; j < now; ++j) {
        Threshold& t = thresholds[static_cast<size_t>(j)];
        // The samples since its last run count as far as the hangover
        // reaches.
        if (t.seen) {
            t.active += std::min(at - t.last - 1, hangover);
        } else {
            t.seen = true;
            t.first = at;
        }
        t.runStart = at;
    }
    for (int j = now; j < reached; ++j) {
        Threshold& t = thresholds[static_cast<size_t>(j)];
        t.active += at - t.runStart;
        t.last = at - 1;
    }
    reached = now;
}

void SpeechLevelMeter::Follow(const int16_t* samples, size_t count, uint64_t at, double& e1, double& e2,
                              Runs& runs) const
{
    for (size_t i = 0; i < count; ++i) {
        const double magnitude = std::abs(int32_t{samples[i]});
        e1 = decay_ * e1 + gain_ * magnitude;
        e2 = decay_ * e2 + gain_ * e1;
        const int now = Reached(e2);
        if (now != runs.reached)
            runs.Reach(now, at + i, hangover_);
    }
}

void SpeechLevelMeter::SetBand()
{
    // At `reached` thresholds the envelope lies in [2^(reached-1), 2^reached),
    // the lowest band reaching down to 0 and the highest having no top.
    const int reached = runs_.reached;
    bandFloor_ = reached == 0 ? 0.0 : std::ldexp(1.0, reached - 1);
    bandCeiling_ = reached == Thresholds ? std::numeric_limits<double>::infinity() : std::ldexp(1.0, reached);
    bandLow_ = reached == 0 ? -1.0 : bandFloor_ * (1.0 + kBoundMargin);
    bandHigh_ = bandCeiling_ * (1.0 - kBoundMargin);
}

void SpeechLevelMeter::BlockSums(const int16_t* samples, size_t blocks, bool plain, double* sums) const
{
#ifdef SONARIS_AVX2_METER
    if (!plain && VectorKernels() != nullptr) {
        BlockSumsAvx2(samples, blocks, weight1_.data(), weight2_.data(), sums);
        return;
    }
#else
    static_cast<void>(plain);
#endif
    BlockSumsPlain(samples, blocks, weight1_.data(), weight2_.data(), sums);
}

void SpeechLevelMeter::AddBlocks(const int16_t* samples, size_t blocks)
{
    // The state is carried once per block instead of once per sample, so
    // that the chain of dependent operations is one block long; the blocks'
    // sums do not depend on it.
    std::array<double, 2 * kChunk / kBlock> sums;
    BlockSums(samples, blocks, !vector_, sums.data());
    double e1 = envelope1_;
    double e2 = envelope2_;
    uint64_t at = envelopeAt_;
    for (size_t b = 0; b < blocks; ++b, at += kBlock) {
        double next1 = decayBlock_ * e1 + sums[2 * b];
        double next2 = decayBlock_ * e2 + (crossBlock_ * e1 + sums[2 * b + 1]);
        // Where the envelope's bounds inside the block leave it within the
        // band of the thresholds it reached before, no run begins or ends.
        const double low = std::min(decay_ * e2 + crossOne_ * e1, decayBlock_ * e2 + crossBlock_ * e1);
        const double high = std::max(next2, rise_ * next2 - crossStep_ * e1);
        const bool above = low > bandLow_;
        const bool below = high < bandHigh_;
        if (!(bounded_ && above && below)) {
            // Close to an edge of the band. Over a steady signal whose
            // magnitude is a power of two P the envelope comes within a few
            // units of the last place of P and stays there, where no bound
            // clears it; but the sample by sample evaluation never reaches P
            // while the state is below it and no magnitude exceeds it, nor
            // falls under P while the state and every magnitude are at or
            // above it (d·P and g·P are exact, and d > 1/2). Where that
            // holds the edge too, no run begins or ends; otherwise the block
            // is followed sample by sample from its start. The new state is
            // kept within what the filter can give, so that it stays on its
            // side of such a threshold as that evaluation does.
            const int16_t* block = samples + b * kBlock;
#ifdef SONARIS_AVX2_METER
            const Hull hull = vector_ ? HullOfAvx2(block) : HullOfPlain(block);
#else
            const Hull hull = HullOfPlain(block);
#endif
            next1 = Within(next1, e1, hull.low, hull.high);
            next2 = Within(next2, e2, std::min(e1, hull.low), std::max(e1, hull.high));
            const bool floorHeld =
                bounded_ && (above || (e1 >= bandFloor_ && e2 >= bandFloor_ && hull.low >= bandFloor_));
            const bool ceilingHeld =
                bounded_ && (below || (e1 < bandCeiling_ && e2 < bandCeiling_ && hull.high <= bandCeiling_));
            if (!floorHeld || !ceilingHeld) {
                double follow1 = e1;
                double follow2 = e2;
                Follow(block, kBlock, at, follow1, follow2, runs_);
                SetBand();
            }
        }
        e1 = next1;
        e2 = next2;
        if (at % kChunk == 0 && e1 < kNegligible && e2 < kNegligible) {
            e1 = 0.0;
            e2 = 0.0;
        }
    }
    envelope1_ = e1;
    envelope2_ = e2;
    envelopeAt_ = at;
}

void SpeechLevelMeter::AddEnvelope(const int16_t* samples, size_t count)
{
    if (pendingCount_ > 0) {
        const size_t taken = std::min(count, kBlock - pendingCount_);
        std::copy_n(samples, taken, pending_.begin() + static_cast<std::ptrdiff_t>(pendingCount_));
        pendingCount_ += taken;
        samples += taken;
        count -= taken;
        if (pendingCount_ < kBlock)
            return;
        AddBlocks(pending_.data(), 1);
        pendingCount_ = 0;
    }
    const size_t blocks = count / kBlock;
    AddBlocks(samples, blocks);
    std::copy_n(samples + blocks * kBlock, count - blocks * kBlock, pending_.begin());
    pendingCount_ = count - blocks * kBlock;
}

void SpeechLevelMeter::AddPower(const int16_t* samples, size_t count)
{
    while (count > 0) {
        const auto span = static_cast<size_t>(std::min<uint64_t>(count, tenthSamples_ - inTenth_));
#ifdef SONARIS_AVX2_METER
        const Span measured = vector_ ? MeasureSpanAvx2(samples, span) : MeasureSpanPlain(samples, span);
#else
        const Span measured = MeasureSpanPlain(samples, span);
#endif
        peak_ = std::max(peak_, measured.peak);
        power_ += measured.power;
        tenthPower_ += measured.power;
        inTenth_ += span;
        samples += span;
        count -= span;
        if (inTenth_ == tenthSamples_) {
            tenths_[static_cast<size_t>(tenthsDone_ % tenths_.size())] = tenthPower_;
            ++tenthsDone_;
            inTenth_ = 0;
            tenthPower_ = 0;
            if (tenthsDone_ >= tenths_.size()) {
                uint64_t window = 0;
                for (const uint64_t tenth : tenths_)
                    window += tenth;
                quietest_ = quietest_ ? std::min(*quietest_, window) : window;
            }
        }
    }
}

void SpeechLevelMeter::Add(const int16_t* samples, size_t count)
{
    while (count > 0) {
        const size_t chunk = std::min(count, kChunk);
        AddPower(samples, chunk);
        AddEnvelope(samples, chunk);
        count_ += chunk;
        samples += chunk;
        count -= chunk;
    }
}

SpeechLevel SpeechLevelMeter::Result() const
{
    SpeechLevel level;
    level.rate = rate_;
    level.samples = count_;
    level.peak = peak_;
    if (peak_ == 0)
        return level;
    level.peakDbfs = 20.0 * std::log10(peak_ / kFullScale);
    const auto power = static_cast<double>(power_);
    level.longTermDbov = PowerDb(power / static_cast<double>(count_));
    if (quietest_ && *quietest_ > 0)
        level.noiseFloorDbfs =
            PowerDb(static_cast<double>(*quietest_) / static_cast<double>(tenths_.size() * tenthSamples_));

    // The envelope over the samples of the block not yet whole, and then
    // every threshold as if the signal ended here: a run still going ends
    // with the last sample, and the hangover after the last run counts as
    // far as the signal goes.
    Runs runs = runs_;
    double e1 = envelope1_;
    double e2 = envelope2_;
    Follow(pending_.data(), pendingCount_, envelopeAt_, e1, e2, runs);
    std::array<Threshold, Thresholds>& ended = runs.thresholds;
    std::array<uint64_t, Thresholds> active{};
    for (int j = 0; j < Thresholds; ++j) {
        Threshold& t = ended[static_cast<size_t>(j)];
        if (j < runs.reached) {
            t.active += count_ - t.runStart;
            t.last = count_ - 1;
        }
        active[static_cast<size_t>(j)] = t.seen ? t.active + std::min(count_ - 1 - t.last, hangover_) : 0;
    }
    auto levelAt = [&](int j) { return PowerDb(power / static_cast<double>(active[static_cast<size_t>(j)])); };
    auto excessAt = [&](int j) { return levelAt(j) - ThresholdDb(j); };

    // The first threshold whose level stands no more than the margin above
    // it, or that nothing reached.
    int j = 0;
    while (j < Thresholds && active[static_cast<size_t>(j)] != 0 && excessAt(j) > MarginDb)
        ++j;
    if (j == 0 && active[0] == 0)
        return level;
    double activeDb = 0.0;
    int edge = 0;
    if (j == 0) {
        activeDb = levelAt(0);
    } else if (j == Thresholds || active[static_cast<size_t>(j)] == 0) {
        activeDb = levelAt(j - 1);
        edge = j - 1;
    } else {
        const double above = excessAt(j - 1);
        const double below = excessAt(j);
        const double share = (above - MarginDb) / (above - below);
        activeDb = levelAt(j - 1) + share * (levelAt(j) - levelAt(j - 1));
        edge = j - 1;
    }
    level.activeDbov = activeDb;
    level.activity = std::min(1.0, std::pow(10.0, (*level.longTermDbov - activeDb) / 10.0));
    const Threshold& t = ended[static_cast<size_t>(edge)];
    level.leadSamples = t.first;
    level.tailSamples = count_ - 1 - t.last;
    return level;
}

} // namespace sonaris
