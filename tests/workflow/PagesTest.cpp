// The pages of steps 1 and 5: the target choice and the output file choice.

#include "WorkflowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAreArray;

namespace {

class Step1 : public HeadlessTest { };

TEST_F(Step1, FirstOpeningWithoutTargetDisablesNext)
{
    // A new state holds no target, and there is no step to go back to, so both buttons start
    // disabled.
    wizard.Start();
    EXPECT_EQ(wizard.navigationCode(), Nav::None);
    EXPECT_EQ(wizard.status, Status::Idle);
    EXPECT_EQ(wizard.stepTitle, 10065);
}

TEST_F(Step1, ChoosingATargetLogsItAndEnablesNext)
{
    // LUN has to be enabled before the page opens for the last choice to be accepted.
    state.lunEnabled = 1;
    wizard.Start();
    const std::pair<TargetType, const char*> cases[] = {
        {TargetType::Moh, "Step1: MOH selected"},
        {TargetType::Kor, "Step1: KOR selected"},
        {TargetType::KorHq, "Step1: KOR_HQ selected"},
        {TargetType::Lun, "Step1: LUN selected"},
    };
    for (const auto& [target, line] : cases) {
        SCOPED_TRACE(line);
        const size_t before = LogSize();
        // The same page takes all four choices in turn. Each one replaces the target before it and
        // sends the button code again, although Next is already enabled.
        EXPECT_TRUE(wizard.step1()->ChooseTarget(target));
        EXPECT_EQ(state.targetType, target);
        EXPECT_THAT(LogFrom(before), ElementsAreArray({std::string(line), std::string("Dialog: Next 1, Back 0")}));
    }
}

TEST_F(Step1, LunIsNotOfferedUnlessEnabled)
{
    wizard.Start();
    const size_t before = LogSize();
    EXPECT_FALSE(wizard.step1()->ChooseTarget(TargetType::Lun));
    EXPECT_EQ(state.targetType, TargetType::None);
    EXPECT_EQ(wizard.navigationCode(), Nav::None);
    // A refused choice returns false and leaves no trace: no log line, no change of target and no
    // change of the buttons.
    EXPECT_EQ(LogSize(), before);
}

TEST_F(Step1, BackFromStep2KeepsTheTargetAndForgetsTheSources)
{
    ToStep2(TargetType::Kor);
    ChooseSources(WriteSource("a.wav", 1, 8000, 1.0));
    // This proves that the source was really open, so the empty name after Back is an effect of
    // Back and not of a failed setup.
    ASSERT_EQ(state.wave.fileName, Path("a.wav"));
    const size_t before = LogSize();
    wizard.Back();
    EXPECT_EQ(state.step, Step::Target);
    EXPECT_EQ(state.targetType, TargetType::Kor);
    EXPECT_EQ(state.sourceCount, 0);
    EXPECT_EQ(state.channels[0].sourceFile, "");
    EXPECT_EQ(state.channels[1].sourceFile, "");
    EXPECT_EQ(state.wave.fileName, "");
    EXPECT_EQ(state.wave.allowedOps, 0u);
    EXPECT_EQ(wizard.stepTitle, 10065);
    EXPECT_EQ(wizard.status, Status::Idle);
    EXPECT_THAT(LogFrom(before), ElementsAreArray({"StepInfo: Step 1 requested", "Step2: Dialog closed",
                                                   "Step1: Dialog entered", "Dialog: Next 1, Back 0"}));
}

TEST_F(Step1, NewStep2ResetsSelectionsToTheTargetsLongest)
{
    // The limits are in bytes at 16000 per second: 1360000 is 85 s, 2880000 is 180 s and 19200000
    // is 1200 s.
    const std::pair<TargetType, uint32_t> cases[] = {{TargetType::Moh, 1360000},
                                                     {TargetType::Kor, 2880000},
                                                     {TargetType::KorHq, 2880000},
                                                     {TargetType::Lun, 19200000}};
    for (const auto& [target, longest] : cases) {
        SCOPED_TRACE(TargetNumber(target));
        // Every target gets its own session, so values reset for one target cannot hide a missing
        // reset for the next.
        Session run;
        // These values imitate what an earlier run leaves behind. Opening step 2 has to replace
        // all of them, for both channels, or the new sources would inherit an old cut or an old
        // prepared file.
        run.state.secondPass = true;
        run.state.channels[0].selBegin = run.state.channels[1].selBegin = 32000;
        run.state.channels[0].preparedFile = run.state.channels[1].preparedFile = "x";
        run.state.lunEnabled = 1;
        run.wizard.Start();
        run.wizard.step1()->ChooseTarget(target);
        run.wizard.Next();
        EXPECT_FALSE(run.state.secondPass);
        EXPECT_EQ(run.state.channels[0].preparedFile, "");
        EXPECT_EQ(run.state.channels[1].preparedFile, "");
        EXPECT_EQ(run.state.channels[0].selBegin, 0u);
        EXPECT_EQ(run.state.channels[1].selBegin, 0u);
        EXPECT_EQ(run.state.channels[0].selEnd, longest);
        EXPECT_EQ(run.state.channels[1].selEnd, longest);
    }
}

// The page of step 5 is constructed directly on the window, without the steps before it. Its
// constructor does the work of entering: it logs, sets the buttons and resets the output flag.
class Step5 : public WorkflowTest {
protected:
    HeadlessWizard window{state};
};

TEST_F(Step5, OpeningAllowsBackButNotReady)
{
    // The flag is set beforehand so that its reset by the constructor can be seen.
    state.outputWritten = true;
    Step5Page page(window.wizard());
    EXPECT_FALSE(state.outputWritten);
    EXPECT_EQ(window.navigationCode(), Nav::ReadyBack);
    EXPECT_THAT(LogLines(), ElementsAreArray({"Step5: Dialog entered", "Dialog: Ready 0, Back 1"}));
}

TEST_F(Step5, ChoosingTheOutputFileEnablesReady)
{
    Step5Page page(window.wizard());
    const std::string out = Path("result.wav");
    // Begin and End enclose the time the file dialog is open. Begin locks the buttons and empties
    // the status; End must follow to release them, whether or not a file was chosen.
    page.BeginChooseOutputFile();
    EXPECT_EQ(window.navigationCode(), Nav::Locked);
    EXPECT_EQ(window.status, Status::Empty);
    // Taken after Begin, so that the line about the locked buttons stays out of the comparison.
    const size_t before = LogSize();
    page.EndChooseOutputFile(out);
    EXPECT_EQ(page.outputFile, out);
    EXPECT_EQ(window.navigationCode(), Nav::ReadyBoth);
    EXPECT_EQ(window.status, Status::Idle);
    EXPECT_THAT(LogFrom(before),
                ElementsAreArray({"Step5: Result file " + out, std::string("Dialog: Ready 1, Back 1")}));
}

TEST_F(Step5, CancellingAfterAChoiceForgetsIt)
{
    Step5Page page(window.wizard());
    page.BeginChooseOutputFile();
    page.EndChooseOutputFile(Path("result.wav"));
    page.BeginChooseOutputFile();
    // No value means the dialog was cancelled. The earlier choice is dropped, not kept, so Ready
    // must be disabled again: there is no output file left to write.
    page.EndChooseOutputFile(std::nullopt);
    EXPECT_EQ(page.outputFile, "");
    EXPECT_EQ(window.navigationCode(), Nav::ReadyBack);
    EXPECT_EQ(window.status, Status::Idle);
}

} // namespace
