#pragma once

// The A-law kernels: the encoder and its inverse.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sonaris {

// Magnitude of each 7-bit A-law code on the 16-bit scale, increasing.
extern const std::array<int16_t, 128> ALawLevels;

// The G.711 octet for one sample: the nearest level of ALawLevels (a tie goes
// to the upper one, magnitudes from ALawLevels[126] up give code 127), the
// sign bit set for non-negative samples and the even bits inverted.
uint8_t EncodeALaw(int16_t sample);
void EncodeALaw(const int16_t* in, uint8_t* out, size_t count);

// The 16-bit sample of one G.711 octet by the standard expansion, negative
// when the sign bit is clear. It equals ALawLevels except in segment 5 (codes
// 80 to 95), whose standard levels start at 4224 where the encoder's start at
// 4096.
int16_t DecodeALaw(uint8_t octet);
void DecodeALaw(const uint8_t* in, int16_t* out, size_t count);

// The headers of an 8 kHz mono A-law WAVE file with `dataBytes` bytes of
// data, as ConvertToALaw writes them from 16-bit PCM (an 18-byte format
// chunk), with the RAZA chunk that AddSpecChunk adds when `version` is set.
std::vector<uint8_t> ALawWaveHeaders(uint32_t dataBytes, std::optional<uint32_t> version);

} // namespace sonaris
