/*
 * Wraps libebur128 to give integrated loudness, loudness range and true peak of interleaved 16-bit
 * frames. Frames are added block by block, and Result reads the figures from the library's state;
 * a figure that cannot be given stays unset.
 */
#include "Loudness.h"

#include <ebur128.h>

#include <cmath>

namespace sonaris {

namespace {

constexpr double kShortTermSeconds = 3.0;

// Silence makes the library report minus infinity with a success status, so the value is tested as
// well.
std::optional<double> Finite(int status, double value)
{
    if (status != EBUR128_SUCCESS || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

struct LoudnessMeter::State {
    ebur128_state* meter = nullptr;
    ~State()
    {
        if (meter)
            ebur128_destroy(&meter);
    }
    ebur128_state* get() const { return meter; }
};

LoudnessMeter::LoudnessMeter(unsigned channels, uint32_t rate)
    : state_(std::make_unique<State>()), channels_(channels), rate_(rate)
{
    // With no channels or no rate the meter stays null; ok() is then false, Add does nothing and
    // Result is empty.
    if (channels != 0 && rate != 0)
        state_->meter = ebur128_init(channels, rate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
}

// Defined here because the unique_ptr needs the complete State to delete it.
LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::ok() const { return state_->meter != nullptr; }

void LoudnessMeter::Add(const int16_t* samples, size_t frames)
{
    if (!ok() || frames == 0)
        return;
    ebur128_add_frames_short(state_->get(), samples, frames);
    frames_ += frames;
}

Loudness LoudnessMeter::Result() const
{
    Loudness loudness;
    if (!ok())
        return loudness;
    double integrated = 0.0;
    const int integratedStatus = ebur128_loudness_global(state_->get(), &integrated);
    loudness.integratedLufs = Finite(integratedStatus, integrated);
    // A range needs a 3 s block, and loudness to range over.
    if (loudness.integratedLufs && static_cast<double>(frames_) >= kShortTermSeconds * rate_) {
        double range = 0.0;
        const int rangeStatus = ebur128_loudness_range(state_->get(), &range);
        loudness.rangeLu = Finite(rangeStatus, range);
    }
    double peak = 0.0;
    for (unsigned channel = 0; channel < channels_; ++channel) {
        double channelPeak = 0.0;
        if (ebur128_true_peak(state_->get(), channel, &channelPeak) == EBUR128_SUCCESS && channelPeak > peak)
            peak = channelPeak;
    }
    // The peak is linear and the loudest channel's: 1.0 gives 0 dBTP, 0.5 about -6.02. Zero has no
    // logarithm.
    if (peak > 0.0)
        loudness.truePeakDbtp = 20.0 * std::log10(peak);
    return loudness;
}

} // namespace sonaris
