#pragma once

// Shared pieces of the writing operations: the usual numbering of their
// messages, the block pump of the destination sequence and the conversion of
// results to 16-bit samples.

#include "WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace sonaris {

// Where an operation numbers its failures otherwise than StandardMessages
// does. Zero keeps the usual number.
struct MessageNumbering {
    // The number of the first header failure; the other five follow it.
    int firstHeader = 0;
    int writeError = 0;
    // False for an operation that writes no header of its source: it has no
    // header failures, and its write error follows the destination's.
    bool copiesHeaders = true;
};

// The messages of an operation numbered the usual way, one after the other:
// the illegal call (1, only when the operation requires a bit), the
// destination that names the source, the destination that cannot be created,
// the six failures of reading the source's headers again (RIFF header, format
// positioning, format header, format body, data positioning, data header), the
// write error and the read error of a body that ends before its headers say.
// `numbering` moves the header failures or the write error where the
// operation has failures of its own before them; the read error follows the
// write error.
constexpr WaveFile::OperationMessages StandardMessages(const char* name, uint32_t requiredBit,
                                                       MessageNumbering numbering = {})
{
    WaveFile::OperationMessages m{};
    m.name = name;
    m.requiredBit = requiredBit;
    int next = 1;
    if (requiredBit != 0)
        m.illegalCall = next++;
    m.destIsSource = next++;
    m.destNotCreatable = next++;
    if (numbering.copiesHeaders) {
        if (numbering.firstHeader != 0)
            next = numbering.firstHeader;
        m.riffHeader = next++;
        m.fmtPositioning = next++;
        m.fmtCorrupted = next++;
        m.fmtBody = next++;
        m.dataPositioning = next++;
        m.dataCorrupted = next++;
    }
    m.writeError = numbering.writeError != 0 ? numbering.writeError : next;
    m.readError = m.writeError + 1;
    return m;
}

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
    if (bytesLeft == 0)
        return true;
    // The headers written state the whole body: a shorter one is no success.
    AbandonDestination();
    return Fail(m, "Error while reading data", m.readError) != 0;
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
