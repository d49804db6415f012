// Mono conversion and level adjustment.

#include "Level.h"
#include "Kernels.h"
#include "Operation.h"

namespace sonaris {

const std::array<uint32_t, 33> LevelTable{
    8388607, 7476354, 6663308, 5938679, 5292853, 4717260, 4204263, 3747053, 3339564, 2976390, 2652710,
    2364230, 2107123, 1877975, 1673747, 1491728, 1329504, 1184922, 1056063, 941217,  838860,  747635,
    666330,  593867,  529285,  471726,  420426,  374705,  333956,  297639,  265271,  236423,  210712};

namespace {

constexpr auto kConvertToMono = StandardMessages("ConvertToMono", CanConvertToMono);

// The measurement, before the headers are copied, has failures of its own.
constexpr int kAdjustLevelMeasurePositioning = 4;
constexpr int kAdjustLevelTooLow = 5;
constexpr auto kAdjustLevel = StandardMessages("AdjustLevel", CanAdjustLevel, {.firstHeader = kAdjustLevelTooLow + 1});

} // namespace

void StereoToMono(const int16_t* frames, size_t frameCount, int16_t* mono)
{
    ActiveKernels().stereoToMono(frames, frameCount, mono);
}

void StereoToMonoPlain(const int16_t* frames, size_t frameCount, int16_t* mono)
{
    // L − (L − R) / 2 when that half difference is not negative, else
    // R + (L − R) / 2, both truncated toward zero: that is the mean rounded
    // up, ⌊(L + R + 1) / 2⌋, except for R = L + 1, where it is L. Written
    // without a branch, the loop is vectorised.
    for (size_t i = 0; i < frameCount; ++i) {
        const int32_t left = frames[2 * i];
        const int32_t right = frames[2 * i + 1];
        const int32_t lower = right - left == 1 ? 1 : 0;
        mono[i] = static_cast<int16_t>((left + right + 1 - lower) >> 1);
    }
}

void LevelMeasure::AddBlock(const int16_t* samples, size_t byteCount)
{
    const BlockExtremes block = ActiveKernels().measureBlock(samples, SamplesIn(byteCount));
    max_ = std::max<int32_t>(max_, block.max);
    min_ = std::min<int32_t>(min_, block.min);
    total_ += block.sum / static_cast<int32_t>(byteCount);
    ++blocks_;
}

void LevelMeasure::Merge(const LevelMeasure& other)
{
    max_ = std::max(max_, other.max_);
    min_ = std::min(min_, other.min_);
    total_ += other.total_;
    blocks_ += other.blocks_;
}

BlockExtremes MeasureBlockPlain(const int16_t* samples, size_t count)
{
    // The extremes start at 0, so a new maximum can never also be a new
    // minimum: two independent running extremes give the same result.
    BlockExtremes block;
    for (size_t i = 0; i < count; ++i) {
        block.max = std::max(block.max, samples[i]);
        block.min = std::min(block.min, samples[i]);
        block.sum += samples[i];
    }
    return block;
}

int32_t LevelMeasure::Offset() const { return blocks_ == 0 ? 0 : static_cast<int32_t>(2 * total_ / blocks_); }

int64_t LevelMeasure::Peak() const
{
    const int64_t dc = Offset();
    const int64_t pos = max_ - dc;
    const int64_t neg = dc - min_;
    return neg > pos ? neg - 1 : pos;
}

std::optional<LevelSetting> LevelFor(const LevelMeasure& measure, int levelIndex)
{
    if (measure.Empty())
        return LevelSetting{};
    const int64_t peak = measure.Peak();
    if (peak < MinimumPeak)
        return std::nullopt;
    // The caller keeps the index in range; an index outside it must not
    // read past the table.
    const size_t index = static_cast<size_t>(std::clamp(levelIndex, 0, 32));
    return LevelSetting{measure.Offset(), static_cast<uint32_t>(LevelTable[index] / static_cast<uint64_t>(peak))};
}

void ApplyLevel(const int16_t* in, size_t count, int32_t dc, uint32_t gain, int16_t* out)
{
    ActiveKernels().applyLevel(in, count, dc, gain, out);
}

void ApplyLevelPlain(const int16_t* in, size_t count, int32_t dc, uint32_t gain, int16_t* out)
{
    // The offset is a mean of samples and the gain at most
    // LevelTable[0] / 768, so (s − dc) × gain stays within 32 bits.
    const auto g = static_cast<int32_t>(gain);
    for (size_t i = 0; i < count; ++i) {
        const int32_t scaled = (in[i] - dc) * g / 256;
        out[i] = static_cast<int16_t>(std::clamp(scaled, int32_t{INT16_MIN}, int32_t{INT16_MAX}));
    }
}

int WaveFile::ConvertToMono(const std::string& dest)
{
    const auto& m = kConvertToMono;
    if (!BeginDestination(dest, m))
        return 0;
    // Whole frames only: the bytes of an incomplete last frame are dropped.
    const uint32_t frameBytes = HeldUnits(4);
    HeaderPlan plan;
    plan.editFormat = [](WaveFormat& f) {
        f.channels = 1;
        f.avgBytesPerSec = static_cast<uint32_t>(static_cast<int32_t>(f.avgBytesPerSec) / 2);
        f.blockAlign = static_cast<uint16_t>(static_cast<int16_t>(f.blockAlign) / 2);
    };
    plan.dataSize = frameBytes / 2;
    if (!CopyHeaders(m, plan))
        return 0;
    // BlockSize is a multiple of 4, so every block holds whole frames.
    const bool pumped = PumpBody(frameBytes, BlockSize, m, [&](size_t n) {
        StereoToMono(ReadSamples(), n / 4, WriteSamples());
        return std::span<const uint8_t>(WriteBytes(), n / 4 * 2);
    });
    return pumped ? FinishDestination(m) : 0;
}

int WaveFile::AdjustLevel(const std::string& dest, int levelIndex)
{
    const auto& m = kAdjustLevel;
    if (!BeginDestination(dest, m))
        return 0;

    // Whole samples only: an odd last byte is dropped.
    HeaderPlan plan;
    plan.dataSize = FitBody(plan, HeldUnits(2), 2);

    if (!SeekBody()) {
        AbandonDestination();
        return Fail(m, "Data chunk positioning failed", kAdjustLevelMeasurePositioning);
    }
    LevelMeasure measure;
    uint64_t bytesLeft = plan.dataSize;
    while (bytesLeft > 0) {
        const size_t bytesRead = ReadBodyBlock(static_cast<size_t>(std::min<uint64_t>(bytesLeft, BlockSize)));
        if (bytesRead == 0)
            break;
        measure.AddBlock(ReadSamples(), bytesRead);
        bytesLeft -= bytesRead;
    }
    // A body that ended early (the file changed under the object) is
    // reported once the headers have been read again: a header that is gone
    // says more about what happened.
    const bool measuredWhole = bytesLeft == 0;

    LevelSetting setting;
    if (measuredWhole) {
        const std::optional<LevelSetting> found = LevelFor(measure, levelIndex);
        if (!found) {
            AbandonDestination();
            return Fail(m, "Level too low", kAdjustLevelTooLow);
        }
        setting = *found;
    }

    if (!CopyHeaders(m, plan))
        return 0;
    if (!measuredWhole) {
        AbandonDestination();
        return Fail(m, "Error while reading data", m.readError);
    }
    const bool pumped = PumpBody(plan.dataSize, BlockSize, m, [&](size_t n) {
        ApplyLevel(ReadSamples(), SamplesIn(n), setting.dc, setting.gain, WriteSamples());
        return std::span<const uint8_t>(WriteBytes(), n);
    });
    return pumped ? FinishDestination(m) : 0;
}

} // namespace sonaris
