#pragma once

// The A-law encoder kernel.

#include <array>
#include <cstddef>
#include <cstdint>

namespace sonaris {

// Magnitude of each 7-bit A-law code on the 16-bit scale, increasing.
extern const std::array<int16_t, 128> ALawLevels;

// The G.711 octet for one sample: the nearest level of ALawLevels (a tie goes
// to the upper one, magnitudes from ALawLevels[126] up give code 127), the
// sign bit set for non-negative samples and the even bits inverted.
uint8_t EncodeALaw(int16_t sample);
void EncodeALaw(const int16_t* in, uint8_t* out, size_t count);

} // namespace sonaris
