#pragma once

// Kernels of the mono conversion and the level adjustment, on sample arrays.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace sonaris {

// Target peak × 256 for 0 to 32 dB below full scale.
extern const std::array<uint32_t, 33> LevelTable;

// One sample per (left, right) frame: their mean without overflow, the upper
// neighbour when L − R is odd, except for R = L + 1, which gives L.
void StereoToMono(const int16_t* frames, size_t frameCount, int16_t* mono);

// The measuring pass of the level adjustment: extremes and a DC estimate made
// of one contribution per block (its sample sum divided by its length in
// bytes), so every block weighs the same, the last and shorter one too.
class LevelMeasure {
public:
    void AddBlock(const int16_t* samples, size_t byteCount);
    // Takes in the blocks `other` measured, as if they had been added here:
    // extremes and contributions do not depend on the order of the blocks.
    void Merge(const LevelMeasure& other);
    bool Empty() const { return blocks_ == 0; }
    int32_t Offset() const;
    // Distance of the farther extreme from the offset.
    int64_t Peak() const;

private:
    int32_t max_ = 0;
    int32_t min_ = 0;
    int64_t total_ = 0;
    int64_t blocks_ = 0;
};

// Below this peak distance from the offset a signal is taken for silence and
// not raised.
inline constexpr int64_t MinimumPeak = 768;

// What the level adjustment applies: the offset removed and the gain × 256.
struct LevelSetting {
    int32_t dc = 0;
    uint32_t gain = 0;
};

// The setting that brings the measured signal's peak to LevelTable[levelIndex]
// (the index is clamped to the table); none for a signal below MinimumPeak.
// An empty measurement gives offset and gain 0.
std::optional<LevelSetting> LevelFor(const LevelMeasure& measure, int levelIndex);

// ((s − dc) × gain) / 256, truncated toward zero and clamped to 16 bits.
// dc lies in the 16-bit range and gain is at most 32767, as the level
// adjustment guarantees, so the product fits 32 bits.
void ApplyLevel(const int16_t* in, size_t count, int32_t dc, uint32_t gain, int16_t* out);

} // namespace sonaris
