// Faults in the chain of temporary files of a conversion: a file of the chain
// missing when the next phase opens it, a folder standing where a file is to
// be written, a disk that is full while one phase or the cut writes, and a
// source whose data size is 0xFFFFFFFF. Each must end in a failure that the
// log names in the library's or the step's form, leave the source as it was,
// and never end in a reported success.

#include "FaultSupport.h"
#include "tests/workflow/WorkflowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;

namespace {

namespace fs = std::filesystem;

// Far above any log of these conversions, far below every file of the chain
// (the smallest, 2 s at 8000 Hz, has 32044 bytes).
constexpr rlim_t kFullDisk = 16384;

// A stereo 44.1 kHz source with a further chunk: the preparation runs every
// phase, 0 to 8.
Bytes FullChainSource()
{
    return WaveBuilder().Pcm(2, 44100).Chunk("LIST", Bytes(10, 'L')).Data(Tone(2.0, 44100, 2)).Build();
}

// One conversion of its own, driven phase by phase.
struct ChainRun {
    // Through steps 1 and 2 with `source` and into step 3; no phase has run.
    void EnterStep3(TargetType target, const Bytes& source)
    {
        sourceBytes = source;
        WriteFile(run.Path("source.wav"), source);
        ASSERT_TRUE(run.ToStep2WithSource(target, run.Path("source.wav")));
        run.wizard.Next();
        ASSERT_NE(run.wizard.step3(), nullptr);
    }

    sonaris::Preparation& preparation() { return run.wizard.step3()->preparation; }

    // Ticks the preparation one phase at a time until `done` holds; false
    // when it does not come within the phases there are.
    template <typename Condition>
    bool TickUntil(Condition done)
    {
        for (int tick = 0; tick < 12; ++tick) {
            if (done())
                return true;
            if (preparation().IsFinished())
                return false;
            preparation().Tick();
        }
        return done();
    }

    // The preparation stopped on a failure: logged last, status line and
    // buttons as after any failure, no trimming view, the source untouched.
    void ExpectStoppedWith(const std::string& line)
    {
        const auto lines = run.LogLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), line);
        EXPECT_FALSE(preparation().IsFinished());
        EXPECT_EQ(run.wizard.status, Status::Failure);
        EXPECT_EQ(run.wizard.navigationCode(), Nav::None);
        EXPECT_EQ(ReadFile(run.Path("source.wav")), sourceBytes);
    }

    Session run;
    Bytes sourceBytes;
};

struct ChainFile {
    const char* file;
    TargetType target;
};

TEST(Chain, MissingFileOfTheChainStopsThePreparation)
{
    // Each file is removed after the phase that wrote it, before the next
    // tick opens it.
    const ChainFile cases[] = {
        {TempFile::Chunk, TargetType::Moh},      {TempFile::Mono, TargetType::Moh},
        {TempFile::Level, TargetType::Moh},      {TempFile::PreFilter, TargetType::Moh},
        {TempFile::Freq1, TargetType::Moh},      {TempFile::Freq, TargetType::Moh},
        {TempFile::PostFilter, TargetType::Moh}, {TempFile::Filter, TargetType::Moh},
        {TempFile::Filter, TargetType::Kor},     {TempFile::Res1, TargetType::Moh},
    };
    for (const ChainFile& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << ", target " << c.target);
        ChainRun fresh;
        fresh.EnterStep3(c.target, FullChainSource());
        ASSERT_TRUE(fresh.TickUntil([&] { return fresh.preparation().workFile == fresh.run.Path(c.file); }));
        ASSERT_TRUE(fs::remove(fresh.run.Path(c.file)));
        fresh.run.wizard.RunTimers();
        fresh.ExpectStoppedWith("Step3: #Open: Cannot open file (2)");
    }
}

struct FolderInTheWay {
    const char* file;
    TargetType target;
    const char* line;
};

TEST(Chain, FolderInPlaceOfAFileOfTheChainStopsThePreparation)
{
    const FolderInTheWay cases[] = {
        {TempFile::Chunk, TargetType::Moh, "Step3: #ExtractChunks: Cannot open destination file (3)"},
        {TempFile::Mono, TargetType::Moh, "Step3: #ConvertToMono: Cannot open destination file (3)"},
        {TempFile::Level, TargetType::Moh, "Step3: #AdjustLevel: Cannot open destination file (3)"},
        {TempFile::PreFilter, TargetType::Moh, "Step3: #Filter: Cannot open destination file (3)"},
        {TempFile::Freq1, TargetType::Moh, "Step3: #ConvertToEven: Cannot open destination file (3)"},
        {TempFile::Freq, TargetType::Moh, "Step3: #ConvertTo8kHz: Cannot open destination file (3)"},
        {TempFile::PostFilter, TargetType::Moh, "Step3: #Filter: Cannot open destination file (3)"},
        {TempFile::Filter, TargetType::Kor, "Step3: #Filter: Cannot open destination file (3)"},
        // The copy of the other targets fails quietly; the next tick's Open
        // then meets the folder.
        {TempFile::Filter, TargetType::Moh, "Step3: #Open: Illegal RIFF header format (3)"},
        {TempFile::Res1, TargetType::Moh, "Step3: #AdjustLevel: Cannot open destination file (3)"},
    };
    for (const FolderInTheWay& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << ", target " << c.target);
        ChainRun fresh;
        ASSERT_TRUE(fs::create_directory(fresh.run.Path(c.file)));
        fresh.EnterStep3(c.target, FullChainSource());
        fresh.run.wizard.RunTimers();
        fresh.ExpectStoppedWith(c.line);
        EXPECT_TRUE(fs::is_directory(fresh.run.Path(c.file))) << "the folder is left as it was";
        EXPECT_TRUE(fresh.run.state.channels[0].preparedFile.empty());
    }
}

TEST(Chain, MissingFolderOfTheChainStopsThePreparation)
{
    // The folder that takes the chain's files is gone by the time step 3
    // starts (the log stays where it was opened).
    ChainRun fresh;
    fresh.sourceBytes = FullChainSource();
    WriteFile(fresh.run.Path("source.wav"), fresh.sourceBytes);
    ASSERT_TRUE(fresh.run.ToStep2WithSource(TargetType::Moh, fresh.run.Path("source.wav")));
    const std::string folder = fresh.run.state.programDir;
    const std::string gone = fresh.run.Path("gone/");
    fresh.run.state.programDir = gone;
    fresh.run.wizard.Next();
    fresh.run.wizard.RunTimers();
    fresh.run.state.programDir = folder; // where the log is
    fresh.ExpectStoppedWith("Step3: #ExtractChunks: Cannot open destination file (3)");
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fresh.run.state.channels[0].preparedFile.empty());
}

struct FullPhase {
    int phase;
    TargetType target;
    const char* line; // empty: a failure in any words
};

TEST(Chain, DiskFullWhileAPhaseWritesStopsThePreparation)
{
    // The disk is full only while the phase runs; whatever it leaves behind
    // must not be taken for its result.
    const FullPhase cases[] = {
        {0, TargetType::Moh, "Step3: #ExtractChunks: Error while writing destination file (10)"},
        {1, TargetType::Moh, "Step3: #ConvertToMono: Error while writing destination file (10)"},
        {2, TargetType::Moh, "Step3: #AdjustLevel: Error while writing destination file (12)"},
        {3, TargetType::Moh, "Step3: #Filter: Error while writing destination file (12)"},
        {4, TargetType::Moh, "Step3: #ConvertToEven: Error while writing destination file (13)"},
        {5, TargetType::Moh, "Step3: #ConvertTo8kHz: Error while writing destination file (17)"},
        {6, TargetType::Moh, "Step3: #Filter: Error while writing destination file (12)"},
        {7, TargetType::Kor, "Step3: #Filter: Error while writing destination file (12)"},
        {7, TargetType::Moh, ""}, // the copy that stands in for the extra filter
        {8, TargetType::Moh, "Step3: #AdjustLevel: Error while writing destination file (12)"},
    };
    for (const FullPhase& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << ", target " << c.target);
        ChainRun fresh;
        fresh.EnterStep3(c.target, FullChainSource());
        ASSERT_TRUE(fresh.TickUntil([&] { return fresh.preparation().phase == c.phase; }));
        {
            const FileSizeLimit full(kFullDisk);
            fresh.preparation().Tick();
        }
        fresh.run.wizard.RunTimers();
        if (*c.line != '\0') {
            fresh.ExpectStoppedWith(c.line);
        } else {
            EXPECT_FALSE(fresh.preparation().IsFinished()) << "a partial copy was prepared as if it were whole";
            EXPECT_THAT(fresh.run.LogLines(), testing::Contains(testing::StartsWith("Step3: #")));
            EXPECT_EQ(fresh.run.wizard.status, Status::Failure);
        }
        EXPECT_TRUE(fresh.run.state.channels[0].preparedFile.empty());
        EXPECT_EQ(ReadFile(fresh.run.Path("source.wav")), fresh.sourceBytes);
    }
}

// ---- Through to the output --------------------------------------------------------

// A user going on: Next only while it is enabled, the output file chosen on
// step 5, until Ready has run or the buttons stop the way.
void GoOnToTheEnd(Session& run, const std::string& output)
{
    for (int press = 0; press < 8 && run.state.step < Step::Written; ++press) {
        run.wizard.RunTimers();
        if (run.state.step == Step::Output && run.wizard.step5() != nullptr)
            run.wizard.ChooseOutputFile(output);
        if (!run.wizard.buttons.forwardEnabled)
            return;
        run.wizard.Next();
    }
}

enum class CutFault { None, DiskFull, Refused };

struct CutCase {
    const char* name;
    CutFault fault;
    bool success;
};

TEST(ChainToOutput, FailedCutNeverEndsInASuccess)
{
    // One 8 kHz source of 10 s, target MOH. The cut is written while the disk
    // is full, or refused (both sliders at 5 s) after an earlier visit of
    // step 4 left a cut of 0 to 10 s behind. Either way the announcement
    // would not hold the selection: the conversion must not report success.
    const CutCase cases[] = {
        {"no fault", CutFault::None, true},
        {"disk full while cutting", CutFault::DiskFull, false},
        {"cut refused, earlier cut left behind", CutFault::Refused, false},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        const Bytes source = PcmFile(1, 8000, Tone(10.0, 8000, 1));
        WriteFile(run.Path("source.wav"), source);
        ASSERT_TRUE(run.ToStep2WithSource(TargetType::Moh, run.Path("source.wav")));
        run.wizard.Next();
        run.wizard.RunTimers();
        ASSERT_TRUE(run.wizard.step3()->preparation.IsFinished());
        run.wizard.SetSelection(0, 10);
        if (c.fault == CutFault::Refused) {
            run.wizard.Next(); // the earlier visit of step 4
            run.wizard.RunTimers();
            ASSERT_EQ(run.state.step, Step::Levels);
            run.wizard.Back();
            run.wizard.RunTimers();
            run.wizard.SetSelection(5, 5);
        }
        if (c.fault == CutFault::DiskFull) {
            const FileSizeLimit full(kFullDisk);
            run.wizard.Next();
        } else {
            run.wizard.Next();
        }
        GoOnToTheEnd(run, run.Path("announcement.wav"));

        EXPECT_EQ(run.state.outputWritten, c.success ? 1 : 0);
        EXPECT_EQ(fs::exists(run.Path("announcement.wav")), c.success);
        EXPECT_EQ(ReadFile(run.Path("source.wav")), source);
        if (!c.success) {
            const auto lines = run.LogLines();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                return l.find(": #") != std::string::npos;
            })) << "no failure in the log";
        }
    }
}

TEST(ChainToOutput, DataSizeOfFourGiBIsConvertedAsFarAsTheFileHolds)
{
    // A source whose data chunk declares 0xFFFFFFFF bytes but holds 2 s, as
    // a stream's WAVE does: the preparation reads what is there and its
    // files state what they hold, so the sliders offer 2 s and the whole
    // conversion succeeds.
    Session run;
    const Bytes source = WaveBuilder().Pcm(1, 8000).DataBytes(SampleBytes(Tone(2.0, 8000, 1)), 0xFFFFFFFF).Build();
    WriteFile(run.Path("source.wav"), source);
    ASSERT_TRUE(run.ToStep2WithSource(TargetType::Moh, run.Path("source.wav")));
    run.wizard.Next();
    run.wizard.RunTimers();
    ASSERT_TRUE(run.wizard.step3()->preparation.IsFinished());
    EXPECT_EQ(run.wizard.sliderRange, 2u);
    GoOnToTheEnd(run, run.Path("announcement.wav"));

    EXPECT_TRUE(run.state.outputWritten);
    const Bytes out = ReadFile(run.Path("announcement.wav"));
    ASSERT_GE(out.size(), 8u);
    EXPECT_TRUE(StatesItsLength(out));
    EXPECT_EQ(ReadFile(run.Path("source.wav")), source);
}

} // namespace
