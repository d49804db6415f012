#pragma once

// The preparation of a recording for its target in memory: the same samples
// as the wizard's phases write from file to file, without their files. Two
// passes over the recording's body: the first measures its level; the
// second adjusts it, filters it, converts its rate to 8 kHz and measures the
// prepared signal, of which only a section is kept and then normalised.
// Memory stays that of the section, whatever the recording's length.

#include "ConversionState.h"
#include "PhasePlan.h"
#include "wave/FileHandle.h"
#include "wave/Level.h"
#include "wave/PcmBody.h"
#include "wave/SampleStream.h"
#include "wave/WaveFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonaris {

// The threads that each preparation in memory made from now on runs on (1
// at first): a recording is then prepared in pieces side by side, which
// gives the same samples as one piece after the other.
void SetPreparationThreads(unsigned threads);

// The level measurement of a preparation's first pass, made by a caller that
// reads the recording's frames itself: their mono samples measured as the
// preparation measures them, whatever the pieces they come in.
class InputLevelMeasure {
public:
    explicit InputLevelMeasure(uint16_t channels) : stereo_(channels == 2) { }
    // `count` samples of whole frames, interleaved.
    void Add(const int16_t* samples, size_t count);
    const LevelMeasure& Finish() { return measure_.Finish(); }

private:
    bool stereo_;
    std::vector<int16_t> mono_;
    StreamLevelMeasure measure_;
};

class SignalPreparation {
public:
    // Whether a body of `bodyBytes` bytes, in a WAVE file whose format chunk
    // takes `formatChunkBytes`, is prepared in memory: the file operations
    // leave every sample of it in files whose sizes fit 32 bits, but for the
    // 12/11 interpolation, whose result near 4 GiB is cut off as the
    // operation cuts it. A longer one takes the file chain.
    static bool TakesBody(uint64_t bodyBytes, uint32_t formatChunkBytes);

    // `source` is accepted as the wizard's source check accepts it: an
    // analysed WAVE file, or a decoded recording of the same form.
    SignalPreparation(PcmBody& source, TargetType target);

    // Whether the recording can be prepared in memory: mono or stereo, and
    // a body that TakesBody.
    bool Supported() const;
    // Bytes of the prepared 8 kHz 16-bit signal, known before any work.
    uint32_t PreparedBytes() const;

    // How far the preparation is (0 … 1) and what it does.
    using Progress = std::function<void(double within, std::string_view doing)>;

    // Prepares the recording and keeps the section from byte `begin` to byte
    // `end` (even offsets, `end` at most PreparedBytes()) of the normalised
    // signal in `section`. False with `error` as the wizard's log would state
    // the failure.
    bool Run(uint32_t begin, uint32_t end, std::vector<int16_t>& section, std::string& error,
             const Progress& progress = {});

    // What Stream passes on: the next `count` samples of the section.
    using SectionSink = std::function<void(const int16_t* samples, size_t count)>;

    // After a Run that succeeded: reads the recording once more and passes
    // the normalised section from byte `begin` to byte `end` to `sink`, a
    // piece at a time, for a caller that cannot hold it. False with `error`
    // set when the recording no longer reads to its end.
    bool Stream(uint32_t begin, uint32_t end, const SectionSink& sink, std::string& error);

    // Prepares on `threads` threads, side by side, pieces of about
    // `pieceSamples` mono samples each (rounded to whole groups of the rate
    // conversions; 0: the usual size). Only a recording read in place is
    // split; one read from a pipe is prepared piece after piece.
    void SplitInto(unsigned threads, size_t pieceSamples = 0);

    // The level of the recording measured by a caller that read it whole
    // already (a decoder finding its length), with an InputLevelMeasure:
    // Run then reads the recording only once.
    void UseInputLevel(const LevelMeasure& measured) { given_ = measured; }

    // The phases its streams are built from.
    const PhasePlan& plan() const { return plan_; }
    // The phases that have worked on samples so far (chunks are never
    // extracted: the body is read as it is).
    const PhasePlan& phasesRun() const { return ran_; }

private:
    // The groups of the 12/11 interpolation, as the operation converts them.
    uint64_t EvenGroups() const;
    void Ran(Phase phase) { ran_.runs[static_cast<size_t>(phase)] = true; }
    // Marks the phases of the pass after the level measurement as run.
    void MarkFiltering();

    // The pass after the level measurement: level adjustment, filters and
    // rate conversions; the samples from `first` to `last` of the prepared
    // signal go to `onSection`, all of them to `measure` when it is set.
    template <typename OnSection>
    bool Filtering(size_t first, size_t last, OnSection&& onSection, StreamLevelMeasure* measure,
                   const Progress& progress);

    // Reads the body once, passing it on as mono samples in pieces; false
    // when it ends before what it holds.
    template <typename Sink>
    bool ForEachPiece(Sink&& sink, double progressFrom, double progressTo, std::string_view doing,
                      const Progress& progress);

    static unsigned DefaultThreads();
    // The recording's mono samples from `from` to `to` into `mono` (which
    // may be left unused), pointing at them.
    const int16_t* MonoAt(const FileView& view, size_t from, size_t to, std::vector<int16_t>& mono) const;
    // The level measurement and the pass after it, in pieces side by side.
    std::optional<LevelMeasure> MeasureInPieces(FileView& view, const Progress& progress);
    bool FilterInPieces(FileView& view, size_t first, size_t last, std::vector<int16_t>& section,
                        StreamLevelMeasure& measure, const Progress& progress);

    PcmBody& source_;
    unsigned threads_;
    size_t pieceSamples_ = 0;
    PhasePlan plan_;
    PhasePlan ran_;
    bool stereo_;
    // The body's bytes that the chain uses: whole frames.
    uint32_t usedBytes_;
    // The mono samples that go through the filters and rate conversions:
    // all, but for those the 12/11 interpolation leaves out near 4 GiB.
    size_t filteredSamples_;
    std::optional<LevelMeasure> given_;
    // The two level adjustments, once Run has measured them.
    std::optional<LevelSetting> input_;
    std::optional<LevelSetting> normal_;
};

} // namespace sonaris
