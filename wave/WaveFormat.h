#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sonaris {

// Little-endian field access on raw file bytes.
inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The sample rates that the wave library takes a source at, and so the
// wizard's chain: a recording at another rate is decoded to one of them.
inline constexpr std::array<uint32_t, 8> AcceptedRates = {8000, 16000, 22050, 24000, 32000, 40000, 44100, 48000};

constexpr bool IsAcceptedRate(uint32_t rate)
{
    for (const uint32_t accepted : AcceptedRates)
        if (rate == accepted)
            return true;
    return false;
}

// The first 18 bytes of a `fmt ` chunk body in the standard WAVEFORMATEX layout.
struct WaveFormat {
    static constexpr size_t kSize = 18;
    static constexpr uint16_t kPcm = 1;
    static constexpr uint16_t kALaw = 6;

    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;

    // 16-bit PCM of `channels` channels at `rate`.
    static constexpr WaveFormat Pcm16(uint16_t channels, uint32_t rate)
    {
        return {kPcm, channels, rate, rate * channels * 2u, static_cast<uint16_t>(channels * 2u), 16, 0};
    }

    // Reads the first min(count, 18) bytes; the fields beyond a shorter body are 0.
    static WaveFormat FromBytes(const uint8_t* bytes, size_t count);
    // Writes the first min(count, 18) bytes of the layout.
    void ToBytes(uint8_t* bytes, size_t count) const;
};

inline WaveFormat WaveFormat::FromBytes(const uint8_t* bytes, size_t count)
{
    std::array<uint8_t, kSize> raw{};
    for (size_t i = 0; i < count && i < kSize; ++i)
        raw[i] = bytes[i];
    WaveFormat f;
    f.formatTag = ReadU16(&raw[0]);
    f.channels = ReadU16(&raw[2]);
    f.samplesPerSec = ReadU32(&raw[4]);
    f.avgBytesPerSec = ReadU32(&raw[8]);
    f.blockAlign = ReadU16(&raw[12]);
    f.bitsPerSample = ReadU16(&raw[14]);
    f.extraSize = ReadU16(&raw[16]);
    return f;
}

inline void WaveFormat::ToBytes(uint8_t* bytes, size_t count) const
{
    std::array<uint8_t, kSize> raw{};
    WriteU16(&raw[0], formatTag);
    WriteU16(&raw[2], channels);
    WriteU32(&raw[4], samplesPerSec);
    WriteU32(&raw[8], avgBytesPerSec);
    WriteU16(&raw[12], blockAlign);
    WriteU16(&raw[14], bitsPerSample);
    WriteU16(&raw[16], extraSize);
    for (size_t i = 0; i < count && i < kSize; ++i)
        bytes[i] = raw[i];
}

} // namespace sonaris
