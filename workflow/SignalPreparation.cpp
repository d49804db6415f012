#include "SignalPreparation.h"

#include "PreparationChain.h"
#include "wave/Level.h"
#include "wave/Rate.h"
#include "wave/SampleStream.h"

#include <algorithm>
#include <optional>

namespace sonaris {

namespace {

// The message AdjustLevel leaves for a signal that is (nearly) silent.
constexpr const char* kLevelTooLow = "AdjustLevel: Level too low (5)";
constexpr const char* kReadError = "Preparation: Error while reading data";

// Bytes read at a time: whole stereo frames, whole level blocks.
constexpr size_t kPieceBytes = 8 * BlockSize;

} // namespace

SignalPreparation::SignalPreparation(WaveFile& source, TargetType target)
    : source_(source),
      plan_(PlanPhases(source.format.channels, source.format.samplesPerSec, false, target)),
      stereo_(plan_.Runs(Phase::Mono)),
      usedBytes_(source.dataHeld - source.dataHeld % (stereo_ ? 4 : 2))
{
}

bool SignalPreparation::Supported() const
{
    // The format, rate and sample size are those Analyse accepted.
    return (source_.format.channels == 1 || source_.format.channels == 2) && source_.dataHeld <= LongestBody;
}

uint32_t SignalPreparation::PreparedBytes() const
{
    uint64_t samples = usedBytes_ / (stereo_ ? 4 : 2);
    uint32_t rate = source_.format.samplesPerSec;
    if (plan_.Runs(Phase::EvenRate)) {
        // The first sample starts the interpolation; whole groups follow.
        samples = samples == 0 ? 0 : (samples - 1) / EvenGroupIn * EvenGroupOut;
        rate = EvenRateOf(rate);
    }
    return static_cast<uint32_t>(2 * (samples / (rate / 8000)));
}

template <typename Sink>
bool SignalPreparation::ForEachPiece(Sink&& sink, double progressFrom, double progressTo, std::string_view doing,
                                     const Progress& progress)
{
    if (!source_.RewindBody())
        return false;
    // The kernels run from one buffer into another: on the same buffer
    // they could not be vectorised.
    std::vector<int16_t> piece(kPieceBytes / 2);
    std::vector<int16_t> mono(stereo_ ? kPieceBytes / 4 : 0);
    uint32_t done = 0;
    while (done < usedBytes_) {
        const auto want = static_cast<size_t>(std::min<uint32_t>(usedBytes_ - done, kPieceBytes));
        if (source_.ReadBody(reinterpret_cast<uint8_t*>(piece.data()), want) != want)
            return false;
        done += static_cast<uint32_t>(want);
        if (stereo_) {
            Ran(Phase::Mono);
            StereoToMono(piece.data(), want / 4, mono.data());
            sink(static_cast<const int16_t*>(mono.data()), want / 4);
        } else {
            sink(static_cast<const int16_t*>(piece.data()), want / 2);
        }
        if (progress)
            progress(progressFrom + (progressTo - progressFrom) * done / usedBytes_, doing);
    }
    return true;
}

bool SignalPreparation::Run(uint32_t begin, uint32_t end, std::vector<int16_t>& section, std::string& error,
                            const Progress& progress)
{
    section.clear();
    // The DC correction and level adjustment needs the level of the whole
    // recording before it changes the first sample.
    StreamLevelMeasure inputMeasure;
    if (!ForEachPiece([&](const int16_t* samples, size_t count) { inputMeasure.Add(samples, count); }, 0.0, 0.2,
                      "measuring the level", progress)) {
        error = kReadError;
        return false;
    }
    input_ = LevelFor(inputMeasure.Finish(), InputLevelIndex);
    if (!input_) {
        error = kLevelTooLow;
        return false;
    }

    StreamLevelMeasure preparedMeasure;
    const size_t first = begin / 2;
    const size_t last = end / 2;
    section.reserve(last > first ? last - first : 0);
    const bool read = Filtering(
        first, last,
        [&](const int16_t* samples, size_t count) { section.insert(section.end(), samples, samples + count); },
        &preparedMeasure, progress);
    if (!read) {
        section.clear();
        error = kReadError;
        return false;
    }

    if (progress)
        progress(0.95, "normalising");
    normal_ = LevelFor(preparedMeasure.Finish(), NormalLevelIndex);
    if (!normal_) {
        section.clear();
        error = kLevelTooLow;
        return false;
    }
    Ran(Phase::Normalise);
    ApplyLevel(section.data(), section.size(), normal_->dc, normal_->gain, section.data());
    return true;
}

bool SignalPreparation::Stream(uint32_t begin, uint32_t end, const SectionSink& sink, std::string& error)
{
    if (!input_ || !normal_) {
        error = kReadError;
        return false;
    }
    std::vector<int16_t> normalised(EvenRateStream::MostOut(kPieceBytes / 2));
    const bool read = Filtering(begin / 2, end / 2,
                                [&](const int16_t* samples, size_t count) {
                                    ApplyLevel(samples, count, normal_->dc, normal_->gain, normalised.data());
                                    sink(normalised.data(), count);
                                },
                                nullptr, {});
    if (!read)
        error = kReadError;
    return read;
}

template <typename OnSection>
bool SignalPreparation::Filtering(size_t first, size_t last, OnSection&& onSection, StreamLevelMeasure* measure,
                                  const Progress& progress)
{
    // The phases after the level adjustment, as the plan has them.
    uint32_t rate = source_.format.samplesPerSec;
    FilterStream preFilter(PreFilterSetting.f1, PreFilterSetting.f2, rate, PreFilterSetting.order);
    std::optional<EvenRateStream> evenRate;
    if (plan_.Runs(Phase::EvenRate)) {
        evenRate.emplace();
        rate = EvenRateOf(rate);
    }
    std::optional<AverageStream> average;
    if (plan_.Runs(Phase::To8kHz))
        average.emplace(rate / 8000);
    std::optional<FilterStream> postFilter;
    if (plan_.Runs(Phase::PostFilter))
        postFilter.emplace(PostFilterSetting.f1, PostFilterSetting.f2, 8000, PostFilterSetting.order);
    std::optional<FilterStream> extraFilter;
    if (plan_.Runs(Phase::ExtraFilter))
        extraFilter.emplace(ExtraFilterSetting.f1, ExtraFilterSetting.f2, 8000, ExtraFilterSetting.order);

    std::vector<int16_t> levelled(kPieceBytes / 2);
    std::vector<int16_t> even(EvenRateStream::MostOut(kPieceBytes / 2));
    size_t position = 0;
    return ForEachPiece(
        [&](const int16_t* mono, size_t count) {
            int16_t* samples = levelled.data();
            Ran(Phase::AdjustLevel);
            ApplyLevel(mono, count, input_->dc, input_->gain, samples);
            Ran(Phase::PreFilter);
            preFilter.Process(samples, count, samples);
            if (evenRate) {
                Ran(Phase::EvenRate);
                count = evenRate->Process(samples, count, even.data());
                samples = even.data();
            }
            if (average) {
                Ran(Phase::To8kHz);
                count = average->Process(samples, count, samples);
            }
            if (postFilter) {
                Ran(Phase::PostFilter);
                postFilter->Process(samples, count, samples);
            }
            if (extraFilter) {
                Ran(Phase::ExtraFilter);
                extraFilter->Process(samples, count, samples);
            }
            if (measure)
                measure->Add(samples, count);
            // The part of the section in this piece.
            const size_t from = std::clamp(first, position, position + count);
            const size_t to = std::clamp(last, position, position + count);
            if (to > from)
                onSection(static_cast<const int16_t*>(samples + (from - position)), to - from);
            position += count;
        },
        0.2, 0.95, "filtering and rate conversion", progress);
}

} // namespace sonaris
