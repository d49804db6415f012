// The choice of the sample kernels, and their AVX2 versions. Each vector loop
// computes the plain loop's integers lane by lane: sums of 16-bit samples in
// 32-bit lanes, products that fit 32 bits, and quotients truncated toward
// zero. Where a quotient is taken through single precision, numerator and
// quotient are exact in it and a quotient that is not whole lies at least
// 1/12 from the next whole number, far beyond the rounding of one division,
// so the truncation gives the integer quotient exactly.

#include "Kernels.h"

#include "Rate.h"

#include <algorithm>
#include <atomic>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#define SONARIS_AVX2_KERNELS 1
#include <immintrin.h>
#endif

namespace sonaris {

const SampleKernels& PlainKernels()
{
    static const SampleKernels plain{StereoToMonoPlain, MeasureBlockPlain, ApplyLevelPlain, InterpolateToEvenPlain,
                                     AverageGroupsPlain};
    return plain;
}

#ifdef SONARIS_AVX2_KERNELS

namespace {

#define SONARIS_AVX2 __attribute__((target("avx2")))

// 8 lanes of 32 bits packed into 8 samples; the values fit 16 bits.
SONARIS_AVX2 inline __m128i Narrow(__m256i v)
{
    const __m256i packed = _mm256_packs_epi32(v, v);
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0xD8));
}

// 16 lanes of 32 bits in two vectors packed into 16 samples, in order.
SONARIS_AVX2 inline __m256i Narrow(__m256i low, __m256i high)
{
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), 0xD8);
}

SONARIS_AVX2 inline __m256i Widen(const int16_t* p)
{
    return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Lanes divided by `divisor`, truncated toward zero: exact while the lanes
// stay below 2^24 in magnitude and the divisor is at most 12.
SONARIS_AVX2 inline __m256i DivideExact(__m256i v, __m256 divisor)
{
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(v), divisor));
}

SONARIS_AVX2 inline __m256i Load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// The mono samples of 8 frames, in 32-bit lanes.
SONARIS_AVX2 inline __m256i MonoOf(const int16_t* frames)
{
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i pair = Load(frames);
    const __m256i left = _mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 16);
    const __m256i right = _mm256_srai_epi32(pair, 16);
    // The mask is −1 where R = L + 1, which then takes one off the sum.
    const __m256i lower = _mm256_cmpeq_epi32(_mm256_sub_epi32(right, left), one);
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(left, right), _mm256_add_epi32(one, lower));
    return _mm256_srai_epi32(sum, 1);
}

SONARIS_AVX2 void StereoToMonoAvx2(const int16_t* frames, size_t frameCount, int16_t* mono)
{
    size_t i = 0;
    for (; i + 16 <= frameCount; i += 16) {
        const __m256i low = MonoOf(frames + 2 * i);
        const __m256i high = MonoOf(frames + 2 * i + 16);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mono + i), Narrow(low, high));
    }
    StereoToMonoPlain(frames + 2 * i, frameCount - i, mono + i);
}

SONARIS_AVX2 BlockExtremes MeasureBlockAvx2(const int16_t* samples, size_t count)
{
    __m256i high = _mm256_setzero_si256();
    __m256i low = _mm256_setzero_si256();
    __m256i sums = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i v = Load(samples + i);
        high = _mm256_max_epi16(high, v);
        low = _mm256_min_epi16(low, v);
        sums = _mm256_add_epi32(sums, _mm256_madd_epi16(v, ones));
    }
    alignas(32) int16_t highs[16];
    alignas(32) int16_t lows[16];
    alignas(32) int32_t partial[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(highs), high);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lows), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(partial), sums);
    BlockExtremes block = MeasureBlockPlain(samples + i, count - i);
    for (int k = 0; k < 16; ++k) {
        block.max = std::max(block.max, highs[k]);
        block.min = std::min(block.min, lows[k]);
    }
    for (int k = 0; k < 8; ++k)
        block.sum += partial[k];
    return block;
}

// ((s − dc) × gain) / 256 of 8 samples, truncated toward zero, in 32-bit lanes.
SONARIS_AVX2 inline __m256i Scaled(const int16_t* p, __m256i offset, __m256i factor)
{
    const __m256i product = _mm256_mullo_epi32(_mm256_sub_epi32(Widen(p), offset), factor);
    // Negative products get 255 added before the shift.
    const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(product, 31), _mm256_set1_epi32(255));
    return _mm256_srai_epi32(_mm256_add_epi32(product, bias), 8);
}

SONARIS_AVX2 void ApplyLevelAvx2(const int16_t* in, size_t count, int32_t dc, uint32_t gain, int16_t* out)
{
    const __m256i offset = _mm256_set1_epi32(dc);
    const __m256i factor = _mm256_set1_epi32(static_cast<int32_t>(gain));
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        // The packing saturates: that is the clamp to 16 bits.
        const __m256i packed = Narrow(Scaled(in + i, offset, factor), Scaled(in + i + 8, offset, factor));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    ApplyLevelPlain(in + i, count - i, dc, gain, out + i);
}

// a + (b − a)·w / 12 in 32-bit lanes.
SONARIS_AVX2 inline __m256i Between(__m256i a, __m256i b, __m256i w)
{
    return _mm256_add_epi32(a, DivideExact(_mm256_mullo_epi32(_mm256_sub_epi32(b, a), w), _mm256_set1_ps(12.0f)));
}

SONARIS_AVX2 void InterpolateToEvenAvx2(int16_t& carry, const int16_t* in, size_t groups, int16_t* out)
{
    if (groups == 0)
        return;
    // The first group starts from the carry; those after it from the last
    // sample of the group before, which lies in `in`.
    InterpolateToEvenPlain(carry, in, 1, out);
    // Output j of a group is a + (b − a)·(12 − j)/12 with b the group's
    // sample j − 1 (its first output: the sample before the group, with
    // weight 12, so exactly b) and a the sample before b. Two groups give 24
    // outputs, three vectors of 8: from u = the sample before the first
    // group, outputs 0–7 take b = u[0..7], outputs 8–15 b = u[8..11, 11..14],
    // outputs 16–23 b = u[15..22], and a = b's sample before.
    const __m256i w0 = _mm256_setr_epi32(12, 11, 10, 9, 8, 7, 6, 5);
    const __m256i w1 = _mm256_setr_epi32(4, 3, 2, 1, 12, 11, 10, 9);
    const __m256i w2 = _mm256_setr_epi32(8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i middle = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    size_t g = 1;
    for (; g + 2 <= groups; g += 2) {
        const int16_t* u = in + g * EvenGroupIn - 1;
        int16_t* y = out + g * EvenGroupOut;
        const __m256i y0 = Between(Widen(u - 1), Widen(u), w0);
        const __m256i y1 = Between(_mm256_permutevar8x32_epi32(Widen(u + 7), middle),
                                   _mm256_permutevar8x32_epi32(Widen(u + 8), middle), w1);
        const __m256i y2 = Between(Widen(u + 14), Widen(u + 15), w2);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(y), Narrow(y0, y1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + 16), Narrow(y2));
    }
    carry = in[g * EvenGroupIn - 1];
    InterpolateToEvenPlain(carry, in + g * EvenGroupIn, groups - g, out + g * EvenGroupOut);
}

// Lanes first, first + 3, … first + 21 of the 24 lanes of a, b and c, in
// order; `at` holds those lane numbers modulo 8, and lanes of the result
// whose bit is set in `fromB` (`fromC`) come from b (c), the others from a.
template <int fromB, int fromC>
SONARIS_AVX2 inline __m256i EveryThird(__m256i a, __m256i b, __m256i c, __m256i at)
{
    const __m256i picked =
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, at), _mm256_permutevar8x32_epi32(b, at), fromB);
    return _mm256_blend_epi32(picked, _mm256_permutevar8x32_epi32(c, at), fromC);
}

// The sums of the 8 threes of consecutive lanes among the 24 of a, b and c.
SONARIS_AVX2 inline __m256i SumOfThrees(__m256i a, __m256i b, __m256i c)
{
    // Lanes 0, 3, 6, 9, 12, 15, 18, 21: 9–15 in b, 18–21 in c.
    const __m256i first = EveryThird<0x38, 0xC0>(a, b, c, _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5));
    // Lanes 1, 4, 7, 10, 13, 16, 19, 22.
    const __m256i second = EveryThird<0x18, 0xE0>(a, b, c, _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6));
    // Lanes 2, 5, 8, 11, 14, 17, 20, 23.
    const __m256i third = EveryThird<0x1C, 0xE0>(a, b, c, _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7));
    return _mm256_add_epi32(_mm256_add_epi32(first, second), third);
}

SONARIS_AVX2 void AverageGroupsAvx2(int16_t* samples, size_t groups, unsigned groupSize)
{
    // Each step loads all of its samples before it stores its means, which
    // lie before the samples of every later step.
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256 divisor = _mm256_set1_ps(static_cast<float>(groupSize));
    size_t g = 0;
    switch (groupSize) {
    case 2:
        for (; g + 16 <= groups; g += 16) {
            const __m256i low = _mm256_madd_epi16(Load(samples + 2 * g), ones);
            const __m256i high = _mm256_madd_epi16(Load(samples + 2 * g + 16), ones);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + g),
                                Narrow(DivideExact(low, divisor), DivideExact(high, divisor)));
        }
        break;
    case 3:
        for (; g + 8 <= groups; g += 8) {
            const __m256i sums =
                SumOfThrees(Widen(samples + 3 * g), Widen(samples + 3 * g + 8), Widen(samples + 3 * g + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + g), Narrow(DivideExact(sums, divisor)));
        }
        break;
    case 4:
        for (; g + 16 <= groups; g += 16) {
            // Pairs summed, then pairs of pairs: hadd works within each half
            // of the vectors, which the permutation puts back in order.
            const __m256i low = _mm256_hadd_epi32(_mm256_madd_epi16(Load(samples + 4 * g), ones),
                                                  _mm256_madd_epi16(Load(samples + 4 * g + 16), ones));
            const __m256i high = _mm256_hadd_epi32(_mm256_madd_epi16(Load(samples + 4 * g + 32), ones),
                                                   _mm256_madd_epi16(Load(samples + 4 * g + 48), ones));
            const __m256i lowSums = _mm256_permute4x64_epi64(low, 0xD8);
            const __m256i highSums = _mm256_permute4x64_epi64(high, 0xD8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + g),
                                Narrow(DivideExact(lowSums, divisor), DivideExact(highSums, divisor)));
        }
        break;
    case 6:
        for (; g + 8 <= groups; g += 8) {
            // Pairs summed, then threes of pairs.
            const __m256i sums = SumOfThrees(_mm256_madd_epi16(Load(samples + 6 * g), ones),
                                             _mm256_madd_epi16(Load(samples + 6 * g + 16), ones),
                                             _mm256_madd_epi16(Load(samples + 6 * g + 32), ones));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + g), Narrow(DivideExact(sums, divisor)));
        }
        break;
    default: break;
    }
    // The groups left, as the plain loop takes them.
    for (; g < groups; ++g) {
        int32_t sum = 0;
        for (unsigned k = 0; k < groupSize; ++k)
            sum += samples[g * groupSize + k];
        samples[g] = static_cast<int16_t>(sum / static_cast<int32_t>(groupSize));
    }
}

} // namespace

const SampleKernels* VectorKernels()
{
    static const SampleKernels avx2{StereoToMonoAvx2, MeasureBlockAvx2, ApplyLevelAvx2, InterpolateToEvenAvx2,
                                    AverageGroupsAvx2};
    static const bool usable = __builtin_cpu_supports("avx2");
    return usable ? &avx2 : nullptr;
}

#else

const SampleKernels* VectorKernels() { return nullptr; }

#endif

namespace {

std::atomic<const SampleKernels*>& Active()
{
    static std::atomic<const SampleKernels*> active{VectorKernels() ? VectorKernels() : &PlainKernels()};
    return active;
}

} // namespace

const SampleKernels& ActiveKernels() { return *Active().load(std::memory_order_relaxed); }

void UseKernels(const SampleKernels& kernels) { Active().store(&kernels, std::memory_order_relaxed); }

} // namespace sonaris
