// The data preparation of step 3: its phases, timers, failures and the final
// phase that sets up the trimming view.

#include "WorkflowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAreArray;

namespace {

// Next opens step 3 and arms a timer, each tick does one phase and arms the next, and RunTimers
// plays the ticks until none is pending. Tests can therefore look at the wizard before the first
// tick, break the timer between phases or compare the whole log afterwards. Tests with a table
// mostly give each case a session of its own, since files and state left by one preparation would
// change the next.
class Preparing : public HeadlessTest {
protected:
    // Valid only while the page of step 3 is open, because the preparation belongs to that page.
    Preparation& preparation() { return wizard.step3()->preparation; }

    // Step 3 opened for one source, the preparation not yet ticked.
    void OpenStep3(TargetType target, const std::string& source)
    {
        ToStep2(target);
        ChooseSources(source);
        wizard.Next();
    }

    std::string MonoSource(double seconds = 2.0) { return WriteSource("source.wav", 1, 8000, seconds); }
};

// A phase that does its work logs one line before and one after. A phase that is skipped logs
// nothing, so it is simply left out of the names.
std::vector<std::string> PhaseLines(std::initializer_list<const char*> names)
{
    std::vector<std::string> lines;
    for (const char* name : names) {
        lines.push_back(std::string("Step3: ") + name + " ...");
        lines.push_back(std::string("Step3: ") + name + " passed");
    }
    return lines;
}

// `entries` are the numbers shown in the phase list, in order, and `phaseLines` are the log lines
// of the phases that do work.
struct TargetCase {
    TargetType target;
    std::vector<int> entries;
    std::vector<std::string> phaseLines;
};

TEST_F(Preparing, MonoSourceAt8kHzRunsItsPhasesPerTarget)
{
    // A mono source at 8 kHz needs no chunk, channel or rate conversion, so the targets differ in
    // one point: KOR adds the extra filtering.
    const TargetCase cases[] = {
        {TargetType::Moh,
         {10115, 10116, 10121},
         PhaseLines({"DC correction and level adjustment", "Pre Filtering", "Normalise level"})},
        {TargetType::Kor,
         {10115, 10116, 10120, 10121},
         PhaseLines({"DC correction and level adjustment", "Pre Filtering", "Extra Filtering", "Normalise level"})},
        {TargetType::KorHq,
         {10115, 10116, 10121},
         PhaseLines({"DC correction and level adjustment", "Pre Filtering", "Normalise level"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // A new session has its own folder. The checks for missing files below would otherwise
        // find those of the target before.
        Session run;
        HeadlessWizard& w = run.wizard;
        const std::string source = run.Path("source.wav");
        WaveBuilder().Pcm(1, 8000).Data(Tone(2.0, 8000, 1)).WriteTo(source);
        ASSERT_TRUE(run.ToStep2WithSource(c.target, source));
        const size_t before = run.LogLines().size();
        w.Next();
        // The lists are visible between Next and the last tick, and hidden again once the
        // preparation has finished.
        EXPECT_TRUE(w.phaseListsShown);
        w.RunTimers();

        EXPECT_THAT(w.phaseEntries, ElementsAreArray(c.entries));
        EXPECT_TRUE(w.step3()->preparation.IsFinished());
        EXPECT_EQ(run.state.channels[0].preparedFile, run.Path("_temp_res1.wav"));
        EXPECT_EQ(w.status, Status::Idle);
        EXPECT_EQ(w.navigationCode(), Nav::Both);
        EXPECT_FALSE(w.phaseListsShown);
        EXPECT_FALSE(w.waitCursor);

        std::vector<std::string> expected = {"StepInfo: Step 3 requested", "Step2: Dialog closed",
                                             "Step3: Dialog entered", "Dialog: Next 0, Back 0"};
        expected.insert(expected.end(), c.phaseLines.begin(), c.phaseLines.end());
        expected.push_back("Dialog: Next 1, Back 1");
        EXPECT_THAT(run.LogFrom(before), ElementsAreArray(expected));

        namespace fs = std::filesystem;
        const fs::path d = run.dir.path();
        // The files on disk show which phases wrote something. The filter file exists for every
        // target, even where no extra filtering is logged, because the next phase reads it in each
        // case.
        for (const char* name : {TempFile::Level, TempFile::PreFilter, TempFile::Filter, TempFile::Res1})
            EXPECT_TRUE(fs::exists(d / name)) << name;
        for (const char* name :
             {TempFile::Chunk, TempFile::Mono, TempFile::Freq1, TempFile::Freq, TempFile::PostFilter, TempFile::Res2})
            EXPECT_FALSE(fs::exists(d / name)) << name;
        // Other targets take the pre-filtered file as it is.
        if (c.target != TargetType::Kor)
            EXPECT_EQ(ReadFile(d / TempFile::Filter), ReadFile(d / TempFile::PreFilter));
        else
            EXPECT_NE(ReadFile(d / TempFile::Filter), ReadFile(d / TempFile::PreFilter));
    }
}

TEST_F(Preparing, ExtraChunkStartsWithChunkExtraction)
{
    // The additional chunk stands between the format and the data, so the data does not start
    // where a canonical header ends. One phase has to extract it before the others can work.
    WaveBuilder()
        .Pcm(1, 8000)
        .Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'x', 'y', 'z', 'w'})
        .Data(Tone(2.0, 8000, 1))
        .WriteTo(Path("tagged.wav"));
    OpenStep3(TargetType::Moh, Path("tagged.wav"));
    const size_t before = LogSize();
    wizard.RunTimers();
    EXPECT_THAT(wizard.phaseEntries, ElementsAreArray({10113, 10115, 10116, 10121}));
    const auto log = LogFrom(before);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Step3: Chunk extraction ...");
    EXPECT_TRUE(Exists(TempFile::Chunk));
    EXPECT_TRUE(preparation().IsFinished());
}

TEST_F(Preparing, PhasesAre100msApartAnd2000msBeforeTheFinalPhase)
{
    OpenStep3(TargetType::Moh, MonoSource());
    wizard.RunTimers();
    // Start, then phases 0, 1, 2, 3, 4, 5 and the copy of 7 arm 100 ms; phase 8 arms 2000 ms.
    std::vector<std::pair<int, int>> expected(8, {7, 100});
    // Eight short waits come before the long one, and the final phase arms nothing, so these nine
    // starts are the complete list.
    expected.emplace_back(7, 2000);
    EXPECT_THAT(wizard.timerStarts, ElementsAreArray(expected));
}

TEST_F(Preparing, StereoSourceGoesThroughEveryConversion)
{
    // Two channels at 22050 Hz need both a channel and a rate conversion. The list gains 10114 and
    // 10117 to 10119 compared with a mono source at 8 kHz.
    OpenStep3(TargetType::Moh, WriteSource("stereo.wav", 2, 22050, 1.5));
    wizard.RunTimers();
    EXPECT_THAT(wizard.phaseEntries, ElementsAreArray({10114, 10115, 10116, 10117, 10118, 10119, 10121}));
    // Nine waits of 100 ms, one more than for a mono source at 8 kHz, since one more phase takes a
    // tick of its own.
    std::vector<std::pair<int, int>> expected(9, {7, 100});
    expected.emplace_back(7, 2000);
    EXPECT_THAT(wizard.timerStarts, ElementsAreArray(expected));
    EXPECT_TRUE(preparation().IsFinished());
}

TEST_F(Preparing, TimerThatCannotStartAtTheBeginningStopsEverything)
{
    const std::string source = MonoSource();
    ToStep2(TargetType::Moh);
    ChooseSources(source);
    // The mixing settings are moved away from their defaults before step 3 opens, so that the
    // reset checked at the end is visible even though no phase runs.
    state.channels[0].level = -4;
    state.channels[1].level = -5;
    state.delay2 = 32000;
    state.reduction1 = 30;
    // The timer has to be broken before Next, because opening step 3 already starts it.
    wizard.brokenTimers = {Preparation::TimerId};
    const size_t before = LogSize();
    wizard.Next();
    wizard.RunTimers();

    EXPECT_THAT(LogFrom(before),
                ElementsAreArray({"StepInfo: Step 3 requested", "Step2: Dialog closed", "Step3: Dialog entered",
                                  "Dialog: Next 0, Back 0", "Step3: #Error when starting timer 0, phase 0"}));
    EXPECT_EQ(wizard.status, Status::Failure);
    EXPECT_EQ(wizard.navigationCode(), Nav::None);
    EXPECT_FALSE(wizard.phaseListsShown);
    // With no timer running, RunTimers has nothing to tick and the preparation stays at its first
    // phase.
    EXPECT_EQ(preparation().phase, 0);
    // The mixing settings are reset all the same.
    EXPECT_EQ(state.channels[0].level, -7);
    EXPECT_EQ(state.channels[1].level, -7);
    EXPECT_EQ(state.delay2, 0u);
    EXPECT_EQ(state.reduction1, 100);
}

struct RearmCase {
    int breakBeforePhase; // the timer breaks before the tick of this phase
    std::vector<std::string> lines;
};

TEST_F(Preparing, TimerThatCannotBeRearmedStopsAfterThePhase)
{
    // The error names the phase that would have come next. Breaking the timer before the tick of
    // phase 2 still lets that phase finish and log its success; the counter moves to 3, and only
    // then does the start fail.
    const RearmCase cases[] = {
        {0, {"Step3: #Error when starting timer 0, phase 1"}},
        {2,
         {"Step3: DC correction and level adjustment ...", "Step3: DC correction and level adjustment passed",
          "Step3: #Error when starting timer 0, phase 3"}},
        {8,
         {"Step3: Normalise level ...", "Step3: Normalise level passed",
          "Step3: #Error when starting timer 0, phase 9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.breakBeforePhase);
        Session run;
        HeadlessWizard& w = run.wizard;
        WaveBuilder().Pcm(1, 8000).Data(Tone(2.0, 8000, 1)).WriteTo(run.Path("source.wav"));
        ASSERT_TRUE(run.ToStep2WithSource(TargetType::Moh, run.Path("source.wav")));
        w.Next();
        // The phases up to the break are ticked by hand, because RunTimers would go on to the end.
        // At least one more tick is then pending for the broken timer to spoil.
        while (w.step3()->preparation.phase < c.breakBeforePhase)
            w.step3()->OnTimer();
        w.brokenTimers = {Preparation::TimerId};
        // Taken after the ticks made by hand, so that the lines of the earlier phases are not
        // compared.
        const size_t before = run.LogLines().size();
        w.RunTimers();
        EXPECT_THAT(run.LogFrom(before), ElementsAreArray(c.lines));
        EXPECT_EQ(w.status, Status::Failure);
        EXPECT_EQ(w.navigationCode(), Nav::None);
        EXPECT_FALSE(w.waitCursor);
        // Even in the last case, where every conversion has succeeded, the final phase has not
        // run, so Next must stay disabled.
        EXPECT_FALSE(w.step3()->preparation.IsFinished());
    }
}

// `failedPhase` is where the counter must stand afterwards. `removeSource` deletes the file
// between the opening of step 3 and the first tick.
struct FailureCase {
    const char* name;
    TargetType target;
    Bytes source;
    bool removeSource;
    std::vector<std::string> lines; // from the first tick on
    int failedPhase;
};

TEST_F(Preparing, FailingPhaseLocksTheWizard)
{
    // A phase that fails keeps the counter on itself, unlike a timer that fails after a phase.
    // With three channels the earlier phases do nothing and log nothing. KOR then stops at 7,
    // where its extra filtering cannot be done, while MOH gets as far as 8, where the level is
    // expected to be adjusted.
    const FailureCase cases[] = {
        {"silent source",
         TargetType::Moh,
         WaveBuilder().Pcm(1, 8000).DataBytes(Bytes(32000, 0)).Build(),
         false,
         {"Step3: DC correction and level adjustment ...", "Step3: #AdjustLevel: Level too low (5)"},
         2},
        {"three channels, MOH",
         TargetType::Moh,
         PcmFile(3, 8000, Tone(1.0, 8000, 3)),
         false,
         {"Step3: #Level flag expected, but not set."},
         8},
        {"three channels, KOR",
         TargetType::Kor,
         PcmFile(3, 8000, Tone(1.0, 8000, 3)),
         false,
         {"Step3: #Unable to perform extra filtering"},
         7},
        {"source gone",
         TargetType::Moh,
         PcmFile(1, 8000, Tone(1.0, 8000, 1)),
         true,
         {"Step3: #Open: Cannot open file (2)"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        HeadlessWizard& w = run.wizard;
        const std::string source = run.Path("source.wav");
        WriteFile(source, c.source);
        ASSERT_TRUE(run.ToStep2WithSource(c.target, source));
        w.Next();
        // The source has to exist until Next has left step 2. Phase 0 opens it again, and that is
        // the call meant to fail.
        if (c.removeSource)
            std::filesystem::remove(source);
        const size_t before = run.LogLines().size();
        w.RunTimers();
        EXPECT_THAT(run.LogFrom(before), ElementsAreArray(c.lines));
        EXPECT_EQ(w.step3()->preparation.phase, c.failedPhase);
        EXPECT_EQ(w.status, Status::Failure);
        EXPECT_EQ(w.navigationCode(), Nav::None);
        EXPECT_FALSE(w.buttons.backEnabled);
        EXPECT_FALSE(w.buttons.forwardEnabled);
        EXPECT_FALSE(w.waitCursor);
        EXPECT_TRUE(w.phaseEntries.empty());
        // The name of the prepared file must stay empty after a failure, since a name there would
        // make a later visit skip the conversion.
        EXPECT_EQ(run.state.channels[0].preparedFile, "");
    }
}

// The final phase on prepared files written by the test.
struct FinalCase {
    // `bytes` and `selEnd1` count bytes of the prepared data, while `range`, `endPosition` and
    // `selectedSeconds` count whole seconds. `spacing` is the distance between two ticks of the
    // sliders.
    TargetType target;
    uint32_t bytes;
    uint32_t selEnd1;
    uint32_t range;
    uint32_t spacing;
    uint32_t endPosition;
    uint32_t selectedSeconds;
};

TEST_F(Preparing, FinalPhaseFitsSelectionAndSlidersToThePreparedData)
{
    // The end is the smaller of the data length and the target's limit, and the range is the
    // length in whole seconds, rounded down. For 1920000 bytes with MOH the range is 120 s, but
    // the end stays at 1360000 bytes, or 85 s. The tick spacing is 1 up to 60 s, 5 from 61 to 180
    // s and 10 at 181 s.
    const FinalCase cases[] = {
        {TargetType::Moh, 480000, 480000, 30, 1, 30, 30}, // 30 s: the end drops from 85 s to 30 s
        {TargetType::Moh, 320000, 320000, 20, 1, 20, 20},
        {TargetType::Moh, 488000, 488000, 30, 1, 30, 30},    // 30.5 s
        {TargetType::Moh, 15998, 15998, 0, 1, 0, 0},         // less than a second
        {TargetType::Moh, 1920000, 1360000, 120, 5, 85, 85}, // longer than the target allows
        {TargetType::Kor, 960000, 960000, 60, 1, 60, 60},
        {TargetType::Kor, 976000, 976000, 61, 5, 61, 61},
        {TargetType::Kor, 2880000, 2880000, 180, 5, 180, 180},
        {TargetType::Kor, 2896000, 2880000, 181, 10, 180, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << ", " << c.bytes << " bytes");
        Session run;
        HeadlessWizard& w = run.wizard;
        WaveBuilder().Pcm(1, 8000).Data(Tone(1.0, 8000, 1)).WriteTo(run.Path("source.wav"));
        ASSERT_TRUE(run.ToStep2WithSource(c.target, run.Path("source.wav")));
        // The tone is made a second too long and then shortened. This gives the exact byte count,
        // and resize never has to fill up with silence.
        std::vector<int16_t> samples = Tone(c.bytes / 16000.0 + 1.0, 8000, 1);
        samples.resize(c.bytes / 2);
        WaveBuilder().Pcm(1, 8000).Data(samples).WriteTo(run.Path(TempFile::Res1));
        // Set only now, because opening step 2 clears this name.
        run.state.channels[0].preparedFile = run.Path(TempFile::Res1);
        w.Next();
        w.RunTimers();

        EXPECT_TRUE(w.step3()->preparation.IsFinished());
        EXPECT_EQ(run.state.channels[0].selBegin, 0u);
        EXPECT_EQ(run.state.channels[0].selEnd, c.selEnd1);
        EXPECT_EQ(w.step3()->preparation.totalBytes, c.bytes);
        EXPECT_EQ(w.sliderRange, c.range);
        EXPECT_EQ(w.tickSpacing, c.spacing);
        EXPECT_EQ(w.beginPosition, 0u);
        EXPECT_EQ(w.endPosition, c.endPosition);
        EXPECT_EQ(w.selectedSeconds, c.selectedSeconds);
        EXPECT_EQ(w.navigationCode(), Nav::Both);
    }
}

TEST_F(Preparing, PreparedSourceRunsOnlyTheFinalPhase)
{
    const std::string source = MonoSource();
    ToStep2(TargetType::Moh);
    ChooseSources(source);
    // This name alone decides that the conversion is skipped; the source itself stays an ordinary
    // unprepared file.
    state.channels[0].preparedFile = WritePrepared(TempFile::Res1, 480000);
    const size_t before = LogSize();
    wizard.Next();
    // No phase lists for a prepared source.
    EXPECT_FALSE(wizard.phaseListsShown);
    wizard.RunTimers();
    EXPECT_THAT(LogFrom(before),
                ElementsAreArray({"StepInfo: Step 3 requested", "Step2: Dialog closed", "Step3: Dialog entered",
                                  "Dialog: Next 0, Back 0", "Dialog: Next 1, Back 1"}));
    // A single start of 100 ms leads directly to the final phase. The wait of 2000 ms belongs to a
    // full run.
    EXPECT_THAT(wizard.timerStarts, ElementsAreArray({std::pair<int, int>{7, 100}}));
    EXPECT_TRUE(wizard.phaseEntries.empty());
    // The level file is written by a normal run, so its absence shows that no conversion took
    // place.
    EXPECT_FALSE(Exists(TempFile::Level));
    EXPECT_EQ(wizard.status, Status::Idle);
}

struct PreparedFailureCase {
    const char* name;
    Bytes file; // empty: no prepared file on disk
    const char* line;
};

TEST_F(Preparing, FinalPhaseRefusesWhatIsNotPrepared)
{
    // Naming a prepared file is a promise that the final phase checks. The first file is a valid
    // wave file at the wrong rate, and the second cannot be opened at all.
    const PreparedFailureCase cases[] = {
        {"16 kHz file", PcmFile(1, 16000, Tone(1.0, 16000, 1)), "Step3: #Ready flag expected, but not set."},
        {"missing file", {}, "Step3: #Open: Cannot open file (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        HeadlessWizard& w = run.wizard;
        WaveBuilder().Pcm(1, 8000).Data(Tone(1.0, 8000, 1)).WriteTo(run.Path("source.wav"));
        ASSERT_TRUE(run.ToStep2WithSource(TargetType::Moh, run.Path("source.wav")));
        if (!c.file.empty())
            WriteFile(run.Path(TempFile::Res1), c.file);
        run.state.channels[0].preparedFile = run.Path(TempFile::Res1);
        w.Next();
        const size_t before = run.LogLines().size();
        w.RunTimers();
        EXPECT_THAT(run.LogFrom(before), ElementsAreArray({c.line}));
        // The counter goes straight to the final phase and stays there after the failure; the
        // wizard does not fall back to converting the source.
        EXPECT_EQ(w.step3()->preparation.phase, Preparation::FinalPhase);
        EXPECT_EQ(w.status, Status::Failure);
        EXPECT_EQ(w.navigationCode(), Nav::None);
    }
}

TEST_F(Preparing, ReenteringFromStep4KeepsThePreparationAndTheSliders)
{
    OpenStep3(TargetType::Moh, MonoSource(10.0));
    wizard.RunTimers();
    // Both ends lie within the 10 s of the source and away from the defaults, so a reset of the
    // sliders would be noticed.
    wizard.SetSelection(2, 5);
    wizard.Next();
    wizard.RunTimers();
    ASSERT_EQ(state.step, Step::Levels);
    // These settings belong to step 4 and are changed so that their reset on returning to step 3
    // can be seen.
    state.channels[0].level = -4;
    state.delay2 = 16000;
    state.reduction1 = 20;
    // Emptied so that the starts of the first, full run do not count below.
    wizard.timerStarts.clear();
    wizard.phaseEntries = {-1}; // would be emptied if the lists were created anew
    const size_t before = LogSize();

    wizard.Back();
    EXPECT_FALSE(wizard.phaseListsShown);
    wizard.RunTimers();

    EXPECT_THAT(LogFrom(before),
                ElementsAreArray({"StepInfo: Step 3 requested", "Step4: Dialog closed", "Step3: Dialog entered",
                                  "Dialog: Next 0, Back 0", "Dialog: Next 1, Back 1"}));
    EXPECT_THAT(wizard.phaseEntries, ElementsAreArray({-1}));
    EXPECT_THAT(wizard.timerStarts, ElementsAreArray({std::pair<int, int>{7, 100}}));
    // The selection survives the way back, while the levels, the delay and the reduction do not.
    // The final phase has to place the sliders from the stored selection, and not from the length
    // of the data.
    EXPECT_EQ(wizard.beginPosition, 2u);
    EXPECT_EQ(wizard.endPosition, 5u);
    EXPECT_EQ(wizard.selectedSeconds, 3u);
    EXPECT_EQ(state.channels[0].level, -7);
    EXPECT_EQ(state.channels[1].level, -7);
    EXPECT_EQ(state.delay2, 0u);
    EXPECT_EQ(state.reduction1, 100);
}

TEST_F(Preparing, BackToStep2DiscardsThePreparation)
{
    OpenStep3(TargetType::Moh, MonoSource(10.0));
    wizard.RunTimers();
    wizard.SetSelection(2, 5);
    wizard.Back();
    ASSERT_EQ(state.step, Step::Sources);
    // Going back to step 2 has to forget the prepared file, because the user may choose another
    // source there. The selection returns to the longest one of the target, 85 s, but the chosen
    // source is kept.
    EXPECT_EQ(state.channels[0].preparedFile, "");
    EXPECT_EQ(state.channels[0].selBegin, 0u);
    EXPECT_EQ(state.channels[0].selEnd, 1360000u);
    EXPECT_EQ(state.sourceCount, 1);
    EXPECT_EQ(wizard.navigationCode(), Nav::Both);

    const size_t before = LogSize();
    wizard.Next();
    wizard.RunTimers();
    const auto log = LogFrom(before);
    EXPECT_NE(std::find(log.begin(), log.end(), "Step3: Normalise level passed"), log.end());
    // The full list of phases shows that the source is converted anew, although the files of the
    // first run may still be on disk.
    EXPECT_THAT(wizard.phaseEntries, ElementsAreArray({10115, 10116, 10121}));
    EXPECT_EQ(wizard.beginPosition, 0u);
    // The end was reset to 85 s and is now lowered to the 10 s that the data holds.
    EXPECT_EQ(wizard.endPosition, 10u);
}

TEST_F(Preparing, SlidersKeepTheSelectionWithinTheTargetsLimit)
{
    ToStep2(TargetType::Moh);
    ChooseSources(MonoSource());
    // The data has to be longer than the 85 s limit of MOH, or no position of the sliders could
    // exceed it.
    state.channels[0].preparedFile = WritePrepared(TempFile::Res1, 120 * 16000);
    NextAndPrepare();
    Step3Page& page = *wizard.step3();
    // `beginSlider` tells which slider the user moved; `begin` and `end` are the positions of both
    // in seconds, before any correction.
    struct Move {
        bool beginSlider;
        uint32_t begin, end;
        SliderSelection result;
    };
    // The slider that was moved keeps its place and the other one gives way. An end at 110 with a
    // begin at 10 would select 100 s, so the begin moves to 110 − 85 = 25. A begin at 115 takes
    // the end along to 115, and an end at 5 takes the begin along to 5, both leaving an empty
    // selection.
    const Move moves[] = {
        {true, 10, 85, {10, 85, 75 * 16000}},
        {false, 10, 110, {25, 110, 85 * 16000}},
        {true, 115, 110, {115, 115, 0}},
        {false, 20, 5, {5, 5, 0}},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.begin << ".." << m.end);
        const SliderSelection s =
            m.beginSlider ? page.MoveBeginSlider(m.begin, m.end) : page.MoveEndSlider(m.begin, m.end);
        EXPECT_EQ(s.begin, m.result.begin);
        EXPECT_EQ(s.end, m.result.end);
        EXPECT_EQ(s.length, m.result.length);
        // The stored selection follows the corrected positions and not the ones passed in, at
        // 16000 bytes per second. The cut therefore uses what the sliders show.
        EXPECT_EQ(state.channels[0].selBegin, m.result.begin * 16000);
        EXPECT_EQ(state.channels[0].selEnd, m.result.end * 16000);
    }
}

} // namespace
