/*
 * Walks the headless wizard once from Start to step 5 with a single stereo source at 44100 Hz,
 * then compares the whole log line by line and checks which files are in the program directory.
 * Step 3 does its preparation in RunTimers, so the timers must run before the next move. The log
 * is compared from its first line, so an extra move or timer run that logs anything breaks the
 * test.
 */
#include "WorkflowFixture.h"

#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;

namespace {

class WizardRun : public WorkflowTest {
protected:
    HeadlessWizard wizard{state};
};

TEST_F(WizardRun, OneStereoSourceToMixWithItsLog)
{
    const std::string source = WriteSource("music.wav", 2, 44100, 3.0);
    wizard.Start();
    wizard.step1()->ChooseTarget(TargetType::Moh);
    wizard.Next();
    wizard.step2()->SelectOneSource();
    ASSERT_TRUE(wizard.ChooseSourceFile(1, source));
    wizard.Next();
    wizard.RunTimers();
    // Stops the test here if the preparation is unfinished, as the moves after it depend on its
    // result.
    ASSERT_TRUE(wizard.step3()->preparation.IsFinished());
    wizard.Next();
    wizard.RunTimers();
    wizard.Next();
    EXPECT_EQ(state.step, Step::Output);

    // A stereo source at 44100 Hz needs mono conversion, two sample rate conversions and post
    // filtering on top of the phases of a mono 8000 Hz one. The selection is 3006 ms, as it is
    // measured on the converted data and not on the 3 s source.
    const std::vector<std::string> expected = {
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
        "Step2: Single source selected",
        "Dialog: Next 0, Back 0",
        "Step2: Loading " + source + " (1)",
        "Step2: PCM16 check passed, 44100 Hz, 2 channel(s)",
        "Dialog: Next 1, Back 1",
        "StepInfo: Step 3 requested",
        "Step2: Dialog closed",
        "Step3: Dialog entered",
        "Dialog: Next 0, Back 0",
        "Step3: Mono conversion ...",
        "Step3: Mono conversion passed",
        "Step3: DC correction and level adjustment ...",
        "Step3: DC correction and level adjustment passed",
        "Step3: Pre Filtering ...",
        "Step3: Pre Filtering passed",
        "Step3: Sample rate conversion 12/11 ...",
        "Step3: Sample rate conversion 12/11 passed",
        "Step3: Sample rate conversion ...",
        "Step3: Sample rate conversion passed",
        "Step3: Post Filtering ...",
        "Step3: Post Filtering passed",
        "Step3: Normalise level ...",
        "Step3: Normalise level passed",
        "Dialog: Next 1, Back 1",
        "StepInfo: Step 4 requested",
        "Step3: Data preparation ...",
        "Step3: 3006 ms selected (1)",
        "Step3: Data preparation passed",
        "Step3: Dialog closed",
        "Step4: Dialog entered",
        "Dialog: Next 1, Back 1",
        "Dialog: Next 1, Back 1",
        "StepInfo: Step 5 requested",
        "Step4: Set level to -14 dB (1)",
        "Step4: Dialog closed",
        "Step5: Dialog entered",
        "Dialog: Ready 0, Back 1",
    };
    EXPECT_THAT(LogLines(), ::testing::ElementsAreArray(expected));

    for (const char* name : {TempFile::Mono, TempFile::Level, TempFile::PreFilter, TempFile::Freq1, TempFile::Freq,
                             TempFile::PostFilter, TempFile::Filter, TempFile::Res1, TempFile::Cut1, TempFile::Mix})
        EXPECT_TRUE(Exists(name)) << name;
    // With one source, step 4 leaves the mix without a Vol file of either channel, and nothing is
    // prepared or cut for source 2.
    for (const char* name : {TempFile::Chunk, TempFile::Res2, TempFile::Cut2, TempFile::Vol1, TempFile::Vol2})
        EXPECT_FALSE(Exists(name)) << name;
}

} // namespace
