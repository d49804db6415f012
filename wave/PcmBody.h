#pragma once

// The sound of one recording as a caller that processes it itself reads it:
// the body of 16-bit PCM frames, one or two channels at one rate, read from
// its start as often as the caller needs. A WAVE file gives its data chunk
// (in place where the system maps files); a recording in another format
// gives what its decoder makes of it, decoded again on each reading.

#include "FileHandle.h"
#include "WaveFormat.h"

#include <cstddef>
#include <cstdint>

namespace sonaris {

class PcmBody {
public:
    virtual ~PcmBody() = default;

    // The frames' format: 16-bit PCM.
    virtual const WaveFormat& BodyFormat() const = 0;
    // The bytes of the body that are there to read.
    virtual uint32_t BodyBytes() const = 0;
    // The size of the format chunk of the WAVE file that holds the body (16
    // for one that a decoder makes), which the file operations copy.
    virtual uint32_t FormatChunkBytes() const = 0;
    // Goes to the start of the body; false when it cannot be read again.
    [[nodiscard]] virtual bool RewindBody() = 0;
    // Reads up to `size` bytes of the body and returns how many it read,
    // fewer only at its end or on a read error.
    virtual size_t ReadBody(uint8_t* bytes, size_t size) = 0;
    // The whole body in memory, to be read in place; not Mapped where there
    // is no such view, and the caller then reads it with ReadBody.
    virtual FileView ViewBody() const { return {}; }
};

} // namespace sonaris
