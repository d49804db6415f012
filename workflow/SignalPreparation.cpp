#include "SignalPreparation.h"

#include "PreparationChain.h"
#include "PreparationStreams.h"
#include "wave/Level.h"
#include "wave/Rate.h"
#include "wave/SampleStream.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace sonaris {

namespace {

// The headers after the RIFF size of a file of the chain: "WAVE", the format
// chunk of `formatChunkBytes` and the data chunk's header.
uint64_t HeaderBytesOf(uint32_t formatChunkBytes) { return 4 + 8 + uint64_t{formatChunkBytes} + 8; }

// The message AdjustLevel leaves for a signal that is (nearly) silent.
constexpr const char* kLevelTooLow = "AdjustLevel: Level too low (5)";
constexpr const char* kReadError = "Preparation: Error while reading data";

// Bytes read at a time: whole stereo frames, whole level blocks.
constexpr size_t kPieceBytes = 8 * BlockSize;

} // namespace

SignalPreparation::SignalPreparation(PcmBody& source, TargetType target)
    : source_(source),
      threads_(DefaultThreads()),
      plan_(PlanPhases(source.BodyFormat().channels, source.BodyFormat().samplesPerSec, false, target)),
      stereo_(plan_.Runs(Phase::Mono)),
      usedBytes_(source.BodyBytes() - source.BodyBytes() % (stereo_ ? 4 : 2)),
      filteredSamples_(usedBytes_ / (stereo_ ? 4 : 2))
{
    if (plan_.Runs(Phase::EvenRate))
        filteredSamples_ = std::min<size_t>(filteredSamples_, 1 + EvenGroupIn * EvenGroups());
}

bool SignalPreparation::TakesBody(uint64_t bodyBytes, uint32_t formatChunkBytes)
{
    return bodyBytes + HeaderBytesOf(formatChunkBytes) <= UINT32_MAX;
}

uint64_t SignalPreparation::EvenGroups() const
{
    // The interpolation writes a file with the headers of the file it reads.
    return EvenGroupsFitting(usedBytes_ / (stereo_ ? 4 : 2), HeaderBytesOf(source_.FormatChunkBytes()));
}

void InputLevelMeasure::Add(const int16_t* samples, size_t count)
{
    if (!stereo_) {
        measure_.Add(samples, count);
        return;
    }
    mono_.resize(count / 2);
    StereoToMono(samples, count / 2, mono_.data());
    measure_.Add(mono_.data(), mono_.size());
}

bool SignalPreparation::Supported() const
{
    // The format, rate and sample size are those Analyse accepted.
    return (source_.BodyFormat().channels == 1 || source_.BodyFormat().channels == 2) &&
           TakesBody(source_.BodyBytes(), source_.FormatChunkBytes());
}

uint32_t SignalPreparation::PreparedBytes() const
{
    uint64_t samples = usedBytes_ / (stereo_ ? 4 : 2);
    uint32_t rate = source_.BodyFormat().samplesPerSec;
    if (plan_.Runs(Phase::EvenRate)) {
        // The first sample starts the interpolation; whole groups follow.
        samples = EvenGroups() * EvenGroupOut;
        rate = EvenRateOf(rate);
    }
    return static_cast<uint32_t>(2 * (samples / (rate / 8000)));
}

template <typename Sink>
bool SignalPreparation::ForEachPiece(Sink&& sink, double progressFrom, double progressTo, std::string_view doing,
                                     const Progress& progress)
{
    // A recording on disk is read in place, through a view of its body; a
    // pipe or a device is read into a buffer.
    FileView view = source_.ViewBody();
    const bool inPlace = view.Mapped() && reinterpret_cast<uintptr_t>(view.data()) % alignof(int16_t) == 0;
    if (!inPlace && !source_.RewindBody())
        return false;
    // The kernels run from one buffer into another: on the same buffer
    // they could not be vectorised.
    std::vector<int16_t> piece(inPlace ? 0 : kPieceBytes / 2);
    std::vector<int16_t> mono(stereo_ ? kPieceBytes / 4 : 0);
    uint32_t done = 0;
    while (done < usedBytes_) {
        const auto want = static_cast<size_t>(std::min<uint32_t>(usedBytes_ - done, kPieceBytes));
        const int16_t* samples = piece.data();
        if (inPlace)
            samples = reinterpret_cast<const int16_t*>(view.data() + done);
        else if (source_.ReadBody(reinterpret_cast<uint8_t*>(piece.data()), want) != want)
            return false;
        done += static_cast<uint32_t>(want);
        if (stereo_) {
            Ran(Phase::Mono);
            StereoToMono(samples, want / 4, mono.data());
            sink(static_cast<const int16_t*>(mono.data()), want / 4);
        } else {
            sink(samples, want / 2);
        }
        // A recording cut short under the view reads as zeros from there.
        if (view.Damaged())
            return false;
        view.Drop(done);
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
    // On several threads, a recording read in place is prepared in pieces.
    FileView view = threads_ > 1 ? source_.ViewBody() : FileView();
    const bool split = view.Mapped() && reinterpret_cast<uintptr_t>(view.data()) % alignof(int16_t) == 0;
    StreamLevelMeasure inputMeasure;
    std::optional<LevelMeasure> measured;
    if (given_) {
        if (stereo_)
            Ran(Phase::Mono);
        measured = given_;
    } else if (split)
        measured = MeasureInPieces(view, progress);
    else if (ForEachPiece([&](const int16_t* samples, size_t count) { inputMeasure.Add(samples, count); }, 0.0, 0.2,
                          "measuring the level", progress))
        measured = inputMeasure.Finish();
    if (!measured) {
        error = kReadError;
        return false;
    }
    input_ = LevelFor(*measured, InputLevelIndex);
    if (!input_) {
        error = kLevelTooLow;
        return false;
    }

    StreamLevelMeasure preparedMeasure;
    const size_t first = begin / 2;
    const size_t last = end / 2;
    section.reserve(last > first ? last - first : 0);
    const bool read = split ? FilterInPieces(view, first, last, section, preparedMeasure, progress)
                            : Filtering(
                                  first, last,
                                  [&](const int16_t* samples, size_t count) {
                                      section.insert(section.end(), samples, samples + count);
                                  },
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
    // Filters from the first sample again with fresh stages, even for a late section, because the
    // filters' output depends on what came before. The sink may already have received pieces when
    // this fails.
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

void SignalPreparation::MarkFiltering()
{
    for (const Phase phase :
         {Phase::AdjustLevel, Phase::PreFilter, Phase::EvenRate, Phase::To8kHz, Phase::PostFilter, Phase::ExtraFilter})
        if (phase == Phase::AdjustLevel || phase == Phase::PreFilter || plan_.Runs(phase))
            Ran(phase);
}

template <typename OnSection>
bool SignalPreparation::Filtering(size_t first, size_t last, OnSection&& onSection, StreamLevelMeasure* measure,
                                  const Progress& progress)
{
    // The phases after the level adjustment, as the plan has them.
    PreparationStreams streams(plan_, source_.BodyFormat().samplesPerSec, kPieceBytes / 2);
    size_t position = 0;
    size_t fed = 0;
    return ForEachPiece(
        [&](const int16_t* mono, size_t count) {
            MarkFiltering();
            count = std::min(count, filteredSamples_ - fed);
            fed += count;
            if (count == 0)
                return;
            const int16_t* samples = streams.Process(mono, count, *input_);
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
