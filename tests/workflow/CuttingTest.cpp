// Cutting the selection out of the prepared source when Next leaves step 3.

#include "WorkflowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAreArray;

namespace {

// Each test here brings step 3 to a finished preparation of known length, sets the selection in
// seconds and presses Next. The cut is then judged by comparing the whole file on disk, header
// included, with a canonical file built around the expected slice of `prepared`.
class Cutting : public HeadlessTest {
protected:
    // Step 3 on a prepared source of `bytes` bytes, its final phase done.
    void PreparedStep3(uint32_t bytes)
    {
        ToStep2(TargetType::Moh);
        ChooseSources(WriteSource("source.wav", 1, 8000, 1.0));
        // The prepared file must be named after the source is chosen and before Next. Step 3 then
        // runs its final phase alone, and the conversion phases do not replace the bytes written
        // here.
        state.channels[0].preparedFile = WritePrepared(TempFile::Res1, bytes);
        prepared = DataBody(TempFile::Res1);
        NextAndPrepare();
        ASSERT_TRUE(wizard.step3()->preparation.IsFinished());
    }

    // The cut file as it must look: a canonical 8 kHz mono 16-bit file.
    static Bytes CanonicalFile(const Bytes& body) { return WaveBuilder().Pcm(1, 8000).DataBytes(body).Build(); }

    Bytes prepared;
};

// The duration is the selected byte count divided by 16, because 8 kHz mono 16-bit data takes 16
// bytes per millisecond: 240000 bytes give 15000 ms.
std::vector<std::string> CutLines(int milliseconds)
{
    return {"StepInfo: Step 4 requested", "Step3: Data preparation ...",
            "Step3: " + std::to_string(milliseconds) + " ms selected (1)", "Step3: Data preparation passed"};
}

TEST_F(Cutting, SelectionFrom5To20SecondsIsWrittenAsCut1)
{
    PreparedStep3(25 * 16000);
    wizard.SetSelection(5, 20);
    const size_t before = LogSize();
    wizard.Next();

    std::vector<std::string> expected = CutLines(15000);
    expected.insert(expected.end(), {"Step3: Dialog closed", "Step4: Dialog entered", "Dialog: Next 1, Back 1"});
    EXPECT_THAT(LogFrom(before), ElementsAreArray(expected));
    // One second takes 16000 bytes, so 5 s starts at byte 80000 and 20 s ends before byte 320000.
    const Bytes section(prepared.begin() + 80000, prepared.begin() + 320000);
    EXPECT_EQ(ReadFile(Path(TempFile::Cut1)), CanonicalFile(section));
    EXPECT_EQ(wizard.status, Status::Idle);
    EXPECT_EQ(state.step, Step::Levels);
    EXPECT_FALSE(Exists(TempFile::Cut2));
}

TEST_F(Cutting, UntouchedSelectionCutsTheWholePreparedFile)
{
    // 488000 bytes are 30.5 s. The sliders count whole seconds, so an end derived from their
    // position would lose the last 8000 bytes; the untouched byte value must be used.
    PreparedStep3(488000);
    EXPECT_EQ(state.channels[0].selEnd, 488000u);
    const size_t before = LogSize();
    wizard.Next();
    const auto log = LogFrom(before);
    // The iterators below reach four lines into the log, so a shorter log has to stop the test
    // first.
    ASSERT_GE(log.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(log.begin(), log.begin() + 4), ElementsAreArray(CutLines(30500)));
    EXPECT_EQ(ReadFile(Path(TempFile::Cut1)), CanonicalFile(prepared));
}

TEST_F(Cutting, EqualBeginAndEndAreRefusedButStep4OpensAnyway)
{
    PreparedStep3(10 * 16000);
    wizard.SetSelection(5, 5);
    ASSERT_EQ(state.channels[0].selBegin, 80000u);
    ASSERT_EQ(state.channels[0].selEnd, 80000u);
    const size_t before = LogSize();
    wizard.Next();

    // The refused cut does not hold the wizard in step 3. Step 4 opens, fails to find the cut
    // file, and its error comes just before both buttons are disabled.
    EXPECT_THAT(
        LogFrom(before),
        ElementsAreArray({"StepInfo: Step 4 requested", "Step3: Data preparation ...", "Step3: 0 ms selected (1)",
                          "Step3: #GetData: Illegal parameter (2)", "Step3: Dialog closed", "Step4: Dialog entered",
                          "Step4 (1): #Open: Cannot open file (2)", "Dialog: Next 0, Back 0"}));
    EXPECT_FALSE(Exists(TempFile::Cut1));
    EXPECT_EQ(state.step, Step::Levels);
    EXPECT_EQ(wizard.status, Status::Failure);
    EXPECT_FALSE(wizard.waitCursor);
}

TEST_F(Cutting, RefusedCutRemovesAnEarlierCutSoStep4CannotUseIt)
{
    // A cut left from an earlier visit holds a section the user no longer
    // selected; converting it would report a wrong announcement as a success.
    PreparedStep3(10 * 16000);
    wizard.SetSelection(1, 4);
    wizard.Next();
    ASSERT_TRUE(Exists(TempFile::Cut1));
    wizard.Back();
    // Back restarts the timer of step 3, and its final phase has to run before the selection is
    // changed again.
    wizard.RunTimers();
    wizard.SetSelection(5, 5);
    wizard.Next();
    EXPECT_FALSE(Exists(TempFile::Cut1));
    EXPECT_THAT(LogLines(), testing::Contains("Step4 (1): #Open: Cannot open file (2)"));
    EXPECT_EQ(wizard.navigationCode(), Nav::None);
    ASSERT_NE(wizard.step4(), nullptr);
    EXPECT_FALSE(wizard.step4()->sectionsOpen);
}

TEST_F(Cutting, BothSlidersAtZeroWriteAnEmptyDataChunk)
{
    // Equal ends at 0 are accepted, unlike equal ends at 5 s, and the cut then succeeds with no
    // samples.
    PreparedStep3(10 * 16000);
    wizard.SetSelection(0, 0);
    ASSERT_EQ(state.channels[0].selBegin, 0u);
    ASSERT_EQ(state.channels[0].selEnd, 0u);
    const size_t before = LogSize();
    wizard.Next();
    const auto log = LogFrom(before);
    ASSERT_GE(log.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(log.begin(), log.begin() + 4), ElementsAreArray(CutLines(0)));
    // The length written is that of the selection, 0 bytes: a 44-byte file.
    EXPECT_EQ(ReadFile(Path(TempFile::Cut1)), CanonicalFile({}));
}

} // namespace
