// The test of a chosen source file and what the page of step 2 makes of it.

#include "workflow/SourceCheck.h"
#include "WorkflowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAreArray;

namespace {

// The fixture runs the check on its own, without the page of step 2, so the log lines it compares
// hold no Loading or Dialog lines.
class SourceCheck : public WorkflowTest {
protected:
    // Built on the inherited state, so what a check leaves in state.wave can be read straight from
    // the fixture.
    HeadlessWizard window{state};
};

// One row of the table: the bytes of the file, the verdict expected and the complete log lines in
// their order. A line too many fails the row just as a missing one does.
struct CheckCase {
    const char* name;
    Bytes file;
    bool accepted;
    std::vector<std::string> lines;
};

// The length is in bytes, not samples or frames. At 16 bits, 16000 bytes of mono at 8000 Hz are
// 8000 samples, one second; 88200 bytes of stereo at 44100 Hz are 22050 frames, half a second.
Bytes Silence(uint16_t channels, uint32_t rate, uint32_t bytes)
{
    return WaveBuilder().Pcm(channels, rate).DataBytes(Bytes(bytes, 0)).Build();
}

// The length rows fit a minimum of rate × 2 bytes whatever the number of channels. At 8000 Hz
// 16000 bytes pass and 15998 do not; at 44100 Hz 88200 pass and 88196, one frame of 4 bytes fewer,
// do not. That is why half a second of stereo is enough, and why three channels pass with the same
// 16000 bytes as mono.
TEST_F(SourceCheck, AcceptsOrRefusesWithItsLogLines)
{
    // Starts with "This" where a RIFF file has "RIFF", so it fails on its header; its name ending
    // in .wav does not help it.
    const std::string text = "This is a plain text file and no RIFF at all.\n";
    const CheckCase cases[] = {
        {"one second at 8000 Hz mono",
         Silence(1, 8000, 16000),
         true,
         {"Step2: PCM16 check passed, 8000 Hz, 1 channel(s)"}},
        {"two bytes short of a second",
         Silence(1, 8000, 15998),
         false,
         {"Step2: #PCM16 check failed, too short", "Step2: Format: 1, 16 bit, 8000 Hz, 1 channel(s), bytes: 15998"}},
        {"half a second of stereo 44100 Hz",
         Silence(2, 44100, 88200),
         true,
         {"Step2: PCM16 check passed, 44100 Hz, 2 channel(s)"}},
        {"a frame short of it",
         Silence(2, 44100, 88196),
         false,
         {"Step2: #PCM16 check failed, too short", "Step2: Format: 1, 16 bit, 44100 Hz, 2 channel(s), bytes: 88196"}},
        {"three channels pass here",
         Silence(3, 8000, 16000),
         true,
         {"Step2: PCM16 check passed, 8000 Hz, 3 channel(s)"}},
        {"8-bit PCM",
         WaveBuilder().Format(1, 1, 8000, 8).DataBytes(Bytes(16000, 128)).Build(),
         false,
         {"Step2: #Analyse: Format is not supported (5)", "Step2: Format: 1, 8 bit, 8000 Hz, 1 channel(s), bytes: 0"}},
        {"16-bit at 11025 Hz",
         Silence(1, 11025, 22050),
         false,
         {"Step2: #Analyse: Format is not supported (5)",
          "Step2: Format: 1, 16 bit, 11025 Hz, 1 channel(s), bytes: 0"}},
        {"A-law",
         WaveBuilder().Format(6, 1, 8000, 8).DataBytes(Bytes(16000, 0xD5)).Build(),
         false,
         {"Step2: #Analyse: Format is not supported (5)", "Step2: Format: 6, 8 bit, 8000 Hz, 1 channel(s), bytes: 0"}},
        {"format chunk that cannot be read",
         WaveBuilder().Format(1, 1, 8000, 16, 15360).DataBytes(Bytes(16000, 0)).Build(),
         false,
         {"Step2: #Analyse: Format chunk too long (3)"}},
        {"text file named .wav",
         Bytes(text.begin(), text.end()),
         false,
         {"Step2: #Open: Illegal RIFF header format (3)"}},
    };
    // The rows share one path and one state. A refused row that follows an accepted one therefore
    // also shows that the earlier file no longer stays in state.wave.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("source.wav");
        WriteFile(path, c.file);
        // The log grows from row to row; only the lines after this mark belong to the current one.
        const size_t before = LogSize();
        EXPECT_EQ(CheckSource(window.wizard(), path), c.accepted);
        EXPECT_THAT(LogFrom(before), ElementsAreArray(c.lines));
        // An accepted file stays open in the state's object; a refused one is closed.
        if (c.accepted) {
            EXPECT_EQ(state.wave.fileName, path);
            EXPECT_NE(state.wave.allowedOps & IsOpen, 0u);
        } else {
            EXPECT_EQ(state.wave.fileName, "");
            // The whole mask must be zero here, not just the IsOpen bit.
            EXPECT_EQ(state.wave.allowedOps, 0u);
        }
    }
}

TEST_F(SourceCheck, MissingFileIsRefusedWithTheOpenMessage)
{
    EXPECT_FALSE(CheckSource(window.wizard(), Path("missing.wav")));
    // Compares the whole log, so nothing else may be logged before or after the refusal.
    EXPECT_THAT(LogLines(), ElementsAreArray({"Step2: #Open: Cannot open file (2)"}));
}

// The page of step 2 around the check.
class Step2 : public HeadlessTest {
protected:
    void SetUp() override { ToStep2(TargetType::Moh); }

    // One second of mono at 8000 Hz, just long enough for the check. The file is only written
    // here; the test still has to choose it.
    std::string Accepted(const std::string& name) { return WriteSource(name, 1, 8000, 1.0); }
    // One sample short of a second, so the file is refused for its length and not for its format.
    std::string Refused(const std::string& name)
    {
        WriteFile(Path(name), Silence(1, 8000, 15998));
        return Path(name);
    }
};

TEST_F(Step2, FirstEntryWithoutSourcesAllowsOnlyBack)
{
    EXPECT_EQ(wizard.navigationCode(), Nav::BackOnly);
    EXPECT_EQ(wizard.status, Status::Idle);
    EXPECT_EQ(state.sourceCount, 0);
}

TEST_F(Step2, OneAcceptedSourceEnablesNext)
{
    wizard.step2()->SelectOneSource();
    EXPECT_EQ(wizard.navigationCode(), Nav::BackOnly);
    // Begin and End are called separately to see the buttons and the status between them.
    wizard.step2()->BeginChooseFile(1);
    // While the file dialog shows, neither button can be used.
    EXPECT_EQ(wizard.navigationCode(), Nav::None);
    EXPECT_EQ(wizard.status, Status::Empty);
    EXPECT_TRUE(wizard.step2()->EndChooseFile(1, Accepted("a.wav")));
    EXPECT_EQ(wizard.navigationCode(), Nav::Both);
    EXPECT_EQ(wizard.status, Status::Idle);
    EXPECT_TRUE(wizard.step2()->SourceOk(1));
    EXPECT_EQ(state.channels[0].sourceFile, Path("a.wav"));
    EXPECT_EQ(state.sourceCount, 1);
}

TEST_F(Step2, RefusedSourceShowsTheWarningAndKeepsItsPath)
{
    wizard.step2()->SelectOneSource();
    EXPECT_FALSE(wizard.ChooseSourceFile(1, Refused("short.wav")));
    EXPECT_EQ(wizard.navigationCode(), Nav::BackOnly);
    EXPECT_EQ(wizard.status, Status::Refused);
    EXPECT_THAT(wizard.warningBoxes, ElementsAreArray({10103}));
    EXPECT_FALSE(wizard.step2()->SourceOk(1));
    EXPECT_EQ(wizard.step2()->ShownFile(1), Path("short.wav"));
    // A path in the state does not mean an accepted source; only SourceOk tells the two apart.
    EXPECT_EQ(state.channels[0].sourceFile, Path("short.wav"));
}

// Cancelling counts as choosing nothing: the earlier file is dropped, but this is no refusal, so
// the status returns to Idle and no box appears.
TEST_F(Step2, CancelledDialogEmptiesAnAcceptedSource)
{
    wizard.step2()->SelectOneSource();
    ASSERT_TRUE(wizard.ChooseSourceFile(1, Accepted("a.wav")));
    const size_t before = LogSize();
    EXPECT_FALSE(wizard.ChooseSourceFile(1, std::nullopt));
    EXPECT_EQ(wizard.navigationCode(), Nav::BackOnly);
    EXPECT_EQ(wizard.status, Status::Idle);
    EXPECT_EQ(state.channels[0].sourceFile, "");
    EXPECT_FALSE(wizard.step2()->SourceOk(1));
    EXPECT_THAT(LogFrom(before), ElementsAreArray({"Dialog: Next 0, Back 0", "Dialog: Next 0, Back 1"}));
    EXPECT_TRUE(wizard.warningBoxes.empty());
}

TEST_F(Step2, TwoSourcesNeedBothAccepted)
{
    wizard.step2()->SelectTwoSources();
    EXPECT_EQ(wizard.navigationCode(), Nav::BackOnly);
    ASSERT_TRUE(wizard.ChooseSourceFile(1, Accepted("a.wav")));
    EXPECT_EQ(wizard.navigationCode(), Nav::BackOnly);
    EXPECT_FALSE(wizard.ChooseSourceFile(2, Refused("short.wav")));
    EXPECT_EQ(wizard.navigationCode(), Nav::BackOnly);
    // Only source 2 is chosen again; its refusal did not cost source 1 its acceptance.
    ASSERT_TRUE(wizard.ChooseSourceFile(2, Accepted("b.wav")));
    EXPECT_EQ(wizard.navigationCode(), Nav::Both);
    // The last accepted file stays open in the state's object.
    EXPECT_EQ(state.wave.fileName, Path("b.wav"));
    EXPECT_EQ(state.sourceCount, 2);
}

TEST_F(Step2, SwitchingBetweenOneAndTwoSources)
{
    wizard.step2()->SelectTwoSources();
    ASSERT_TRUE(wizard.ChooseSourceFile(1, Accepted("a.wav")));
    ASSERT_TRUE(wizard.ChooseSourceFile(2, Accepted("b.wav")));
    // Two sources again: Next waits for a file to be chosen once more.
    wizard.step2()->SelectTwoSources();
    EXPECT_EQ(wizard.navigationCode(), Nav::BackOnly);
    // One source: the second is forgotten and source 1 is still accepted.
    wizard.step2()->SelectOneSource();
    EXPECT_EQ(wizard.navigationCode(), Nav::Both);
    // Source 2 must vanish from the state, the shown field and the verdict alike.
    EXPECT_EQ(state.channels[1].sourceFile, "");
    EXPECT_EQ(wizard.step2()->ShownFile(2), "");
    EXPECT_FALSE(wizard.step2()->SourceOk(2));
    EXPECT_EQ(state.sourceCount, 1);
}

TEST_F(Step2, PageLogsItsChoicesAndLoading)
{
    // Written before the log is marked, as its path is part of the expected Loading line.
    const std::string a = Accepted("a.wav");
    const size_t before = LogSize();
    wizard.step2()->SelectOneSource();
    wizard.ChooseSourceFile(1, a);
    // The vector is spelled out because the list mixes literals with a joined std::string, from
    // which no common element type can be deduced.
    EXPECT_THAT(LogFrom(before), ElementsAreArray(std::vector<std::string>{
                                     "Step2: Single source selected",
                                     "Dialog: Next 0, Back 0",
                                     "Step2: Loading " + a + " (1)",
                                     "Step2: PCM16 check passed, 8000 Hz, 1 channel(s)",
                                     "Dialog: Next 1, Back 1",
                                 }));
}

} // namespace
