// The level and mixing jobs that leave step 4.

#include "workflow/MixingJob.h"
#include "WorkflowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAreArray;

namespace {

// Target peak × 256 per level index, as the level table defines them.
constexpr uint32_t kLevel8 = 3339564;
// 2652710 / 256 is about 10362, which is 32768 × 10^(−10/20), the peak that lies 10 dB below full
// scale.
constexpr uint32_t kLevel10 = 2652710;
constexpr uint32_t kLevel14 = 1673747;
constexpr uint32_t kLevel28 = 333956;

// Calls the jobs directly, with no page open, so the log lines and button changes after the
// constructor come from the job under test. A test opens the sections itself before a level job,
// while the mixing job takes its two inputs from the files Vol1 and Vol2.
class MixingJob : public WorkflowTest {
protected:
    // SetNavigation writes a log line of its own. A test that compares the whole log has to expect
    // that line first; the others take the log size just before the job.
    MixingJob()
    {
        // As the page of step 4 leaves them: the buttons enabled, the status idle.
        wizard.SetNavigation(Nav::Both);
        wizard.ShowStatus(Status::Idle);
    }

    std::string WriteSection(const char* name, const std::vector<int16_t>& samples)
    {
        WaveBuilder().Pcm(1, 8000).Data(samples).WriteTo(Path(name));
        return Path(name);
    }

    // The window has to be declared before the reference, because members are initialised in order
    // of declaration and `wizard` is taken from it.
    HeadlessWizard window{state};
    Wizard& wizard = window.wizard();
};

// The level adjustment written out plainly: DC estimate of one contribution
// per block of at most 15360 bytes (its sum divided by its length in bytes),
// the peak distance from it, the whole-number gain target / peak, then every
// sample ((s − dc) × gain) / 256, all divisions truncating toward zero.
std::vector<int16_t> Leveled(const std::vector<int16_t>& in, uint32_t target)
{
    // Both extremes start at 0, not at the first sample, so a signal that stays above zero keeps
    // min at 0. This also makes the else below sufficient: no sample can be above max and below
    // min at once.
    int32_t max = 0, min = 0;
    int64_t total = 0, blocks = 0;
    // 7680 samples are the 15360 bytes of a block. Two seconds at 8 kHz make 16000 samples, hence
    // blocks of 7680, 7680 and 640.
    for (size_t first = 0; first < in.size(); first += 7680) {
        const size_t count = std::min<size_t>(7680, in.size() - first);
        int32_t sum = 0;
        for (size_t i = first; i < first + count; ++i) {
            if (in[i] > max)
                max = in[i];
            else if (in[i] < min)
                min = in[i];
            sum += in[i];
        }
        // The cast to a signed type is needed: dividing by an unsigned length would turn a
        // negative sum into a huge positive number. A sum of −30720 over a full block gives −30720
        // / 15360 = −2.
        total += sum / static_cast<int32_t>(2 * count);
        ++blocks;
    }
    // The factor 2 makes up for dividing by bytes instead of samples. A constant offset of 100
    // gives 768000 / 15360 = 50 per full block, and three such blocks give 2 × 150 / 3 = 100. A
    // short last block weighs as much as a full one.
    const auto dc = static_cast<int32_t>(2 * total / blocks);
    const int32_t pos = max - dc;
    const int32_t neg = dc - min;
    // The negative side is counted one lower, since 16-bit samples reach −32768 but only 32767.
    // With dc 0 and both extremes present, the peak is 32767.
    const auto peak = static_cast<uint32_t>(neg > pos ? neg - 1 : pos);
    // The gain is in 1/256 steps and loses its fraction: a target of 1673747 with a peak of 10000
    // gives 167, which maps a sample of 10000 to 1670000 / 256 = 6523. The input must hold at
    // least one sample and have a peak other than 0, so the callers pass tones and not silence.
    const uint32_t gain = target / peak;
    std::vector<int16_t> out;
    for (int16_t s : in)
        out.push_back(static_cast<int16_t>((s - dc) * static_cast<int32_t>(gain) / 256));
    return out;
}

// `level` is the slider step, which counts in units of 2 dB, and `target` is the peak × 256 that
// the step must lead to.
struct LevelCase {
    int32_t level;
    const char* line;
    uint32_t target;
};

TEST_F(MixingJob, Channel1LevelIsTwiceTheSliderStepInDecibels)
{
    const LevelCase cases[] = {
        {-4, "Step4: Set level to -8 dB (1)", kLevel8},
        {-7, "Step4: Set level to -14 dB (1)", kLevel14},
        {-14, "Step4: Set level to -28 dB (1)", kLevel28},
    };
    // The section is opened once for all three levels. Each run must therefore read it from its
    // beginning again and replace the Vol1 file of the run before.
    ASSERT_NE(state.channels[0].section.Open(WriteSection(TempFile::Cut1, Tone(2.0, 8000, 1))), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        state.channels[0].level = c.level;
        const size_t before = LogSize();
        EXPECT_TRUE(SetLevelChannel1(wizard, Path(TempFile::Vol1)));
        EXPECT_THAT(LogFrom(before), ElementsAreArray({c.line}));
        EXPECT_EQ(SamplesOf(DataBody(TempFile::Vol1)), Leveled(Tone(2.0, 8000, 1), c.target));
        // Exactly the open flag has to remain, so that the section can be levelled again without
        // being reopened.
        EXPECT_EQ(state.channels[0].section.allowedOps, IsOpen);
    }
}

TEST_F(MixingJob, Channel2UsesItsOwnFileAndLevel)
{
    // Channel 1 is silent and has another level, so taking either its file or its slider by
    // mistake would fail the job or change the log line and the samples.
    ASSERT_NE(state.channels[0].section.Open(WriteSection(TempFile::Cut1, std::vector<int16_t>(8000, 0))), 0);
    const std::vector<int16_t> section = Tone(1.0, 8000, 1, 300.0);
    ASSERT_NE(state.channels[1].section.Open(WriteSection(TempFile::Cut2, section)), 0);
    state.channels[0].level = -14;
    state.channels[1].level = -5;
    EXPECT_TRUE(SetLevelChannel2(wizard, Path(TempFile::Vol2)));
    // The first line comes from the constructor of the fixture, since the whole log is compared
    // here.
    EXPECT_THAT(LogLines(), ElementsAreArray({"Dialog: Next 1, Back 1", "Step4: Set level to -10 dB (2)"}));
    EXPECT_EQ(SamplesOf(DataBody(TempFile::Vol2)), Leveled(section, kLevel10));
}

TEST_F(MixingJob, LevelJobRunsAgainAndAgain)
{
    ASSERT_NE(state.channels[0].section.Open(WriteSection(TempFile::Cut1, Tone(1.0, 8000, 1))), 0);
    state.channels[0].level = -7;
    EXPECT_TRUE(SetLevelChannel1(wizard, Path(TempFile::Mix)));
    // The second run finds the destination already there and the section already read once;
    // neither may stop it.
    EXPECT_TRUE(SetLevelChannel1(wizard, Path(TempFile::Mix)));
    const auto log = LogLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Step4: Set level to -14 dB (1)"), 2);
}

TEST_F(MixingJob, SilentSectionFailsWithOneLogLineOnly)
{
    // Silence has no peak from which a gain could be computed, so the level adjustment refuses it.
    ASSERT_NE(state.channels[0].section.Open(WriteSection(TempFile::Cut1, std::vector<int16_t>(16000, 0))), 0);
    ASSERT_NE(state.channels[1].section.Open(WriteSection(TempFile::Cut2, std::vector<int16_t>(16000, 0))), 0);
    state.channels[0].level = state.channels[1].level = -7;
    const size_t before = LogSize();
    EXPECT_FALSE(SetLevelChannel1(wizard, Path(TempFile::Vol1)));
    EXPECT_FALSE(SetLevelChannel2(wizard, Path(TempFile::Vol2)));
    EXPECT_THAT(LogFrom(before),
                ElementsAreArray({"Step4: #Unable to set volume (1): AdjustLevel: Level too low (5)",
                                  "Step4: #Unable to set volume (2): AdjustLevel: Level too low (5)"}));
    // The destination stays behind, empty; status and buttons are the caller's.
    EXPECT_TRUE(ReadFile(Path(TempFile::Vol1)).empty());
    EXPECT_EQ(window.status, Status::Idle);
    EXPECT_EQ(wizard.navigationCode(), Nav::Both);
}

// `reduction` is the percentage by which channel 1 is lowered, and `delay` is in bytes of 8 kHz
// mono 16-bit data, so 16000 is one second.
struct MixCase {
    const char* name;
    uint32_t reduction;
    uint32_t delay;
};

TEST_F(MixingJob, MixLaysChannel2OverChannel1WithDelayAndReduction)
{
    // Four seconds of channel 1 leave room for the largest case: 2 s of delay, 1 s of overlay and
    // 8000 samples of fade-out end exactly at sample 32000.
    const std::vector<int16_t> s1 = Tone(4.0, 8000, 1, 440.0, 8000.0);
    const std::vector<int16_t> s2 = Tone(1.0, 8000, 1, 700.0, 6000.0);
    WriteSection(TempFile::Vol1, s1);
    WriteSection(TempFile::Vol2, s2);
    const MixCase cases[] = {
        {"full reduction, no delay", 100, 0},
        {"no reduction, 1 s delay", 0, 16000},
        {"half reduction, 2 s delay", 50, 32000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.reduction1 = static_cast<int32_t>(c.reduction);
        state.delay2 = c.delay;
        const size_t before = LogSize();
        EXPECT_TRUE(MixChannels(wizard, Path(TempFile::Mix)));
        EXPECT_TRUE(LogFrom(before).empty());
        const std::vector<int16_t> mix = SamplesOf(DataBody(TempFile::Mix));
        // Channel 1 alone sets the length of the mix. The check also guards the indexing in the
        // loops below.
        ASSERT_EQ(mix.size(), s1.size());
        // Under the overlay: a × s1 + (1.1 − a) × s2 with a = (100 − R) × 0.005.
        const double a = (100.0 - c.reduction) * 0.005;
        // The delay counts bytes and the vectors count samples: 32000 bytes are 16000 samples.
        const size_t first = c.delay / 2;
        for (size_t i = 0; i < s2.size(); ++i) {
            // The two weights add up to 1.1. A reduction of 50 gives a = 0.25, hence 0.25 × s1 +
            // 0.85 × s2; a reduction of 100 gives a = 0 and leaves channel 2 alone at 1.1.
            // Fractions are dropped toward zero, not rounded.
            const auto expected = static_cast<int16_t>(std::trunc(a * s1[first + i] + (1.1 - a) * s2[i]));
            ASSERT_EQ(mix[first + i], expected) << "sample " << first + i;
        }
        // Channel 1 is untouched after its fade-out.
        for (size_t i = first + s2.size() + 8000; i < s1.size(); ++i)
            ASSERT_EQ(mix[i], s1[i]) << "sample " << i;
    }
    EXPECT_EQ(window.status, Status::Idle);
    EXPECT_EQ(wizard.navigationCode(), Nav::Both);
}

// One setup for a mix that must fail. `dest` is relative to the test folder, and `line` is the
// single error expected before the line about the buttons.
struct MixFailure {
    const char* name;
    bool vol1;
    Bytes vol2; // empty: missing
    std::string dest;
    std::string line;
};

// A failed mix sets the failure status and disables both buttons itself, while a failed level job
// leaves both to its caller.
TEST_F(MixingJob, FailedMixLocksTheWizard)
{
    const Bytes good = PcmFile(1, 8000, Tone(1.0, 8000, 1));
    const std::string text = "no wave here";
    const MixFailure cases[] = {
        {"channel 2 missing", true, {}, TempFile::Mix, "Step4 (e2): #Open: Cannot open file (2)"},
        {"channel 1 missing", false, good, TempFile::Mix, "Step4 (e1): #Open: Cannot open file (2)"},
        {"channel 2 no wave file", true, Bytes(text.begin(), text.end()), TempFile::Mix,
         "Step4 (e2): #Open: Illegal RIFF header format (3)"},
        {"channel 2 not at 8 kHz", true, PcmFile(1, 16000, Tone(1.0, 16000, 1)), TempFile::Mix,
         "Step4 (e2): #GetData: Illegal function call (1)"},
        {"channel 2 format unreadable", true,
         WaveBuilder().Format(1, 1, 8000, 16, 15360).Data(Tone(1.0, 8000, 1)).Build(), TempFile::Mix,
         "Step4 (e2): #Analyse: Format chunk too long (3)"},
        {"destination cannot be created", true, good, "no-such-folder/_temp_mix.wav",
         "Step4 (e1): #Mixing: Cannot open destination file (2)"},
        {"destination is channel 1", true, good, TempFile::Vol1,
         "Step4 (e1): #Mixing: Cannot open destination file (1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files from the case before would otherwise stand in for a channel that this case needs
        // to be missing.
        std::filesystem::remove(Path(TempFile::Vol1));
        std::filesystem::remove(Path(TempFile::Vol2));
        if (c.vol1)
            WriteSection(TempFile::Vol1, Tone(3.0, 8000, 1));
        if (!c.vol2.empty())
            WriteFile(Path(TempFile::Vol2), c.vol2);
        wizard.SetNavigation(Nav::Both);
        // The status and the buttons are put back for each case, or the failure of the case before
        // would satisfy the checks below.
        window.status = Status::Idle;
        const size_t before = LogSize();
        EXPECT_FALSE(MixChannels(wizard, Path(c.dest)));
        EXPECT_THAT(LogFrom(before), ElementsAreArray({c.line, std::string("Dialog: Next 0, Back 0")}));
        EXPECT_EQ(window.status, Status::Failure);
        EXPECT_EQ(wizard.navigationCode(), Nav::None);
        EXPECT_FALSE(window.buttons.backEnabled);
        EXPECT_FALSE(window.buttons.forwardEnabled);
    }
}

// The jobs as Next runs them on the way from step 4 to step 5.
class LeavingStep4 : public HeadlessTest {
protected:
    // Step 4 with one source whose prepared data is `samples`.
    void Step4With(const std::vector<int16_t>& samples, uint32_t beginSeconds, uint32_t endSeconds)
    {
        ToStep2(TargetType::Moh);
        ChooseSources(WriteSource("source.wav", 1, 8000, 1.0));
        WaveBuilder().Pcm(1, 8000).Data(samples).WriteTo(Path(TempFile::Res1));
        // With a prepared file already named, step 3 takes these samples as they are, so the test
        // decides exactly what is cut.
        state.channels[0].preparedFile = Path(TempFile::Res1);
        NextAndPrepare();
        wizard.SetSelection(beginSeconds, endSeconds);
        wizard.Next();
        wizard.RunTimers();
        ASSERT_EQ(state.step, Step::Levels);
        ASSERT_NE(wizard.step4(), nullptr);
    }
};

TEST_F(LeavingStep4, OneSourceWritesOnlyTheMix)
{
    Step4With(Tone(6.0, 8000, 1), 1, 4);
    const size_t before = LogSize();
    wizard.Next();
    EXPECT_EQ(state.step, Step::Output);
    // With one source the level job writes straight to the mix file. The mixing job is not needed,
    // and no Vol file may appear.
    EXPECT_THAT(LogFrom(before),
                ElementsAreArray({"StepInfo: Step 5 requested", "Step4: Set level to -14 dB (1)",
                                  "Step4: Dialog closed", "Step5: Dialog entered", "Dialog: Ready 0, Back 1"}));
    EXPECT_FALSE(Exists(TempFile::Vol1));
    EXPECT_FALSE(Exists(TempFile::Vol2));
    // The mix is the section at the channel-1 level, with no delay or reduction.
    const auto cut = SamplesOf(DataBody(TempFile::Cut1));
    // Seconds 1 to 4 are 3 × 8000 = 24000 samples.
    EXPECT_EQ(cut.size(), 24000u);
    EXPECT_EQ(SamplesOf(DataBody(TempFile::Mix)), Leveled(cut, kLevel14));
}

TEST_F(LeavingStep4, SilentSectionKeepsStep4AndItsButtons)
{
    // Five silent seconds come before five of tone. The prepared file as a whole has a level, but
    // the selection from 0 to 3 s is silent, so the failure arises in step 4 and not earlier.
    std::vector<int16_t> samples(5 * 8000, 0);
    const auto tone = Tone(5.0, 8000, 1);
    samples.insert(samples.end(), tone.begin(), tone.end());
    Step4With(samples, 0, 3);
    ASSERT_EQ(Peak(DataBody(TempFile::Cut1)), 0);
    wizard.step4()->MoveLevel1(-4);
    const size_t before = LogSize();
    wizard.Next();

    EXPECT_EQ(state.step, Step::Levels);
    EXPECT_EQ(wizard.stepTitle, 10073);
    ASSERT_NE(wizard.step4(), nullptr);
    EXPECT_EQ(wizard.navigationCode(), Nav::Both);
    EXPECT_TRUE(wizard.buttons.forwardEnabled);
    EXPECT_TRUE(wizard.buttons.backEnabled);
    // The header is set to step 5 and then back to step 4. No line about a closed or entered
    // dialog lies between, so the page stays open throughout.
    EXPECT_THAT(LogFrom(before), ElementsAreArray({"StepInfo: Step 5 requested",
                                                   "Step4: #Unable to set volume (1): AdjustLevel: Level too low (5)",
                                                   "StepInfo: Step 4 requested"}));
    EXPECT_TRUE(ReadFile(Path(TempFile::Mix)).empty());

    // Next runs the job again.
    const size_t again = LogSize();
    // The failure leaves no lasting lock: a second press logs the same three lines, so the user
    // can go back or try again.
    wizard.Next();
    EXPECT_EQ(state.step, Step::Levels);
    EXPECT_EQ(LogFrom(again).size(), 3u);
}

} // namespace
