#pragma once

// The sample kernels of the mono conversion, the level measurement and
// adjustment and the rate conversions, in a plain version for every
// processor and a vector version for x86-64 processors with AVX2, chosen
// once at run time. Every version computes exactly the plain loops' integers,
// so the bytes they write are the same on every machine.

#include <cstddef>
#include <cstdint>

namespace sonaris {

// The block measure of LevelMeasure::AddBlock: the extremes (both starting
// at 0) and the sum of `count` samples.
struct BlockExtremes {
    int16_t max = 0;
    int16_t min = 0;
    int32_t sum = 0;
};

struct SampleKernels {
    void (*stereoToMono)(const int16_t* frames, size_t frameCount, int16_t* mono);
    BlockExtremes (*measureBlock)(const int16_t* samples, size_t count);
    void (*applyLevel)(const int16_t* in, size_t count, int32_t dc, uint32_t gain, int16_t* out);
    void (*interpolateToEven)(int16_t& carry, const int16_t* in, size_t groups, int16_t* out);
    void (*averageGroups)(int16_t* samples, size_t groups, unsigned groupSize);
};

// The plain loops, kept beside the operations they serve.
void StereoToMonoPlain(const int16_t* frames, size_t frameCount, int16_t* mono);
BlockExtremes MeasureBlockPlain(const int16_t* samples, size_t count);
void ApplyLevelPlain(const int16_t* in, size_t count, int32_t dc, uint32_t gain, int16_t* out);
void InterpolateToEvenPlain(int16_t& carry, const int16_t* in, size_t groups, int16_t* out);
void AverageGroupsPlain(int16_t* samples, size_t groups, unsigned groupSize);

const SampleKernels& PlainKernels();
// The vector versions; none when this build or this processor has none
// (other processors, Windows builds).
const SampleKernels* VectorKernels();
// The versions the operations use: the vector ones where there are any,
// unless UseKernels chose others.
const SampleKernels& ActiveKernels();
// Makes the operations use `kernels` from now on, on every thread (for the
// tests that hold the versions against each other); `kernels` stays alive.
void UseKernels(const SampleKernels& kernels);

} // namespace sonaris
