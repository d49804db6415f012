// Every way in which the output generation can fail: each writes one error
// line, shows the failure status, locks the buttons and keeps the temporary
// files; none counts as a success.

#include "OutputFixture.h"

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

std::vector<int16_t> ShortMix() { return Tone(0.5, 8000, 1); }

// ---- Coder route: the library and its two calls ----------------------------

struct CoderFailure {
    const char* name;
    TargetType target;
    const char* library; // a fake's name, "real_coder_1"/"real_coder_2", "garbage", or nullptr for none
    const char* line;
    std::vector<std::string> calls;
    const char* leftBehind; // a temporary file the coder produced, or nullptr
};

// Failure messages name each case instead of dumping its bytes.
void PrintTo(const CoderFailure& c, std::ostream* out) { *out << c.name << ": " << c.line; }

const CoderFailure kCoderFailures[] = {
    {"KorWithoutCoder", TargetType::Kor, nullptr, "Step5: #Unable to load Tessel Coder DLL", {}, nullptr},
    {"KorHqWithoutCoder", TargetType::KorHq, nullptr, "Step5: #Unable to load PPCM16 Coder DLL", {}, nullptr},
    {"KorCoderNoLibrary", TargetType::Kor, "garbage", "Step5: #Unable to load Tessel Coder DLL", {}, nullptr},
    {"KorHqCoderNoLibrary", TargetType::KorHq, "garbage", "Step5: #Unable to load PPCM16 Coder DLL", {}, nullptr},
    {"KorEntryMissing", TargetType::Kor, "fake_no_entry", "Step5: #Unable to get Tessel Coder function", {}, nullptr},
    {"KorHqEntryMissing",
     TargetType::KorHq,
     "fake_no_entry",
     "Step5: #Unable to get PPCM16 Coder function",
     {},
     nullptr},
    // Each route looks for its own entry: a coder_2 installed as coder_1 has none.
    {"KorWithCoder2Entry",
     TargetType::Kor,
     "fake_records_2",
     "Step5: #Unable to get Tessel Coder function",
     {},
     nullptr},
    {"KorHqWithCoder1Entry",
     TargetType::KorHq,
     "real_coder_1",
     "Step5: #Unable to get PPCM16 Coder function",
     {},
     nullptr},
    {"KorInformationFails",
     TargetType::Kor,
     "fake_info_fails_1",
     "Step5: #Unable to get Tessel Coder info (rc)",
     {"information"},
     nullptr},
    {"KorHqInformationFails",
     TargetType::KorHq,
     "fake_info_fails_2",
     "Step5: #Unable to get PPCM16 Coder info (-7)",
     {"information"},
     nullptr},
    {"KorEncodingFails",
     TargetType::Kor,
     "fake_encode_fails_1",
     "Step5: #Tessel generation failed (-3)",
     {"information", "encode"},
     nullptr},
    {"KorHqEncodingFails",
     TargetType::KorHq,
     "fake_encode_fails_2",
     "Step5: #PPCM16 generation failed (-3)",
     {"information", "encode"},
     nullptr},
    {"KorHqCoderWrites16kHz",
     TargetType::KorHq,
     "fake_writes_16khz",
     "Step5: #GetData: Illegal function call (1)",
     {"information", "encode"},
     TempFile::EncWav},
    {"KorHqCoderWritesNothing",
     TargetType::KorHq,
     "fake_writes_nothing_2",
     "Step5: #Open: Cannot open file (2)",
     {"information", "encode"},
     nullptr},
};

class CoderFailureTest : public OutputTest, public ::testing::WithParamInterface<CoderFailure> { };

TEST_P(CoderFailureTest, LogsOneLineAndKeepsTheTemporaryFiles)
{
    const CoderFailure& c = GetParam();
    const char* name = c.target == TargetType::Kor ? "coder_1.dll" : "coder_2.dll";
    if (c.library && std::string(c.library) == "garbage")
        WriteFile(Path(name), Bytes(4096, 0x5A));
    else if (c.library && std::string(c.library) == "real_coder_1") {
        SKIP_WITHOUT_CODER_1();
        InstallCoder(CODER_1_PATH, name);
    } else if (c.library)
        InstallCoder(Fake(c.library), name);
    PrepareStep5(c.target, ShortMix(), Path("out.bin"));

    ExpectFailure(Ready(), c.line);
    EXPECT_EQ(FakeCalls(), c.calls);
    EXPECT_FALSE(Exists("out.bin"));
    // Only the fakes can be seen going away: the real coders carry unique
    // symbols of the C++ library, which keep them in the process.
    if (c.library && std::string(c.library).starts_with("fake_")) {
        EXPECT_FALSE(IsLoaded(name)) << "the coder library stays loaded";
    }
    if (c.leftBehind) {
        EXPECT_TRUE(Exists(c.leftBehind)) << c.leftBehind;
    }
}

INSTANTIATE_TEST_SUITE_P(Output, CoderFailureTest, ::testing::ValuesIn(kCoderFailures),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- Coder route: the coder's output file ----------------------------------

struct Blocked {
    const char* name;
    TargetType target;
    const char* fake;
    const char* output;
    const char* line;
};

void PrintTo(const Blocked& c, std::ostream* out) { *out << c.name << ": " << c.line; }

const Blocked kBlocked[] = {
    {"Tessel", TargetType::Kor, "fake_records_1", TempFile::EncText, "Step5: #Tessel outfile access violation"},
    {"Ppcm16", TargetType::KorHq, "fake_records_2", TempFile::EncWav, "Step5: #PPCM16 outfile access violation"},
};

class BlockedOutputTest : public OutputTest, public ::testing::WithParamInterface<Blocked> { };

// An output left from an earlier run that cannot be removed (a folder that
// is not empty) stops the job before the encoding call.
TEST_P(BlockedOutputTest, StopsBeforeEncoding)
{
    const Blocked& c = GetParam();
    InstallCoder(Fake(c.fake), c.target == TargetType::Kor ? "coder_1.dll" : "coder_2.dll");
    MakeNonEmptyFolder(c.output);
    PrepareStep5(c.target, ShortMix(), Path("out.bin"));
    ExpectFailure(Ready(), c.line);
    EXPECT_THAT(FakeCalls(), ElementsAre("information"));
    EXPECT_TRUE(Exists(std::string(c.output) + "/keep"));
    EXPECT_FALSE(Exists("out.bin"));
}

INSTANTIATE_TEST_SUITE_P(Output, BlockedOutputTest, ::testing::ValuesIn(kBlocked),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A plain file left under the coder's output name is removed before the
// encoding call: a coder that writes nothing then leaves nothing to read.
TEST_F(OutputTest, StaleTesselOutputIsRemovedBeforeEncoding)
{
    InstallCoder(Fake("fake_writes_nothing_1"), "coder_1.dll");
    WriteFile(Path(TempFile::EncText), Bytes{'1', ' ', '2', '\n'});
    PrepareStep5(TargetType::Kor, ShortMix(), Path("out.bin"));
    ExpectFailure(Ready(), "Step5: #Failed to open files for TESSEL encoding");
    EXPECT_THAT(FakeCalls(), ElementsAre("information", "encode"));
    EXPECT_FALSE(Exists(TempFile::EncText));
    // Both files are opened before either result is looked at: the output
    // file was created and stays behind empty.
    ASSERT_TRUE(Exists("out.bin"));
    EXPECT_THAT(ReadFile(Path("out.bin")), IsEmpty());
}

TEST_F(OutputTest, StalePpcm16OutputIsRemovedBeforeEncoding)
{
    InstallCoder(Fake("fake_writes_nothing_2"), "coder_2.dll");
    WaveBuilder().Pcm(1, 8000).Data(Tone(0.1, 8000, 1)).WriteTo(Path(TempFile::EncWav));
    PrepareStep5(TargetType::KorHq, ShortMix(), Path("out.bin"));
    ExpectFailure(Ready(), "Step5: #Open: Cannot open file (2)");
    EXPECT_FALSE(Exists(TempFile::EncWav));
    EXPECT_FALSE(Exists("out.bin"));
}

// ---- Coder route: the output file -------------------------------------------

TEST_F(OutputTest, KorOutputInMissingFolderFailsToOpen)
{
    SKIP_WITHOUT_CODER_1();
    InstallCoder(CODER_1_PATH, "coder_1.dll");
    PrepareStep5(TargetType::Kor, ShortMix(), Path("missing/out.bin"));
    ExpectFailure(Ready(), "Step5: #Failed to open files for TESSEL encoding");
    EXPECT_TRUE(Exists(TempFile::EncText));
}

TEST_F(OutputTest, KorHqOutputInMissingFolderFailsToOpen)
{
    InstallCoder(CODER_2_PATH, "coder_2.dll");
    PrepareStep5(TargetType::KorHq, ShortMix(), Path("missing/out.bin"));
    ExpectFailure(Ready(), "Step5: #Failed to open files for encoding");
    EXPECT_TRUE(Exists(TempFile::EncWav));
}

struct WriteFailure {
    const char* name;
    TargetType target;
    const char* coder; // a fake's name, or nullptr for the real coder
    const char* kept;
};

void PrintTo(const WriteFailure& c, std::ostream* out) { *out << c.name << ", keeping " << c.kept; }

const WriteFailure kWriteFailures[] = {
    {"TesselWords", TargetType::Kor, nullptr, TempFile::EncText},
    {"TesselHeaderAlone", TargetType::Kor, "fake_text_empty", TempFile::EncText},
    {"Ppcm16Samples", TargetType::KorHq, nullptr, TempFile::EncWav},
};

class WriteFailureTest : public OutputTest, public ::testing::WithParamInterface<WriteFailure> { };

// A full disk: every write of the output file is checked, the final close
// too (a header alone sits in the buffer until then).
TEST_P(WriteFailureTest, IsNotReportedAsSuccess)
{
    SKIP_ON_WINDOWS("no device that fails every write, as /dev/full does");
    const WriteFailure& c = GetParam();
    if (c.target == TargetType::Kor && !c.coder)
        SKIP_WITHOUT_CODER_1();
    const char* name = c.target == TargetType::Kor ? "coder_1.dll" : "coder_2.dll";
    InstallCoder(c.coder ? Fake(c.coder) : std::string(c.target == TargetType::Kor ? CODER_1_PATH : CODER_2_PATH),
                 name);
    PrepareStep5(c.target, ShortMix(), "/dev/full");
    ExpectFailure(Ready(), "Step5: #Error while writing /dev/full");
    EXPECT_TRUE(Exists(c.kept)) << c.kept;
    if (c.coder) {
        EXPECT_FALSE(IsLoaded(name));
    }
}

INSTANTIATE_TEST_SUITE_P(Output, WriteFailureTest, ::testing::ValuesIn(kWriteFailures),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- A-law route ------------------------------------------------------------

struct ALawFailure {
    const char* name;
    TargetType target;
    // What replaces the mix: nothing (removed) or a file of another form.
    enum Mix { Good, Missing, Rate16k, Stereo, FormatTooLong, NotRiff } mix;
    const char* output; // relative to the program directory unless absolute
    bool alawIsFolder;  // _temp_alaw.wav is a folder that cannot be replaced
    const char* line;
    bool alawKept;
};

void PrintTo(const ALawFailure& c, std::ostream* out) { *out << c.name << ": " << c.line; }

const ALawFailure kALawFailures[] = {
    {"MohWithoutMix", TargetType::Moh, ALawFailure::Missing, "out.wav", false, "Step5: #Open: Cannot open file (2)",
     false},
    {"LunWithoutMix", TargetType::Lun, ALawFailure::Missing, "out.wav", false, "Step5: #Open: Cannot open file (2)",
     false},
    {"MohMixNotRiff", TargetType::Moh, ALawFailure::NotRiff, "out.wav", false,
     "Step5: #Open: Illegal RIFF header format (3)", false},
    // The format cannot be read at all: the message of the analysis.
    {"LunMixFormatTooLong", TargetType::Lun, ALawFailure::FormatTooLong, "out.wav", false,
     "Step5: #Analyse: Format chunk too long (3)", false},
    // A format that the analysis refuses: the A-law conversion refuses it next.
    {"MohMix16k", TargetType::Moh, ALawFailure::Rate16k, "out.wav", false,
     "Step5: #ConvertToALaw: Illegal function call (1)", false},
    {"LunMixStereo", TargetType::Lun, ALawFailure::Stereo, "out.wav", false,
     "Step5: #ConvertToALaw: Illegal function call (1)", false},
    {"LunOutputInMissingFolder", TargetType::Lun, ALawFailure::Good, "missing/out.wav", false,
     "Step5: #ConvertToALaw: Cannot open destination file (3)", false},
    {"MohALawNotCreatable", TargetType::Moh, ALawFailure::Good, "out.wav", true,
     "Step5: #ConvertToALaw: Cannot open destination file (3)", false},
    {"MohOutputInMissingFolder", TargetType::Moh, ALawFailure::Good, "missing/out.wav", false,
     "Step5: #AddSpecChunk: Cannot open destination file (3)", true},
    {"MohOutputFull", TargetType::Moh, ALawFailure::Good, "/dev/full", false,
     "Step5: #AddSpecChunk: Error while writing destination file (10)", true},
    {"LunOutputFull", TargetType::Lun, ALawFailure::Good, "/dev/full", false,
     "Step5: #ConvertToALaw: Error while writing destination file (10)", false},
};

class ALawFailureTest : public OutputTest, public ::testing::WithParamInterface<ALawFailure> { };

TEST_P(ALawFailureTest, LogsTheLibraryMessageAndKeepsTheTemporaryFiles)
{
    const ALawFailure& c = GetParam();
    if (std::string(c.output) == "/dev/full")
        SKIP_ON_WINDOWS("no device that fails every write, as /dev/full does");
    const std::string output = c.output[0] == '/' ? std::string(c.output) : Path(c.output);
    PrepareStep5(c.target, ShortMix(), output);
    const auto samples = ShortMix();
    switch (c.mix) {
    case ALawFailure::Good: break;
    case ALawFailure::Missing: std::filesystem::remove(Path(TempFile::Mix)); break;
    case ALawFailure::Rate16k: WaveBuilder().Pcm(1, 16000).Data(samples).WriteTo(Path(TempFile::Mix)); break;
    case ALawFailure::Stereo: WaveBuilder().Pcm(2, 8000).Data(samples).WriteTo(Path(TempFile::Mix)); break;
    case ALawFailure::FormatTooLong:
        WaveBuilder().Format(1, 1, 8000, 16, BlockSize).Data(samples).WriteTo(Path(TempFile::Mix));
        break;
    case ALawFailure::NotRiff: WriteFile(Path(TempFile::Mix), Bytes(100, 'x')); break;
    }
    if (c.alawIsFolder)
        MakeNonEmptyFolder(TempFile::ALaw);

    const auto log = Ready();
    if (c.mix == ALawFailure::Missing) {
        EXPECT_THAT(log, ElementsAre("StepInfo: Step 6 requested", "Dialog: Ready 0, Back 0", c.line));
        EXPECT_EQ(wizard.status, Status::Failure);
        EXPECT_EQ(state.outputWritten, 0);
        EXPECT_EQ(wizard.closeButtonText, 10005);
        EXPECT_EQ(wizard.navigationCode(), Nav::Locked);
    } else {
        ExpectFailure(log, c.line);
    }
    EXPECT_FALSE(wizard.step5()->successShown);
    EXPECT_EQ(Exists(TempFile::ALaw), c.alawKept || c.alawIsFolder);
    if (c.output[0] != '/') {
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

INSTANTIATE_TEST_SUITE_P(Output, ALawFailureTest, ::testing::ValuesIn(kALawFailures),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- After a failure ----------------------------------------------------------

// The job runs once: neither Ready nor Back works after a failure, and the
// coder is not called again.
TEST_F(OutputTest, FailureIsFinal)
{
    InstallCoder(Fake("fake_encode_fails_1"), "coder_1.dll");
    PrepareStep5(TargetType::Kor, ShortMix(), Path("out.bin"));
    ExpectFailure(Ready(), "Step5: #Tessel generation failed (-3)");
    const size_t before = LogLines().size();
    wizard.Next();
    wizard.Back();
    EXPECT_THAT(LogFrom(before),
                ElementsAre("Dialog: #Error when stepping forward (6)", "Dialog: #Error when stepping back (6)"));
    EXPECT_THAT(FakeCalls(), ElementsAre("information", "encode"));
    EXPECT_EQ(state.step, Step::Written);
}

} // namespace
