#include "Preparation.h"

#include "PhasePlan.h"
#include "PreparationChain.h"
#include "Step4Page.h"
#include "TargetFacts.h"
#include "platform/Files.h"

#include <filesystem>
#include <system_error>

namespace sonaris {

namespace {

constexpr const char* kPrefix = "Step3";
constexpr TextId kPassedText{10127};

// The limits belong to the finer spacing: 60 seconds still gives 1, 61 to 180 give 5, and 181
// gives 10.
uint32_t TickSpacing(uint32_t seconds)
{
    if (seconds > 180)
        return 10;
    if (seconds > 60)
        return 5;
    return 1;
}

int Apply(WaveFile& wave, const std::string& dest, const FilterSetting& filter)
{
    return wave.Filter(dest, filter.f1, filter.f2, filter.order, 0);
}

} // namespace

// The flag alone is not enough: with a single source, channel 0 is used even if secondPass is set.
bool Preparation::InSecondPass() const
{
    const ConversionState& s = wizard_.state;
    return s.sourceCount == 2 && s.secondPass;
}

Channel& Preparation::PassChannel() { return wizard_.state.channels[InSecondPass() ? 1 : 0]; }

bool Preparation::ArmTimer(int milliseconds)
{
    if (timer_->Start(milliseconds))
        return true;
    // The line names the timer number the system gave, which is none.
    wizard_.log().Error(kPrefix, Format("Error when starting timer %d, phase %d", 0, phase));
    wizard_.ShowStatus(Status::Failure);
    return false;
}

void Preparation::Start()
{
    ConversionState& s = wizard_.state;
    maxSelection = MaxSelectionLength(s.targetType);
    Channel& channel = PassChannel();
    sourceFile = channel.sourceFile;
    selBegin = channel.selBegin;
    selEnd = channel.selEnd;
    selLength = selEnd - selBegin;
    if (InSecondPass()) {
        // The second source can be no longer than the first one's selection.
        maxSelection = s.channels[0].SelectionLength();
        if (selLength > maxSelection) {
            selLength = maxSelection;
            selEnd = selBegin + maxSelection;
            channel.selEnd = selEnd;
        }
    }
    const bool prepared = !channel.preparedFile.empty();

    if (prepared) {
        workFile = s.PathOf(InSecondPass() ? TempFile::Res2 : TempFile::Res1);
        phase = FinalPhase;
    } else {
        workFile = sourceFile;
        phase = 0;
    }

    wizard_.SetNavigation(Nav::None);
    if (ArmTimer(PhaseDelayMs)) {
        wizard_.ShowStatus(Status::Empty);
        listCount = 0;
        if (phase == 0)
            view_.CreatePhaseLists();
    }

    // The levels step starts from its defaults.
    s.channels[0].level = LevelRules::DefaultLevel;
    s.channels[1].level = LevelRules::DefaultLevel;
    Step4Page::StoreDelay(wizard_, nullptr, 0, {});
    s.reduction1 = LevelRules::DefaultReduction;
}

// After a failure the phase keeps its number and the timer stays off, so the chain stands still.
// Between successful phases the wait cursor stays on; finishing, a failed phase or a timer that
// does not start takes it off.
void Preparation::Tick()
{
    if (phase == Finished)
        return;
    timer_->Stop();
    wizard_.window.SetWaitCursor(true);

    WaveFile& wave = wizard_.state.wave;
    int formatRead = 0;
    Outcome outcome = Outcome::Failed;
    // Opened and analysed anew on each tick, because the previous phase may have changed workFile
    // and RunPhase decides by the operations allowed for the current file.
    if (wave.Open(workFile) && wave.Analyse(formatRead))
        outcome = RunPhase();
    else
        Fail(wave.lastError);

    if (outcome == Outcome::Failed) {
        wizard_.ShowStatus(Status::Failure);
        wizard_.window.SetWaitCursor(false);
        return;
    }
    if (phase == Finished) {
        wizard_.window.SetWaitCursor(false);
        return;
    }
    // The longer delay before FinalPhase keeps the completed phase lists on screen, since that
    // phase removes them.
    if (!ArmTimer(phase == FinalPhase ? FinalDelayMs : PhaseDelayMs))
        wizard_.window.SetWaitCursor(false);
}

Preparation::Outcome Preparation::Fail(const std::string& text)
{
    wizard_.log().Error(kPrefix, text);
    return Outcome::Failed;
}

// The status texts must be numbered in phase order, as the label is the first one's number plus
// the phase: phase 3 shows the text three after FirstPhase. The operation is a plain function
// pointer, so the lambdas passed in cannot capture anything.
Preparation::Outcome Preparation::RunOperation(const char* logName, const char* outputName,
                                               int (*operation)(WaveFile&, const std::string&))
{
    ConversionState& s = wizard_.state;
    const TextId label = Text(TextNumber(Status::FirstPhase) + phase);
    wizard_.ShowStatus(label);
    wizard_.log().Write(kPrefix, std::string(logName) + " ...");
    // The operation still reads the file that Tick opened in the wave object; workFile already
    // names the output, which the next tick opens.
    workFile = s.PathOf(outputName);
    if (!operation(s.wave, workFile))
        return Fail(s.wave.lastError);

    wizard_.log().Write(kPrefix, std::string(logName) + " passed");
    // Must be tested before the phase is counted on. Once this is recorded, a later Start for the
    // same channel skips the chain.
    if (phase == 8)
        PassChannel().preparedFile = workFile;
    view_.AddPhaseEntry(listCount, label, kPassedText);
    // Counts rows, not phases, because a skipped phase adds none: if phases 0 and 1 are skipped,
    // phase 2 gets row 0.
    ++listCount;
    ++phase;
    return Outcome::Passed;
}

namespace {

// One phase of the file chain: its name in the log, its file, the operation,
// and the bit that the analysed file must have for it. A phase that the plan
// does not run is skipped, to the phase after it or, for the 8 kHz
// conversion, past the post filter that belongs to it; a phase that the plan
// runs on a file without its bit fails with `missing` where there is one.
struct FileStep {
    const char* logName;
    const char* output; // nullptr: the pass's prepared file
    int (*operation)(WaveFile&, const std::string&);
    uint32_t bit;
    const char* missing;
    int skipTo;
};

const FileStep kFileSteps[PhaseCount] = {
    {"Chunk extraction", TempFile::Chunk, [](WaveFile& w, const std::string& out) { return w.ExtractChunks(out); },
     CanExtractChunks, nullptr, 1},
    {"Mono conversion", TempFile::Mono, [](WaveFile& w, const std::string& out) { return w.ConvertToMono(out); },
     CanConvertToMono, nullptr, 2},
    {"DC correction and level adjustment", TempFile::Level,
     [](WaveFile& w, const std::string& out) { return w.AdjustLevel(out, InputLevelIndex); }, CanAdjustLevel, nullptr,
     3},
    {"Pre Filtering", TempFile::PreFilter,
     [](WaveFile& w, const std::string& out) { return Apply(w, out, PreFilterSetting); }, CanFilter, nullptr, 4},
    {"Sample rate conversion 12/11", TempFile::Freq1,
     [](WaveFile& w, const std::string& out) { return w.ConvertToEven(out); }, CanConvertToEven, nullptr, 5},
    // A source already at 8000 Hz needs no post filter.
    {"Sample rate conversion", TempFile::Freq, [](WaveFile& w, const std::string& out) { return w.ConvertTo8kHz(out); },
     CanConvertTo8kHz, nullptr, 7},
    {"Post Filtering", TempFile::PostFilter,
     [](WaveFile& w, const std::string& out) { return Apply(w, out, PostFilterSetting); }, CanFilter,
     "Unable to perform post filtering", 7},
    {"Extra Filtering", TempFile::Filter,
     [](WaveFile& w, const std::string& out) { return Apply(w, out, ExtraFilterSetting); }, CanFilter,
     "Unable to perform extra filtering", 8},
    {"Normalise level", nullptr,
     [](WaveFile& w, const std::string& out) { return w.AdjustLevel(out, NormalLevelIndex); }, CanAdjustLevel,
     "Level flag expected, but not set.", Preparation::FinalPhase},
};

} // namespace

Preparation::Outcome Preparation::RunPhase()
{
    ConversionState& s = wizard_.state;
    const uint32_t ops = s.wave.allowedOps;
    if (phase == FinalPhase) {
        if (!(ops & CanConvertToALaw))
            return Fail("Ready flag expected, but not set.");
        return FinishPreparation();
    }
    if (phase < 0 || phase >= PhaseCount)
        return Outcome::Skipped;
    // The plan is made from the source as its first phase finds it.
    if (phase == 0 || !plan_)
        plan_ = PlanPhases(s.wave.format.channels, s.wave.format.samplesPerSec, (ops & CanExtractChunks) != 0,
                           s.targetType);
    const FileStep& step = kFileSteps[phase];
    const auto current = static_cast<Phase>(phase);
    if (!plan_->Runs(current)) {
        if (current == Phase::ExtraFilter)
            CopyWithoutExtraFilter();
        phase = step.skipTo;
        return Outcome::Skipped;
    }
    if (!(ops & step.bit)) {
        if (step.missing)
            return Fail(step.missing);
        phase = step.skipTo;
        return Outcome::Skipped;
    }
    return RunOperation(step.logName, step.output ? step.output : (s.secondPass ? TempFile::Res2 : TempFile::Res1),
                        step.operation);
}

void Preparation::CopyWithoutExtraFilter()
{
    // The targets without the extra filter take the file as it is. A failed
    // copy shows as a failed Open on the next tick: a part of a copy must not
    // pass for the whole, so it is removed.
    ConversionState& s = wizard_.state;
    const std::string previous = workFile;
    workFile = s.PathOf(TempFile::Filter);
    std::error_code error;
    namespace fs = std::filesystem;
    if (!ReplaceWithCopy(previous, workFile) && fs::is_regular_file(fs::symlink_status(PathFromUtf8(workFile), error)))
        RemoveFile(workFile);
}

Preparation::Outcome Preparation::FinishPreparation()
{
    ConversionState& s = wizard_.state;
    view_.DestroyPhaseLists();
    totalBytes = s.wave.GetDataSize();
    // A reference, so that a shortened end reaches the channel and not only the page's copy.
    uint32_t& stateEnd = PassChannel().selEnd;
    if (totalBytes < stateEnd) {
        selLength = totalBytes;
        selEnd = totalBytes;
        stateEnd = totalBytes;
    }
    // Every duration is rounded down on its own, so they need not add up: a selection from 1.9 to
    // 3.1 seconds shows positions 1 and 3 but a length of 1.
    const uint32_t seconds = totalBytes / BytesPerSecond;
    view_.SetUpTrimmingView(seconds, TickSpacing(seconds), selBegin / BytesPerSecond, selEnd / BytesPerSecond,
                            selLength / BytesPerSecond);
    wizard_.ShowStatus(Status::Idle);
    if (s.playbackAvailable) {
        wizard_.window.ClosePlayerPanel();
        wizard_.window.OpenPlayerPanel();
    }
    wizard_.SetNavigation(Nav::Both);
    phase = Finished;
    return Outcome::Passed;
}

} // namespace sonaris
