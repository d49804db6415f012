// A conversion of two sources: both passes of step 3, Back and Next between
// them, and the mix that leaves step 4.

#include "WorkflowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAreArray;

namespace {

// Drives the wizard through a conversion of two sources. Step 3 is walked twice: leaving the first
// pass cuts source 1 into Cut1 and opens the second pass, leaving that one cuts source 2 into Cut2
// and opens step 4. NextAndPrepare makes each of these moves, so after PreparedSources one call
// reaches the second pass and two calls reach step 4.
class TwoSources : public HeadlessTest {
protected:
    // Step 3, first pass, with both sources prepared beforehand by the test:
    // only the final phase runs on them.
    void PreparedSources(TargetType target, uint32_t bytes1, uint32_t bytes2)
    {
        ToStep2(target);
        ChooseSources(WriteSource("one.wav", 1, 8000, 1.0), WriteSource("two.wav", 1, 8000, 1.0));
        // The one-second source files only serve to get past step 2. The prepared files named here
        // set the lengths that the tests work with, at 16000 bytes a second, and must be in place
        // before NextAndPrepare enters step 3.
        state.channels[0].preparedFile = WritePrepared(TempFile::Res1, bytes1);
        state.channels[1].preparedFile = WritePrepared(TempFile::Res2, bytes2);
        NextAndPrepare();
    }
};

// The log of one pass over a mono 8000 Hz source: three phases, each with a start and a finish
// line. Mono and sample rate conversion do not appear, since the source already has that form.
std::vector<std::string> PhaseLines()
{
    return {"Step3: DC correction and level adjustment ...",
            "Step3: DC correction and level adjustment passed",
            "Step3: Pre Filtering ...",
            "Step3: Pre Filtering passed",
            "Step3: Normalise level ...",
            "Step3: Normalise level passed"};
}

TEST_F(TwoSources, CompleteRunToStep5WithItsLogAndTitles)
{
    const std::string one = WriteSource("one.wav", 1, 8000, 3.0);
    const std::string two = WriteSource("two.wav", 1, 8000, 2.0);
    std::vector<int> titles;
    wizard.Start();
    titles.push_back(wizard.stepTitle);
    wizard.step1()->ChooseTarget(TargetType::Moh);
    wizard.Next();
    titles.push_back(wizard.stepTitle);
    ChooseSources(one, two);
    NextAndPrepare();
    titles.push_back(wizard.stepTitle);
    EXPECT_EQ(state.secondPass, 0);
    EXPECT_FALSE(Exists(TempFile::Cut1));

    // The first Next out of step 3 does not leave the step: it cuts source 1 and starts the second
    // pass, so `step` stays Trim and secondPass tells the two apart.
    NextAndPrepare();
    titles.push_back(wizard.stepTitle);
    EXPECT_EQ(state.step, Step::Trim);
    EXPECT_EQ(state.secondPass, 1);
    EXPECT_TRUE(Exists(TempFile::Cut1));
    EXPECT_FALSE(Exists(TempFile::Cut2));
    EXPECT_EQ(state.channels[1].preparedFile, Path(TempFile::Res2));

    NextAndPrepare();
    titles.push_back(wizard.stepTitle);
    EXPECT_EQ(state.step, Step::Levels);
    // The flag stays 1 in step 4, and Back from there leads to the second pass, not the first.
    EXPECT_EQ(state.secondPass, 1);
    EXPECT_TRUE(Exists(TempFile::Cut2));

    wizard.Next();
    titles.push_back(wizard.stepTitle);
    EXPECT_EQ(state.step, Step::Output);
    // Six stops give six titles, because the passes of step 3 have one each, 10071 and 10072.
    EXPECT_THAT(titles, ElementsAreArray({10065, 10066, 10071, 10072, 10068, 10069}));

    // With two sources Next stays 0 after the first file is accepted and turns 1 only after the
    // second. Both buttons are off while a file loads.
    std::vector<std::string> expected = {
        "Dialog: Next 0, Back 0",
        "StepInfo: Dialog entered",
        "StepInfo: Step 1 requested",
        "Step1: Dialog entered",
        "Dialog: Next 0, Back 0",
        "Dialog: Next 0, Back 0",
        "Step1: MOH selected",
        "Dialog: Next 1, Back 0",
        "StepInfo: Step 2 requested",
        "Step1: Dialog closed",
        "Step2: Dialog entered",
        "Dialog: Next 0, Back 1",
        "Step2: Two sources selected",
        "Dialog: Next 0, Back 1",
        "Dialog: Next 0, Back 0",
        "Step2: Loading " + one + " (1)",
        "Step2: PCM16 check passed, 8000 Hz, 1 channel(s)",
        "Dialog: Next 0, Back 1",
        "Dialog: Next 0, Back 0",
        "Step2: Loading " + two + " (2)",
        "Step2: PCM16 check passed, 8000 Hz, 1 channel(s)",
        "Dialog: Next 1, Back 1",
        "StepInfo: Step 3 requested",
        "Step2: Dialog closed",
        "Step3: Dialog entered",
        "Dialog: Next 0, Back 0",
    };
    const auto phases = PhaseLines();
    expected.insert(expected.end(), phases.begin(), phases.end());
    expected.insert(expected.end(), {
                                        "Dialog: Next 1, Back 1",
                                        "StepInfo: Step 3 requested",
                                        "Step3: Data preparation ...",
                                        "Step3: 3000 ms selected (1)",
                                        "Step3: Data preparation passed",
                                        "Step3: Dialog closed",
                                        "Step3: Dialog entered",
                                        "Dialog: Next 0, Back 0",
                                    });
    expected.insert(expected.end(), phases.begin(), phases.end());
    // The cut is logged between the request for the next step and the closing of the page, as the
    // job runs while the old page is still open. The two equal lines after step 4 opens come from
    // the opening and from its settling timer.
    expected.insert(expected.end(), {
                                        "Dialog: Next 1, Back 1",
                                        "StepInfo: Step 4 requested",
                                        "Step3: Data preparation ...",
                                        "Step3: 2000 ms selected (2)",
                                        "Step3: Data preparation passed",
                                        "Step3: Dialog closed",
                                        "Step4: Dialog entered",
                                        "Dialog: Next 1, Back 1",
                                        "Dialog: Next 1, Back 1",
                                        "StepInfo: Step 5 requested",
                                        "Step4: Set level to -14 dB (1)",
                                        "Step4: Set level to -14 dB (2)",
                                        "Step4: Dialog closed",
                                        "Step5: Dialog entered",
                                        "Dialog: Ready 0, Back 1",
                                    });
    EXPECT_THAT(LogLines(), ElementsAreArray(expected));

    for (const char* name : {TempFile::Res1, TempFile::Res2, TempFile::Cut1, TempFile::Cut2, TempFile::Vol1,
                             TempFile::Vol2, TempFile::Mix})
        EXPECT_TRUE(Exists(name)) << name;
    // 3 s × 8000 samples × 2 bytes = 48000, and 2 s make 32000. The mix is as long as source 1's
    // cut, the longer of the two.
    EXPECT_EQ(DataBody(TempFile::Cut1).size(), 48000u);
    EXPECT_EQ(DataBody(TempFile::Cut2).size(), 32000u);
    EXPECT_EQ(DataBody(TempFile::Vol2).size(), 32000u);
    EXPECT_EQ(DataBody(TempFile::Mix).size(), 48000u);
}

TEST_F(TwoSources, BackFromStep4ReturnsThroughBothPassesWithoutStep2)
{
    PreparedSources(TargetType::Moh, 10 * 16000, 6 * 16000);
    wizard.SetSelection(1, 9);
    NextAndPrepare();
    wizard.SetSelection(2, 6);
    NextAndPrepare();
    ASSERT_EQ(state.step, Step::Levels);
    wizard.step4()->MoveLevel2(-4);

    const size_t before = LogSize();
    wizard.Back();
    wizard.RunTimers();
    EXPECT_EQ(state.step, Step::Trim);
    EXPECT_EQ(state.secondPass, 1);
    EXPECT_EQ(wizard.stepTitle, 10072);
    // The move to -4 is not kept: after going back the level is -7 again, while the selections
    // survive.
    EXPECT_EQ(state.channels[1].level, -7);
    EXPECT_EQ(wizard.beginPosition, 2u);
    EXPECT_EQ(wizard.endPosition, 6u);

    wizard.Back();
    wizard.RunTimers();
    EXPECT_EQ(state.step, Step::Trim);
    EXPECT_EQ(state.secondPass, 0);
    EXPECT_EQ(wizard.stepTitle, 10071);
    // The second Back goes to the first pass of step 3 and opens no page of step 2. Both prepared
    // files stay registered in the channels.
    EXPECT_EQ(wizard.step2(), nullptr);
    EXPECT_EQ(state.channels[0].preparedFile, Path(TempFile::Res1));
    EXPECT_EQ(state.channels[1].preparedFile, Path(TempFile::Res2));
    EXPECT_EQ(wizard.beginPosition, 1u);
    EXPECT_EQ(wizard.endPosition, 9u);

    // Neither way back runs a phase or a job.
    EXPECT_THAT(LogFrom(before), ElementsAreArray({
                                     "StepInfo: Step 3 requested",
                                     "Step4: Dialog closed",
                                     "Step3: Dialog entered",
                                     "Dialog: Next 0, Back 0",
                                     "Dialog: Next 1, Back 1",
                                     "StepInfo: Step 3 requested",
                                     "Step3: Dialog closed",
                                     "Step3: Dialog entered",
                                     "Dialog: Next 0, Back 0",
                                     "Dialog: Next 1, Back 1",
                                 }));
}

TEST_F(TwoSources, SecondCutOfSource1OverwritesTheFirst)
{
    PreparedSources(TargetType::Moh, 10 * 16000, 6 * 16000);
    wizard.SetSelection(0, 8);
    NextAndPrepare();
    EXPECT_EQ(DataBody(TempFile::Cut1).size(), 8u * 16000);
    wizard.Back();
    wizard.RunTimers();
    // The new selection replaces the old one: 2 s give 32000 bytes, where 8 s gave 128000. A
    // leftover from the first cut would show as a larger body.
    wizard.SetSelection(3, 5);
    const size_t before = LogSize();
    NextAndPrepare();
    EXPECT_EQ(DataBody(TempFile::Cut1).size(), 2u * 16000);
    const auto log = LogFrom(before);
    EXPECT_NE(std::find(log.begin(), log.end(), "Step3: 2000 ms selected (1)"), log.end());
    EXPECT_EQ(state.secondPass, 1);
    EXPECT_FALSE(Exists(TempFile::Cut2));
}

TEST_F(TwoSources, SecondPassIsNoLongerThanTheFirstSelection)
{
    // 0 .. 800000 for source 1 (its prepared size) and 16000 .. 2880000 for
    // source 2, which no slider of the first pass can set.
    PreparedSources(TargetType::KorHq, 800000, 60 * 16000);
    ASSERT_EQ(state.channels[0].selBegin, 0u);
    ASSERT_EQ(state.channels[0].selEnd, 800000u);
    ASSERT_EQ(state.channels[1].selEnd, 2880000u);
    state.channels[1].selBegin = 16000;
    NextAndPrepare();
    // The end is pulled in to the beginning plus the first selection: 16000 + 800000 = 816000. In
    // seconds, at 16000 bytes each, this is 1 to 51, so 50 s are selected, on a slider that covers
    // the 960000 prepared bytes, 60 s.
    EXPECT_EQ(state.channels[1].selEnd, 816000u);
    EXPECT_EQ(wizard.step3()->preparation.maxSelection, 800000u);
    EXPECT_EQ(wizard.sliderRange, 60u);
    EXPECT_EQ(wizard.beginPosition, 1u);
    EXPECT_EQ(wizard.endPosition, 51u);
    EXPECT_EQ(wizard.selectedSeconds, 50u);
}

TEST_F(TwoSources, SecondSelectionCannotGrowBeyondTheFirst)
{
    PreparedSources(TargetType::Moh, 30 * 16000, 60 * 16000);
    wizard.SetSelection(0, 20);
    NextAndPrepare();
    // It starts as the first 20 s of source 2.
    EXPECT_EQ(state.channels[1].selBegin, 0u);
    EXPECT_EQ(state.channels[1].selEnd, 320000u);
    EXPECT_EQ(wizard.endPosition, 20u);
    // 50 s are asked for, but the first selection allows 20. The end stays at 60 and the beginning
    // moves up to 60 - 20 = 40, that is bytes 640000 to 960000.
    wizard.SetSelection(10, 60);
    EXPECT_EQ(wizard.beginPosition, 40u);
    EXPECT_EQ(wizard.endPosition, 60u);
    EXPECT_EQ(wizard.selectedSeconds, 20u);
    EXPECT_EQ(state.channels[1].selBegin, 640000u);
    EXPECT_EQ(state.channels[1].selEnd, 960000u);
    // Source 1 keeps its selection.
    EXPECT_EQ(state.channels[0].selEnd, 320000u);
}

TEST_F(TwoSources, LeavingStep4MixesIntoTheMixFile)
{
    PreparedSources(TargetType::Moh, 10 * 16000, 6 * 16000);
    NextAndPrepare();
    NextAndPrepare();
    ASSERT_EQ(state.step, Step::Levels);
    // 2 s fit in the 4 s by which source 1 is longer. A refused delay would shift the comparison
    // below, so the test stops here in that case.
    ASSERT_TRUE(wizard.step4()->ChangeDelay(2));
    wizard.step4()->ChangeReduction(0);
    wizard.step4()->MoveLevel1(-4);
    wizard.step4()->MoveLevel2(-10);
    const size_t before = LogSize();
    wizard.Next();
    EXPECT_EQ(state.step, Step::Output);
    // The logged level is twice the slider position: -4 becomes -8 dB and -10 becomes -20 dB.
    EXPECT_THAT(LogFrom(before), ElementsAreArray({"StepInfo: Step 5 requested", "Step4: Set level to -8 dB (1)",
                                                   "Step4: Set level to -20 dB (2)", "Step4: Dialog closed",
                                                   "Step5: Dialog entered", "Dialog: Ready 0, Back 1"}));
    const auto vol1 = SamplesOf(DataBody(TempFile::Vol1));
    const auto vol2 = SamplesOf(DataBody(TempFile::Vol2));
    const auto mix = SamplesOf(DataBody(TempFile::Mix));
    ASSERT_EQ(vol1.size(), 80000u);
    ASSERT_EQ(vol2.size(), 48000u);
    // The mix keeps the length of channel 1, 80000 samples. A delay of 2 s is 16000 samples, so
    // channel 2 covers samples 16000 to 63999 and the index below stays inside the arrays. The
    // expected sum is truncated towards zero, as a rounded one could differ by one.
    ASSERT_EQ(mix.size(), vol1.size());
    // From the delay of 2 s on: 0.5 × channel 1 + 0.6 × channel 2.
    for (size_t i = 0; i < vol2.size(); ++i)
        ASSERT_EQ(mix[16000 + i], static_cast<int16_t>(std::trunc(0.5 * vol1[16000 + i] + 0.6 * vol2[i])))
            << "sample " << i;
}

TEST_F(TwoSources, MixingFailureLocksStep4)
{
    PreparedSources(TargetType::Moh, 10 * 16000, 6 * 16000);
    NextAndPrepare();
    NextAndPrepare();
    ASSERT_EQ(state.step, Step::Levels);
    // A folder in the way of the mix: Mixing cannot create its destination.
    std::filesystem::create_directory(Path(TempFile::Mix));
    const size_t before = LogSize();
    wizard.Next();
    // The request for step 5 is taken back: the page was not closed, so step4() is still there,
    // and the last log line asks for step 4 again. Both level jobs have run by then, since mixing
    // comes after them. The failure also switches both buttons off.
    EXPECT_EQ(state.step, Step::Levels);
    EXPECT_NE(wizard.step4(), nullptr);
    EXPECT_EQ(wizard.stepTitle, 10068);
    EXPECT_EQ(wizard.status, Status::Failure);
    EXPECT_EQ(wizard.navigationCode(), Nav::None);
    EXPECT_THAT(LogFrom(before), ElementsAreArray({"StepInfo: Step 5 requested", "Step4: Set level to -14 dB (1)",
                                                   "Step4: Set level to -14 dB (2)",
                                                   "Step4 (e1): #Mixing: Cannot open destination file (2)",
                                                   "Dialog: Next 0, Back 0", "StepInfo: Step 4 requested"}));
}

TEST_F(TwoSources, FailedLevelOfChannel2LeavesButtonsAndStatus)
{
    PreparedSources(TargetType::Moh, 10 * 16000, 6 * 16000);
    NextAndPrepare();
    NextAndPrepare();
    ASSERT_EQ(state.step, Step::Levels);
    // Blocks the output of the second level job, so the first one still succeeds.
    std::filesystem::create_directory(Path(TempFile::Vol2));
    const size_t before = LogSize();
    wizard.Next();
    EXPECT_EQ(state.step, Step::Levels);
    // The move emptied the status line; the failed level job leaves it so.
    EXPECT_EQ(wizard.status, Status::Empty);
    // Unlike a failed mix, this failure keeps both buttons on, so the log below has no "Dialog:
    // Next" line between the error and the return to step 4.
    EXPECT_EQ(wizard.navigationCode(), Nav::Both);
    EXPECT_THAT(LogFrom(before), ElementsAreArray({"StepInfo: Step 5 requested", "Step4: Set level to -14 dB (1)",
                                                   "Step4: #Unable to set volume (2): AdjustLevel: Cannot open "
                                                   "destination file (3)",
                                                   "StepInfo: Step 4 requested"}));
    // The work stops at the failed level, and mixing does not start.
    EXPECT_FALSE(Exists(TempFile::Mix));
}

} // namespace
