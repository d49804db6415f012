#pragma once

// Kernels of the mixing: the fades of the first signal around the overlay,
// and the overlay itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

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

// The mixing of an overlay of `overlayLen` bytes into a first signal of
// `dataSize` bytes: the first signal is copied up to the fade before the
// delay, faded down, mixed with the overlay, faded up again and copied to its
// end. Each part takes what is left of the body. `copy(bytes)` passes the
// next `bytes` bytes on unchanged; `process(bytes, kernel)` runs the next
// `bytes` bytes through `kernel(in, count, first, out)`, where `first` counts
// the samples of that part from 0 (the kernel holds copies of what it needs
// and may be kept). Both return false to stop the walk.
template <typename Copy, typename Process>
bool WalkMixing(uint32_t dataSize, const uint8_t* overlay, uint32_t overlayLen, uint32_t reduction, uint32_t delay,
                Copy&& copy, Process&& process)
{
    const MixingSegments segments = MixingSegments::For(dataSize, overlayLen, delay);
    const double a = MixingFactor(reduction);
    const double g = 1.0 - a;
    uint32_t bodyLeft = dataSize;
    auto take = [&](uint32_t bytes) {
        const uint32_t taken = std::min(bytes, bodyLeft);
        bodyLeft -= taken;
        return taken;
    };
    const size_t fadeInSamples = segments.fadeIn / 2;
    const size_t fadeOutSamples = segments.fadeOut / 2;
    return copy(take(segments.pre)) &&
           process(take(segments.fadeIn), [=](const int16_t* in, size_t count, size_t first,
                                              int16_t* out) { FadeDown(in, count, first, fadeInSamples, g, out); }) &&
           process(take(segments.overlay),
                   [=](const int16_t* in, size_t count, size_t first, int16_t* out) {
                       AddOverlay(in, count, overlay, overlayLen, first, a, out);
                   }) &&
           process(take(segments.fadeOut), [=](const int16_t* in, size_t count, size_t first,
                                               int16_t* out) { FadeUp(in, count, first, fadeOutSamples, g, out); }) &&
           copy(take(segments.post));
}

// The mixing of WaveFile::Mixing on a first signal in memory that arrives in
// pieces, each mixed in place. The first signal, the overlay and the delay
// are whole samples (even byte counts); the overlay stays the caller's.
class MixingStream {
public:
    MixingStream(uint32_t dataSize, const uint8_t* overlay, uint32_t overlayLen, uint32_t reduction, uint32_t delay);
    // Mixes the next `count` samples of the first signal.
    void Process(int16_t* samples, size_t count);

private:
    using Kernel = std::function<void(const int16_t*, size_t, size_t, int16_t*)>;
    // A part of the first signal that a kernel changes, in samples.
    struct Part {
        size_t begin;
        size_t end;
        Kernel kernel;
    };
    std::vector<Part> parts_;
    size_t position_ = 0;
};

// The whole first signal at once.
void MixInPlace(int16_t* samples, uint32_t dataSize, const uint8_t* overlay, uint32_t overlayLen, uint32_t reduction,
                uint32_t delay);

} // namespace sonaris
