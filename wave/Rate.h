#pragma once

// Kernels of the sample-rate conversions, on sample arrays.

#include <cstddef>
#include <cstdint>

namespace sonaris {

// Samples in and out of one group of the 12/11 interpolation.
inline constexpr size_t EvenGroupIn = 11;
inline constexpr size_t EvenGroupOut = 12;

// The rates that reach 8 kHz by way of the 12/11 interpolation, and the rate
// each becomes: 22050 Hz becomes 24000 Hz, 44100 Hz becomes 48000 Hz.
constexpr bool IsEvenRate(uint32_t rate) { return rate == 22050 || rate == 44100; }
constexpr uint32_t EvenRateOf(uint32_t rate) { return rate == 44100 ? 48000 : 24000; }

// The groups of the 12/11 interpolation of `samples` 16-bit samples into a
// WAVE file whose headers after the RIFF size take `headerBytes` bytes: the
// whole groups after the first sample, but no more than leave the file's
// sizes in their 32 bits. Near 4 GiB the result is cut off there.
constexpr uint64_t EvenGroupsFitting(uint64_t samples, uint64_t headerBytes)
{
    const uint64_t groups = samples >= 1 ? (samples - 1) / EvenGroupIn : 0;
    const uint64_t room = headerBytes < UINT32_MAX ? (UINT32_MAX - headerBytes) / (2 * EvenGroupOut) : 0;
    return groups < room ? groups : room;
}

// Linear interpolation of `groups` groups of 11 input samples into 12 output
// samples each. `carry` is the sample before the first group; on return it is
// the last input sample, ready for the next call.
void InterpolateToEven(int16_t& carry, const int16_t* in, size_t groups, int16_t* out);

// Replaces each group of `groupSize` consecutive samples by its mean
// (truncated toward zero), stored in place at the front of the array.
void AverageGroups(int16_t* samples, size_t groups, unsigned groupSize);

} // namespace sonaris
