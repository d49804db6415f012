#pragma once

// Kernels of the sample-rate conversions, on sample arrays.

#include <cstddef>
#include <cstdint>

namespace sonaris {

// Samples in and out of one group of the 12/11 interpolation.
inline constexpr size_t EvenGroupIn = 11;
inline constexpr size_t EvenGroupOut = 12;

// Linear interpolation of `groups` groups of 11 input samples into 12 output
// samples each. `carry` is the sample before the first group; on return it is
// the last input sample, ready for the next call.
void InterpolateToEven(int16_t& carry, const int16_t* in, size_t groups, int16_t* out);

// Replaces each group of `groupSize` consecutive samples by its mean
// (truncated toward zero), stored in place at the front of the array.
void AverageGroups(int16_t* samples, size_t groups, unsigned groupSize);

} // namespace sonaris
