#pragma once

// The streams of the preparation after the level adjustment, as a plan has
// them, fed a piece of the levelled mono signal at a time: the pre-filter,
// the 12/11 interpolation, the averaging to 8 kHz, the post-filter and the
// extra filter. Shared by the preparation of a whole recording and that of
// its pieces side by side.

#include "PhasePlan.h"
#include "PreparationChain.h"
#include "wave/Level.h"
#include "wave/Rate.h"
#include "wave/SampleStream.h"

#include <optional>
#include <vector>

namespace sonaris {

class PreparationStreams {
public:
    // Mono samples in one piece at most.
    PreparationStreams(const PhasePlan& plan, uint32_t rate, size_t mostIn)
        : preFilter_(PreFilterSetting.f1, PreFilterSetting.f2, rate, PreFilterSetting.order),
          levelled_(mostIn),
          even_(EvenRateStream::MostOut(mostIn))
    {
        if (plan.Runs(Phase::EvenRate)) {
            evenRate_.emplace();
            rate = EvenRateOf(rate);
        }
        if (plan.Runs(Phase::To8kHz))
            average_.emplace(rate / 8000);
        if (plan.Runs(Phase::PostFilter))
            postFilter_.emplace(PostFilterSetting.f1, PostFilterSetting.f2, 8000, PostFilterSetting.order);
        if (plan.Runs(Phase::ExtraFilter))
            extraFilter_.emplace(ExtraFilterSetting.f1, ExtraFilterSetting.f2, 8000, ExtraFilterSetting.order);
    }

    // Adjusts the level of `count` mono samples and passes them through the
    // streams; the prepared samples that come out stay in the streams'
    // buffers until the next call: `count` is set to their number.
    const int16_t* Process(const int16_t* mono, size_t& count, const LevelSetting& level)
    {
        int16_t* samples = levelled_.data();
        ApplyLevel(mono, count, level.dc, level.gain, samples);
        preFilter_.Process(samples, count, samples);
        if (evenRate_) {
            count = evenRate_->Process(samples, count, even_.data());
            samples = even_.data();
        }
        if (average_)
            count = average_->Process(samples, count, samples);
        if (postFilter_)
            postFilter_->Process(samples, count, samples);
        if (extraFilter_)
            extraFilter_->Process(samples, count, samples);
        return samples;
    }

private:
    FilterStream preFilter_;
    std::optional<EvenRateStream> evenRate_;
    std::optional<AverageStream> average_;
    std::optional<FilterStream> postFilter_;
    std::optional<FilterStream> extraFilter_;
    std::vector<int16_t> levelled_;
    std::vector<int16_t> even_;
};

} // namespace sonaris
