// Recordings in other formats on the sources page: decoded into the working
// folder when the wizard has a decoder, checked as they are otherwise; and
// the recording named when the program starts.

#include "WorkflowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <set>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAreArray;

namespace {

// Takes "*.wav" as it is, "decodes" "*.mp3" into a two-second 16 kHz mono
// tone, refuses "*.flac" for its rate of 999 Hz, and reads nothing else.
class FakeDecoder : public RecordingDecoder {
public:
    bool TakesAsIs(const std::string& path) override { return path.ends_with(".wav"); }
    Result Decode(const std::string& path, const std::string& destination) override
    {
        decoded.insert(path);
        if (path.ends_with(".flac")) {
            Result refused;
            refused.refusal = SourceRefusal::Rate;
            refused.error = "a sample rate of 999 Hz is no recording's; rates from 1000 to 768000 Hz are taken";
            refused.refusedRate = 999;
            return refused;
        }
        if (!path.ends_with(".mp3"))
            return {};
        WaveBuilder().Pcm(1, 16000).Data(Tone(2.0, 16000, 1)).WriteTo(destination);
        return {true, 44100, 2, 16000, 1, SourceRefusal::None, {}, 0};
    }
    std::set<std::string> decoded;
};

class SourceDecoding : public HeadlessTest {
protected:
    // The fixture keeps the decoder and the wizard gets its address. The step to the sources page
    // is left to each test, as they use different targets and one removes the decoder first.
    void SetUp() override { wizard.wizard().decoder = &decoder; }

    // Writes plain text whatever the ending, so a "song.mp3" made here can only be accepted by way
    // of the decoder. The stream is a temporary that closes at the end of its statement, so the
    // file is complete when its path is returned.
    std::string WriteText(const std::string& name)
    {
        std::ofstream(Path(name)) << "no sound in here\n";
        return Path(name);
    }

    FakeDecoder decoder;
};

TEST_F(SourceDecoding, AnotherFormatIsCheckedAsItsDecodedCopy)
{
    const std::string mp3 = WriteText("song.mp3");
    ToStep2(TargetType::Moh);
    wizard.step2()->SelectOneSource();
    const size_t before = LogSize();
    EXPECT_TRUE(wizard.ChooseSourceFile(1, mp3));
    EXPECT_THAT(LogFrom(before), ElementsAreArray(std::vector<std::string>{
                                     "Dialog: Next 0, Back 0",
                                     "Step2: Loading " + mp3 + " (1)",
                                     std::string("Step2: Decoded from 44100 Hz, 2 channel(s) to 16-bit PCM, 16000 Hz, "
                                                 "1 channel(s)"),
                                     std::string("Step2: PCM16 check passed, 16000 Hz, 1 channel(s)"),
                                     std::string("Dialog: Next 1, Back 1"),
                                 }));
    EXPECT_EQ(state.channels[0].chosenFile, mp3);
    EXPECT_EQ(state.channels[0].sourceFile, Path("_source1.wav"));
    EXPECT_EQ(wizard.step2()->ShownFile(1), mp3);
    EXPECT_EQ(state.wave.fileName, Path("_source1.wav"));

    // The trimming step prepares the decoded copy; back on the sources page
    // the field shows the chosen file again.
    NextAndPrepare();
    EXPECT_FALSE(state.channels[0].preparedFile.empty());
    wizard.Back();
    EXPECT_EQ(wizard.step2()->ShownFile(1), mp3);
}

TEST_F(SourceDecoding, WaveTakenAsItIsAndUnreadableFilesKeepTheirOwnLines)
{
    const std::string wave = WriteSource("voice.wav", 1, 8000, 1.5);
    const std::string text = WriteText("notes.txt");
    ToStep2(TargetType::Kor);
    wizard.step2()->SelectTwoSources();

    size_t before = LogSize();
    EXPECT_TRUE(wizard.ChooseSourceFile(1, wave));
    // The first source is accepted, but Next stays at 0 because the second is still missing. No
    // line about decoding appears for a file taken as it is.
    EXPECT_THAT(LogFrom(before), ElementsAreArray(std::vector<std::string>{
                                     "Dialog: Next 0, Back 0", "Step2: Loading " + wave + " (1)",
                                     std::string("Step2: PCM16 check passed, 8000 Hz, 1 channel(s)"),
                                     std::string("Dialog: Next 0, Back 1")}));
    EXPECT_EQ(state.channels[0].sourceFile, wave);

    before = LogSize();
    EXPECT_FALSE(wizard.ChooseSourceFile(2, text));
    const std::vector<std::string> lines = LogFrom(before);
    // Must stop the test if the count is wrong, since the lines are read by index below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Step2: Loading " + text + " (2)");
    // When decoding fails, the chosen file itself goes to the ordinary check, and the message is
    // the one that check gives. Only its beginning is compared.
    EXPECT_THAT(lines[2], ::testing::StartsWith("Step2: #Open: "));
    EXPECT_EQ(state.channels[1].sourceFile, text);
    EXPECT_THAT(wizard.warningBoxes, ElementsAreArray({10103}));
    // The wave file never reached Decode(); the text file did and was turned down.
    EXPECT_EQ(decoder.decoded, std::set<std::string>{text});
    EXPECT_FALSE(std::filesystem::exists(Path("_source2.wav")));
}

TEST_F(SourceDecoding, TheDecodersReasonFollowsTheChecksLinesAndGoesToTheBox)
{
    const std::string flac = WriteText("low.flac");
    ToStep2(TargetType::Moh);
    wizard.step2()->SelectOneSource();
    const size_t before = LogSize();
    EXPECT_FALSE(wizard.ChooseSourceFile(1, flac));
    EXPECT_THAT(
        LogFrom(before),
        ElementsAreArray(std::vector<std::string>{
            "Dialog: Next 0, Back 0", "Step2: Loading " + flac + " (1)", "Step2: #Open: Illegal RIFF header format (3)",
            "Step2: #a sample rate of 999 Hz is no recording's; rates from 1000 to 768000 Hz are taken",
            "Dialog: Next 0, Back 1"}));
    EXPECT_THAT(wizard.warningBoxes, ElementsAreArray({10103}));
    EXPECT_THAT(wizard.refusalReasons, ElementsAreArray({std::pair<int, uint64_t>{10533, 999}}));
}

// Opening a FIFO for reading waits for a writer: the page must tell it from
// its kind. (Should it open it, the test writes to it after a while, so that
// it fails instead of hanging.)
TEST_F(SourceDecoding, AFifoIsRefusedFromItsKindWithoutBeingOpened)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs in its file system";
#else
    const std::string fifo = Path("recording.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ToStep2(TargetType::Moh);
    wizard.step2()->SelectOneSource();
    const size_t before = LogSize();
    auto chosen = std::async(std::launch::async, [&] { return wizard.ChooseSourceFile(1, fifo); });
    if (chosen.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the page opened the FIFO";
        const int writer = open(fifo.c_str(), O_WRONLY);
        close(writer);
    }
    EXPECT_FALSE(chosen.get());
    const std::vector<std::string> lines = LogFrom(before);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Step2: #not a file but a FIFO (named pipe): a recording must be a file");
    EXPECT_TRUE(decoder.decoded.empty());
    EXPECT_THAT(wizard.refusalReasons, ElementsAreArray({std::pair<int, uint64_t>{10535, 0}}));
    EXPECT_EQ(wizard.step2()->ShownFile(1), fifo);
    EXPECT_EQ(wizard.status, Status::Refused);
#endif
}

// With every file descriptor the process may have in use, a good recording
// cannot be opened: the box says so, rather than that the file is missing
// or unreadable.
// Under AddressSanitizer (and UBSan beside it) the sanitizers' own checks
// need descriptors of their own, which the test below takes away.
#if defined(__SANITIZE_ADDRESS__)
#define SONARIS_UNDER_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SONARIS_UNDER_SANITIZERS 1
#endif
#endif

TEST_F(SourceDecoding, TooManyOpenFilesIsToldAsSuch)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no limit of descriptors to reach here";
#elif defined(SONARIS_UNDER_SANITIZERS)
    GTEST_SKIP() << "the sanitizers check memory through descriptors of their own, which the test takes away";
#else
    const std::string wave = WriteSource("voice.wav", 1, 8000, 2.0);
    ToStep2(TargetType::Moh);
    wizard.step2()->SelectOneSource();
    // A low limit, so that reaching it takes few descriptors.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    const int reached = errno;
    const bool accepted = wizard.ChooseSourceFile(1, wave);
    for (int fd : taken)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_EQ(reached, EMFILE);
    EXPECT_FALSE(accepted);
    EXPECT_THAT(wizard.refusalReasons, ElementsAreArray({std::pair<int, uint64_t>{10540, 0}}));
#endif
}

TEST_F(SourceDecoding, WithoutADecoderEveryFileIsCheckedAsItIs)
{
    wizard.wizard().decoder = nullptr;
    const std::string mp3 = WriteText("song.mp3");
    ToStep2(TargetType::Moh);
    wizard.step2()->SelectOneSource();
    EXPECT_FALSE(wizard.ChooseSourceFile(1, mp3));
    EXPECT_EQ(state.channels[0].sourceFile, mp3);
    EXPECT_TRUE(decoder.decoded.empty());
    // The check's own reasons: no RIFF file, too short, a format it refuses.
    const std::string shortOne = WriteSource("short.wav", 1, 8000, 0.5);
    WaveBuilder().Format(1, 1, 8000, 8).DataBytes(Bytes(16000, 128)).WriteTo(Path("8bit.wav"));
    EXPECT_FALSE(wizard.ChooseSourceFile(1, shortOne));
    EXPECT_FALSE(wizard.ChooseSourceFile(1, Path("8bit.wav")));
    EXPECT_THAT(wizard.refusalReasons,
                ElementsAreArray(std::vector<std::pair<int, uint64_t>>{{10530, 0}, {10531, 0}, {10532, 0}}));
}

// The proposal has to be in the state before the sources page opens, so each test sets it first
// and then moves there itself.
class ProposedSource : public HeadlessTest { };

TEST_F(ProposedSource, IsTakenAsTheOneSourceWhenTheSourcesPageFirstOpens)
{
    const std::string wave = WriteSource("greeting.wav", 1, 8000, 2.0);
    state.proposedSource = wave;
    wizard.Start();
    wizard.step1()->ChooseTarget(TargetType::Moh);
    const size_t before = LogSize();
    wizard.Next();
    const std::vector<std::string> lines = LogFrom(before);
    EXPECT_THAT(std::vector<std::string>(lines.end() - 5, lines.end()),
                ElementsAreArray(std::vector<std::string>{
                    "Step2: Single source selected", "Dialog: Next 0, Back 0", "Step2: Loading " + wave + " (1)",
                    "Step2: PCM16 check passed, 8000 Hz, 1 channel(s)", "Dialog: Next 1, Back 1"}));
    EXPECT_EQ(state.sourceCount, 1);
    EXPECT_EQ(wizard.step2()->ShownFile(1), wave);
    EXPECT_TRUE(state.proposedSource.empty());

    // Only once: after the first step the sources are chosen anew.
    wizard.Back();
    wizard.Next();
    EXPECT_EQ(state.sourceCount, 0);
    EXPECT_TRUE(wizard.step2()->ShownFile(1).empty());
}

TEST_F(ProposedSource, ARefusedOneShowsTheWarningAndKeepsNextDisabled)
{
    const std::string shortOne = WriteSource("short.wav", 1, 8000, 0.5);
    state.proposedSource = shortOne;
    ToStep2(TargetType::Kor);
    EXPECT_THAT(wizard.warningBoxes, ElementsAreArray({10103}));
    EXPECT_EQ(wizard.status, Status::Refused);
    EXPECT_EQ(wizard.navigationCode(), Nav::BackOnly);
    EXPECT_EQ(wizard.step2()->ShownFile(1), shortOne);
    EXPECT_FALSE(wizard.step2()->SourceOk(1));
}

} // namespace
