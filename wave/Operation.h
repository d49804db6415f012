#pragma once

// Shared pieces of the writing operations: the block pump of the destination
// sequence and the conversion of results to 16-bit samples.

#include "WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace sonaris {

template <typename Kernel>
bool WaveFile::PumpBody(uint64_t bytes, size_t blockLimit, const OperationMessages& m, Kernel&& kernel)
{
    uint64_t bytesLeft = bytes;
    while (bytesLeft > 0) {
        const size_t bytesRead = ReadBodyBlock(static_cast<size_t>(std::min<uint64_t>(bytesLeft, blockLimit)));
        if (bytesRead == 0)
            break;
        const std::span<const uint8_t> out = kernel(bytesRead);
        if (!WriteDestination(out.data(), out.size(), m))
            return false;
        bytesLeft -= bytesRead;
    }
    return true;
}

inline bool WaveFile::CopyBody(uint64_t bytes, const OperationMessages& m)
{
    return PumpBody(bytes, BlockSize, m, [this](size_t n) { return std::span<const uint8_t>(ReadBytes(), n); });
}

// Results outside the 16-bit range are clamped rather than wrapped: a wrapped
// peak would turn into a full-scale click of the opposite sign.
inline int16_t SaturateToSample(int64_t value)
{
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// Truncates toward zero, then clamps. Results inside the range are exactly
// what a plain truncating conversion gives.
inline int16_t SaturateToSample(double value)
{
    if (value >= 32767.0)
        return INT16_MAX;
    if (value <= -32768.0)
        return INT16_MIN;
    if (std::isnan(value))
        return 0;
    return static_cast<int16_t>(value);
}

// Number of samples in `bytes` bytes, counting an incomplete last sample.
inline size_t SamplesIn(size_t bytes) { return (bytes + 1) / 2; }

} // namespace sonaris
