// Mixing a second signal over the first, with fades around it.

#include "Mixing.h"
#include "Operation.h"

namespace sonaris {

namespace {

// Requires no bit, so its numbers start at the destination.
constexpr auto kMixing = StandardMessages("Mixing", 0);
// After the read error.
constexpr int kMixingFormat = kMixing.readError + 1;

// The first signal must be what the fades and the overlay are measured in:
// 16-bit mono PCM at 8000 Hz, as Analyse read it.
bool IsMixable(const WaveFormat& f)
{
    return f.formatTag == WaveFormat::kPcm && f.bitsPerSample == 16 && f.channels == 1 && f.samplesPerSec == 8000;
}

} // namespace

// With a body of 100000 bytes, an overlay of 20000 and a delay of 24000, the parts are 8000,
// 16000, 20000, 16000 and 40000 bytes, which add up to the body again.
MixingSegments MixingSegments::For(uint32_t dataSize, uint32_t overlayLen, uint32_t delay)
{
    MixingSegments s;
    s.pre = delay > MaxFadeBytes ? delay - MaxFadeBytes : 0;
    s.fadeIn = delay > MaxFadeBytes ? MaxFadeBytes : delay;
    s.overlay = overlayLen;
    // For a body of 10000, an overlay of 8000 and a delay of 4000 this wraps to 4294965296, so
    // fadeOut and post come out far too long. WalkMixing cuts each part to the bytes left: 4000
    // fade, 6000 mix, and nothing remains for the last two.
    const uint32_t rest = dataSize - overlayLen - delay;
    s.fadeOut = rest > MaxFadeBytes ? MaxFadeBytes : rest;
    s.post = rest > MaxFadeBytes ? rest - MaxFadeBytes : 0;
    return s;
}

// A reduction of 0 gives 0.5, 40 gives 0.3 and 100 gives 0, which silences the first signal under
// the overlay.
double MixingFactor(uint32_t reduction) { return (100.0 - static_cast<double>(reduction)) * 0.005; }

// The factor starts at 1 and would reach 1 − g at k = n, the level at which AddOverlay takes over,
// so the join has no step.
void FadeDown(const int16_t* in, size_t count, size_t first, size_t n, double g, int16_t* out)
{
    const double dn = static_cast<double>(n);
    for (size_t j = 0; j < count; ++j) {
        const double k = static_cast<double>(first + j);
        out[j] = SaturateToSample(in[j] * (1.0 - (g * k) / dn));
    }
}

void FadeUp(const int16_t* in, size_t count, size_t first, size_t n, double g, int16_t* out)
{
    const double dn = static_cast<double>(n);
    for (size_t j = 0; j < count; ++j) {
        const double k = static_cast<double>(first + j);
        const double t = (in[j] * (1.0 - k / dn)) * g;
        // The product is truncated before the subtraction: s = 1001, g = 0.7, k = 0 gives 1001 −
        // 700 = 301, where scaling by 0.3 directly would give 300. The cast selects the integer
        // overload; a plain int would be ambiguous between the two.
        out[j] = SaturateToSample(static_cast<int64_t>(in[j]) - SaturateToSample(t));
    }
}

void AddOverlay(const int16_t* in, size_t count, const uint8_t* overlay, uint32_t overlayLen, size_t first, double a,
                int16_t* out)
{
    // The two factors add up to 1.1, so two loud signals can exceed 16 bits: 32767 in both at a =
    // 0.5 gives about 36043, which is clamped.
    const double b = 1.1 - a;
    for (size_t j = 0; j < count; ++j) {
        const size_t byte = 2 * (first + j);
        // The low byte is read unchecked, so callers must keep 2 × (first + j) below overlayLen.
        uint16_t raw = overlay[byte];
        if (byte + 1 < overlayLen)
            raw = static_cast<uint16_t>(raw | (overlay[byte + 1] << 8));
        // The bytes are joined unsigned, low byte first, and the cast restores the sign: 0x00,
        // 0x80 becomes −32768.
        const auto s2 = static_cast<int16_t>(raw);
        out[j] = SaturateToSample(a * in[j] + b * s2);
    }
}

MixingStream::MixingStream(uint32_t dataSize, const uint8_t* overlay, uint32_t overlayLen, uint32_t reduction,
                           uint32_t delay)
{
    size_t at = 0;
    // The walk touches no samples here. It only records where each kernel applies; copied
    // stretches just advance the position and get no entry, so Process leaves them as they are.
    WalkMixing(
        dataSize, overlay, overlayLen, reduction, delay,
        [&](uint32_t bytes) {
            at += bytes / 2;
            return true;
        },
        [&](uint32_t bytes, auto kernel) {
            parts_.push_back({at, at + bytes / 2, kernel});
            at += bytes / 2;
            return true;
        });
}

void MixingStream::Process(int16_t* samples, size_t count)
{
    const size_t end = position_ + count;
    for (const Part& part : parts_) {
        const size_t from = std::max(part.begin, position_);
        const size_t to = std::min(part.end, end);
        // A part from 100 to 300 fed in pieces of 200 samples runs with first = 0 on samples 100
        // to 199, then with first = 100 on the rest. Input and output may be the same array
        // because the kernels read in[j] before writing out[j] and never look back.
        if (from < to)
            part.kernel(samples + (from - position_), to - from, from - part.begin, samples + (from - position_));
    }
    position_ = end;
}

void MixInPlace(int16_t* samples, uint32_t dataSize, const uint8_t* overlay, uint32_t overlayLen, uint32_t reduction,
                uint32_t delay)
{
    MixingStream(dataSize, overlay, overlayLen, reduction, delay).Process(samples, dataSize / 2);
}

int WaveFile::Mixing(const std::string& dest, const uint8_t* overlay, uint32_t overlayLen, uint32_t reduction,
                     uint32_t delay)
{
    const auto& m = kMixing;
    // Refused before the destination is touched.
    if (!TakeRequiredBit(m))
        return 0;
    if (!IsMixable(format))
        return Fail(m, "Format is not supported", kMixingFormat);
    if (!OpenDestination(dest, m))
        return 0;
    // Whole samples only: an odd last byte is dropped.
    HeaderPlan plan;
    plan.dataSize = FitBody(plan, HeldUnits(2), 2);
    if (!CopyHeaders(m, plan))
        return 0;

    // A part's sample index counts across the blocks of that part.
    auto pumpPart = [&](uint32_t bytes, auto kernel) {
        size_t k = 0;
        return PumpBody(bytes, BlockSize, m, [&](size_t n) {
            const size_t count = SamplesIn(n);
            kernel(ReadSamples(), count, k, WriteSamples());
            k += count;
            return std::span<const uint8_t>(WriteBytes(), n);
        });
    };
    // The walk stops at the first part that fails, so no later part is read and the destination is
    // not finished.
    const bool pumped = WalkMixing(
        plan.dataSize, overlay, overlayLen, reduction, delay, [&](uint32_t bytes) { return CopyBody(bytes, m); },
        pumpPart);
    return pumped ? FinishDestination(m) : 0;
}

} // namespace sonaris
