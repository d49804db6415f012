#pragma once

// Kernels of the mixing: the fades of the first signal around the overlay,
// and the overlay itself.

#include <cstddef>
#include <cstdint>

namespace sonaris {

// The five consecutive parts of the first signal's body, in bytes.
struct MixingSegments {
    uint32_t pre = 0;
    uint32_t fadeIn = 0;
    uint32_t overlay = 0;
    uint32_t fadeOut = 0;
    uint32_t post = 0;

    // D is the first signal's body size, L the overlay's, Dl the delay. When
    // Dl + L reaches D the rest wraps around like any unsigned size, and the
    // copy simply ends with the first signal's data.
    static MixingSegments For(uint32_t dataSize, uint32_t overlayLen, uint32_t delay);
};

// The longest fade, in bytes: one second of 8 kHz 16-bit audio.
inline constexpr uint32_t MaxFadeBytes = 16000;

// Factor of the first signal under the overlay for a reduction of 0 to 100.
double MixingFactor(uint32_t reduction);

// s × (1 − (g × k) / n) for the samples k = first … first + count − 1.
void FadeDown(const int16_t* in, size_t count, size_t first, size_t n, double g, int16_t* out);
// s − t with t = (s × (1 − k / n)) × g truncated, for k = first … first + count − 1.
void FadeUp(const int16_t* in, size_t count, size_t first, size_t n, double g, int16_t* out);
// a × s1 + (1.1 − a) × s2, where s2 is overlay sample first + j of an overlay
// of `overlayLen` bytes (a missing high byte of an odd length reads as 0).
void AddOverlay(const int16_t* in, size_t count, const uint8_t* overlay, uint32_t overlayLen, size_t first, double a,
                int16_t* out);

} // namespace sonaris
