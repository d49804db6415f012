/*
 * Feeds the same samples to three meters (level, speech and bass), from memory or block by block
 * from a file, and bundles the results in a SectionSpeech. ReadoutAt needs only that bundle, so
 * PositionForUsualLevel can try each slider position without touching the samples again. The
 * remaining functions turn a measured level into a verdict, a level under mixing or a span of
 * seconds.
 */
#include "SpeechReadout.h"

#include "SpeechTarget.h"

#include "wave/Mixing.h"
#include "wave/SampleStream.h"
#include "wave/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace sonaris {

namespace {

// A second-order low-pass filter (Butterworth, by the bilinear transform)
// at LineLowestHz for 8 kHz: what of the power a telephone line drops.
class BassPower {
public:
    BassPower()
    {
        // The tangent corrects the frequency warping of the bilinear transform, so that the cutoff
        // falls at LineLowestHz itself.
        const double k = std::tan(std::numbers::pi * LineLowestHz / 8000.0);
        const double norm = 1.0 / (1.0 + std::numbers::sqrt2 * k + k * k);
        b0_ = k * k * norm;
        b1_ = 2.0 * b0_;
        a1_ = 2.0 * (k * k - 1.0) * norm;
        a2_ = (1.0 - std::numbers::sqrt2 * k + k * k) * norm;
    }
    // The filter's memory and both sums carry over between calls, so a section given in pieces
    // yields the same share as one given whole.
    void Add(const int16_t* samples, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const double x = samples[i];
            const double y = b0_ * x + b1_ * x1_ + b0_ * x2_ - a1_ * y1_ - a2_ * y2_;
            x2_ = x1_;
            x1_ = x;
            y2_ = y1_;
            y1_ = y;
            low_ += y * y;
            all_ += x * x;
        }
    }
    // Digital silence has no power to divide by and counts as having no bass.
    double Share() const { return all_ > 0.0 ? std::min(1.0, low_ / all_) : 0.0; }

private:
    double b0_, b1_, a1_, a2_;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
    double low_ = 0.0, all_ = 0.0;
};

} // namespace

SectionSpeech MeasureSection(const int16_t* samples, size_t count)
{
    StreamLevelMeasure level;
    SpeechLevelMeter speech(8000);
    BassPower bass;
    level.Add(samples, count);
    speech.Add(samples, count);
    bass.Add(samples, count);
    return {level.Finish(), speech.Result(), bass.Share()};
}

std::optional<SectionSpeech> MeasureSectionFile(const std::string& path)
{
    WaveFile wave;
    int formatRead = 0;
    // The order matters: the format is meaningful only after Analyse() succeeds. Other rates are
    // refused because the speech meter and the filter are set up for 8000 Hz.
    if (!wave.Open(path) || !wave.Analyse(formatRead) || wave.format.channels != 1 ||
        wave.format.samplesPerSec != 8000 || !wave.RewindBody())
        return std::nullopt;
    StreamLevelMeasure level;
    SpeechLevelMeter speech(8000);
    BassPower bass;
    std::vector<int16_t> piece(BlockSize / 2);
    // An odd last byte is half a sample and is left out: of 4001 bytes held, 4000 are measured.
    uint32_t left = wave.dataHeld - wave.dataHeld % 2;
    while (left > 0) {
        const size_t want = std::min<size_t>(left, BlockSize);
        // A short read gives up the whole measurement, so figures for part of a section are not
        // passed off as the section's.
        if (wave.ReadBody(reinterpret_cast<uint8_t*>(piece.data()), want) != want)
            return std::nullopt;
        level.Add(piece.data(), want / 2);
        speech.Add(piece.data(), want / 2);
        bass.Add(piece.data(), want / 2);
        left -= static_cast<uint32_t>(want);
    }
    return SectionSpeech{level.Finish(), speech.Result(), bass.Share()};
}

SpeechVerdict VerdictFor(double speechDbov)
{
    // The limits themselves count as usual: with −26 ± 3, both −29 and −23 dBov are Usual.
    if (speechDbov < UsualSpeechLevel - UsualSpeechRange)
        return SpeechVerdict::Quiet;
    if (speechDbov > UsualSpeechLevel + UsualSpeechRange)
        return SpeechVerdict::Loud;
    return SpeechVerdict::Usual;
}

LevelReadout ReadoutAt(const SectionSpeech& section, int32_t position)
{
    // Position −14 gives index 28 and −4 gives 8; the clamp keeps other positions inside the
    // table.
    const int index = std::clamp(-2 * position, 0, static_cast<int>(LevelTable.size()) - 1);
    LevelReadout readout;
    // The table's own peak, in 256ths of a sample step, stands when no gain can be applied below.
    readout.peakDbfs = 20.0 * std::log10(LevelTable[static_cast<size_t>(index)] / 256.0 / 32768.0);
    const auto setting = LevelFor(section.level, index);
    if (!setting || setting->gain == 0)
        return readout;
    // The gain is whole 256ths: the peak lands a little under the table's.
    const double gainDb = 20.0 * std::log10(setting->gain / 256.0);
    // With a peak of 8192 (−12.04 dBFS) and a gain of 512 (+6.02 dB), the readout is −6.02 dBFS.
    readout.peakDbfs = 20.0 * std::log10(static_cast<double>(section.level.Peak()) / 32768.0) + gainDb;
    if (section.speech.activeDbov)
        readout.speechDbov = LevelAfter(*setting, *section.speech.activeDbov);
    return readout;
}

int32_t PositionForUsualLevel(const SectionSpeech& section, int32_t lowest, int32_t highest, int32_t current)
{
    int32_t best = current;
    double bestDistance = 0.0;
    bool found = false;
    for (int32_t position = lowest; position <= highest; ++position) {
        const LevelReadout readout = ReadoutAt(section, position);
        if (!readout.speechDbov)
            continue;
        const double distance = std::abs(*readout.speechDbov - UsualSpeechLevel);
        // Positions rise, so <= lets the higher of two equal distances win. `found` admits the
        // first candidate, which could not beat the initial distance of 0.
        if (!found || distance <= bestDistance) {
            best = position;
            bestDistance = distance;
            found = true;
        }
    }
    return best;
}

std::optional<double> LoweredLevel(double speechDbov, int reductionPercent)
{
    // Clamped before the cast, since a negative percentage would become a huge unsigned number.
    const double factor = MixingFactor(static_cast<uint32_t>(std::clamp(reductionPercent, 0, 100)));
    if (factor <= 0.0)
        return std::nullopt;
    return speechDbov + 20.0 * std::log10(factor);
}

std::optional<SpeechSpan> SpeechSpanOf(const SpeechLevel& level, uint32_t lastSecond)
{
    if (!level.leadSamples || !level.tailSamples || level.rate == 0)
        return std::nullopt;
    const uint64_t first = *level.leadSamples;
    // One past the last active sample.
    const uint64_t last = level.samples - *level.tailSamples;
    SpeechSpan span;
    span.beginSeconds = static_cast<uint32_t>(std::min<uint64_t>(first / level.rate, lastSecond));
    // The end rounds up where the beginning rounds down. At 8000 Hz, with 80000 samples, a lead of
    // 12000 and a tail of 20000, speech runs from 1.5 s to 7.5 s and the span is 1 to 8.
    span.endSeconds = static_cast<uint32_t>(std::min<uint64_t>((last + level.rate - 1) / level.rate, lastSecond));
    return span;
}

} // namespace sonaris
