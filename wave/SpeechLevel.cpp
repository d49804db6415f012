// The speech level meter.

#include "SpeechLevel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace sonaris {

namespace {

constexpr double kFullScale = 32768.0;

double PowerDb(double power) { return 10.0 * std::log10(power / (kFullScale * kFullScale)); }

// The level of threshold j (2^j) in dB against full scale.
double ThresholdDb(int j) { return 20.0 * std::log10(std::ldexp(1.0, j) / kFullScale); }

} // namespace

SpeechLevelMeter::SpeechLevelMeter(uint32_t rate)
    : rate_(rate),
      decay_(rate == 0 ? 0.0 : std::exp(-1.0 / (EnvelopeSeconds * rate))),
      hangover_(static_cast<uint64_t>(std::llround(HangoverSeconds * rate))),
      tenthSamples_(std::max<uint64_t>(1, (rate + 5) / 10))
{
}

void SpeechLevelMeter::Reach(int reached, uint64_t at)
{
    for (int j = reached_; j < reached; ++j) {
        Threshold& t = thresholds_[static_cast<size_t>(j)];
        // The samples since its last run count as far as the hangover
        // reaches.
        if (t.seen) {
            t.active += std::min(at - t.last - 1, hangover_);
        } else {
            t.seen = true;
            t.first = at;
        }
        t.runStart = at;
    }
    for (int j = reached; j < reached_; ++j) {
        Threshold& t = thresholds_[static_cast<size_t>(j)];
        t.active += at - t.runStart;
        t.last = at - 1;
    }
    reached_ = reached;
}

void SpeechLevelMeter::Add(const int16_t* samples, size_t count)
{
    const double gain = 1.0 - decay_;
    for (size_t i = 0; i < count; ++i) {
        const int32_t value = samples[i];
        const int32_t magnitude = std::abs(value);
        peak_ = std::max(peak_, magnitude);
        const auto square = static_cast<uint64_t>(int64_t{value} * value);
        power_ += square;
        envelope1_ = decay_ * envelope1_ + gain * magnitude;
        envelope2_ = decay_ * envelope2_ + gain * envelope1_;
        // Thresholds 2^j for j below `reached` are met: the envelope's whole
        // part has more than j binary digits. The envelope is smooth, so
        // this seldom changes.
        const int reached = std::min(Thresholds, static_cast<int>(std::bit_width(static_cast<uint32_t>(envelope2_))));
        if (reached != reached_)
            Reach(reached, count_);
        ++count_;
        tenthPower_ += square;
        if (++inTenth_ == tenthSamples_) {
            tenths_[static_cast<size_t>(tenthsDone_ % tenths_.size())] = tenthPower_;
            ++tenthsDone_;
            inTenth_ = 0;
            tenthPower_ = 0;
            if (tenthsDone_ >= tenths_.size()) {
                uint64_t window = 0;
                for (const uint64_t tenth : tenths_)
                    window += tenth;
                quietest_ = quietest_ ? std::min(*quietest_, window) : window;
            }
        }
    }
}

SpeechLevel SpeechLevelMeter::Result() const
{
    SpeechLevel level;
    level.rate = rate_;
    level.samples = count_;
    level.peak = peak_;
    if (peak_ == 0)
        return level;
    level.peakDbfs = 20.0 * std::log10(peak_ / kFullScale);
    const auto power = static_cast<double>(power_);
    level.longTermDbov = PowerDb(power / static_cast<double>(count_));
    if (quietest_ && *quietest_ > 0)
        level.noiseFloorDbfs =
            PowerDb(static_cast<double>(*quietest_) / static_cast<double>(tenths_.size() * tenthSamples_));

    // Every threshold as if the signal ended here: a run still going ends
    // with the last sample, and the hangover after the last run counts as
    // far as the signal goes.
    std::array<Threshold, Thresholds> ended = thresholds_;
    std::array<uint64_t, Thresholds> active{};
    for (int j = 0; j < Thresholds; ++j) {
        Threshold& t = ended[static_cast<size_t>(j)];
        if (j < reached_) {
            t.active += count_ - t.runStart;
            t.last = count_ - 1;
        }
        active[static_cast<size_t>(j)] = t.seen ? t.active + std::min(count_ - 1 - t.last, hangover_) : 0;
    }
    auto levelAt = [&](int j) { return PowerDb(power / static_cast<double>(active[static_cast<size_t>(j)])); };
    auto excessAt = [&](int j) { return levelAt(j) - ThresholdDb(j); };

    // The first threshold whose level stands no more than the margin above
    // it, or that nothing reached.
    int j = 0;
    while (j < Thresholds && active[static_cast<size_t>(j)] != 0 && excessAt(j) > MarginDb)
        ++j;
    if (j == 0 && active[0] == 0)
        return level;
    double activeDb = 0.0;
    int edge = 0;
    if (j == 0) {
        activeDb = levelAt(0);
    } else if (j == Thresholds || active[static_cast<size_t>(j)] == 0) {
        activeDb = levelAt(j - 1);
        edge = j - 1;
    } else {
        const double above = excessAt(j - 1);
        const double below = excessAt(j);
        const double share = (above - MarginDb) / (above - below);
        activeDb = levelAt(j - 1) + share * (levelAt(j) - levelAt(j - 1));
        edge = j - 1;
    }
    level.activeDbov = activeDb;
    level.activity = std::min(1.0, std::pow(10.0, (*level.longTermDbov - activeDb) / 10.0));
    const Threshold& t = ended[static_cast<size_t>(edge)];
    level.leadSamples = t.first;
    level.tailSamples = count_ - 1 - t.last;
    return level;
}

} // namespace sonaris
