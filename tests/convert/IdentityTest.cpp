// Same recording, same choices, same bytes: the converter's output file is
// byte for byte what the wizard writes when a user clicks through it.

#include "ConvertFixture.h"
#include "decode/SourceDecoder.h"
#include "tests/support/PlainKernels.h"

#include "workflow/HeadlessWizard.h"
#include "workflow/Step4Page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::convert;
using namespace sonaris::test;

namespace {

// One description of a conversion that both sides of a comparison are made from: RunWizard turns
// it into clicks and JobFor into a Job. A new field has to be handled in both, or the two files
// come from different choices and the comparison means nothing.
struct Settings {
    TargetType target = TargetType::Moh;
    // Sections in bytes of prepared data; unset: the sliders as they start.
    std::optional<std::pair<uint32_t, uint32_t>> section1 = std::nullopt;
    // Keep levels even: the wizard's level control is moved to this value halved, so -14 becomes
    // position -7. An odd -15 would also end at -7, while JobFor would still pass -15 to the
    // converter.
    int level1Db = -14;
    bool twoSources = false;
    std::optional<std::pair<uint32_t, uint32_t>> section2 = std::nullopt;
    int level2Db = -14;
    // In bytes of prepared data, 16000 to a second and two to a sample, so it stays even. It is
    // read only when `twoSources` is set and `delayField` is not.
    uint32_t delay2 = 0;
    // Typed into the delay field of step 4, in whole seconds, instead of
    // `delay2` set exactly as the player panel sets it.
    std::optional<int32_t> delayField = std::nullopt;
    // In percent and in tens: RunWizard divides it by 10 for the control, so 70 becomes 7, whereas
    // 75 would be cut to 7 as well and no longer match the job.
    int reduction = 100;
};

// The wizard, driven as a user: the target, the recordings, the sliders
// (set to any even offsets, as they store them), the step 4 controls (the
// delay exact to the sample, or typed into the delay field), the output file
// and Ready.
void RunWizard(const std::string& programDir, const Settings& s, const std::string& source1, const std::string& source2,
               const OutputEnvironment& environment, const std::string& output)
{
    // The wizard works on this very object, which is why the code below can steer it and read
    // results through `state`. It is declared before the wizard so that it is destroyed after it.
    ConversionState state;
    state.programDir = programDir;
    // The name is appended to `programDir` as it stands, so callers pass the folder with a closing
    // slash.
    ASSERT_TRUE(state.logFile.Create(programDir + "LogFile.txt"));
    state.playbackAvailable = 0;
    state.lunEnabled = s.target == TargetType::Lun;
    HeadlessWizard wizard(state);
    wizard.Start();
    ASSERT_TRUE(wizard.step1()->ChooseTarget(s.target));
    wizard.Next();
    if (s.twoSources) {
        wizard.step2()->SelectTwoSources();
        ASSERT_TRUE(wizard.ChooseSourceFile(1, source1));
        ASSERT_TRUE(wizard.ChooseSourceFile(2, source2));
    } else {
        wizard.step2()->SelectOneSource();
        ASSERT_TRUE(wizard.ChooseSourceFile(1, source1));
    }
    wizard.Next();
    // Preparing a recording runs on the wizard's timers, and nothing fires them here but this
    // call. Without it step 3 would not be finished and the assertion below would end the run.
    wizard.RunTimers();
    ASSERT_TRUE(wizard.step3()->preparation.IsFinished());
    // The section goes straight into the state, since a slider could not reach an offset such as
    // 5000. That happens after the preparation has finished and before Next leaves the page; with
    // no section given, the values the page itself set are used.
    if (s.section1) {
        state.channels[0].selBegin = s.section1->first;
        state.channels[0].selEnd = s.section1->second;
    }
    wizard.Next();
    // With two recordings step 3 comes a second time, now for channel 2, so its timers have to run
    // again and its section goes into the second channel. With one recording the Next above has
    // already left step 3.
    if (s.twoSources) {
        wizard.RunTimers();
        ASSERT_TRUE(wizard.step3()->preparation.IsFinished());
        if (s.section2) {
            state.channels[1].selBegin = s.section2->first;
            state.channels[1].selEnd = s.section2->second;
        }
        wizard.Next();
    }
    // Timers run once more before step 4 is touched, and the page is checked because everything
    // below calls through its pointer.
    wizard.RunTimers();
    ASSERT_NE(wizard.step4(), nullptr);
    wizard.step4()->MoveLevel1(s.level1Db / 2);
    if (s.twoSources) {
        wizard.step4()->MoveLevel2(s.level2Db / 2);
        wizard.step4()->ChangeReduction(s.reduction / 10);
        // Two ways to a delay: the field takes whole seconds and may refuse them, which fails the
        // test here, while the direct assignment can hold any sample, such as 8002 bytes, and
        // passes no check of the page.
        if (s.delayField) {
            ASSERT_TRUE(wizard.step4()->ChangeDelay(*s.delayField));
        } else {
            state.delay2 = s.delay2;
        }
    }
    wizard.Next();
    ASSERT_EQ(state.step, Step::Output);
    wizard.ChooseOutputFile(output);
    // The environment has to be in place before the last Next, the step that writes the file. It
    // carries the version and the clock, so the caller decides here what the converter's file can
    // be compared with.
    wizard.step5()->environment = environment;
    wizard.Next();
    ASSERT_EQ(state.outputWritten, 1);
}

// The converter's half of the comparison. Sections left unset stay at the Job's own defaults, so
// the cases without sections also check that these defaults equal the sliders' starting positions.
// Levels are passed in dB and the reduction in percent, without the wizard's halving and division
// by ten.
Job JobFor(const Settings& s, const std::string& source1, const std::string& source2, const std::string& output)
{
    Job job;
    job.target = s.target;
    job.channel1.source = source1;
    if (s.section1)
        job.channel1.selection = {s.section1->first, s.section1->second};
    job.channel1.levelDb = s.level1Db;
    if (s.twoSources) {
        job.channel2 = SecondChannel(source2);
        if (s.section2)
            job.channel2->selection = {s.section2->first, s.section2->second};
        job.channel2->levelDb = s.level2Db;
        // Brings both forms of the delay to bytes: 1 typed into the field becomes 16000, while a
        // `delay2` of 8002 goes through unchanged.
        job.delay2 = s.delayField ? static_cast<uint32_t>(*s.delayField) * 16000 : s.delay2;
        job.reductionPercent = s.reduction;
    }
    job.output = output;
    return job;
}

// The name becomes the last part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores only, as GoogleTest demands.
struct IdentityCase {
    const char* name;
    Settings settings;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const IdentityCase& c, std::ostream* out) { *out << c.name; }

// Sections and delay off the whole seconds that the sliders know.
constexpr std::pair<uint32_t, uint32_t> kSection1{5000, 59002};  // 0.3125 s … 3.687625 s
constexpr std::pair<uint32_t, uint32_t> kSection2{16002, 40000}; // 1.000125 s … 2.5 s
// Section 2 holds 40000 − 16002 = 23998 bytes, so after this delay it ends at 32000 bytes, or 2 s.
// Section 1 holds 59002 − 5000 = 54002 bytes, so channel 2 is not cut off in the cases that use
// all three values.
constexpr uint32_t kDelay = 8002;                                // 0.500125 s

// Each target runs with the sliders untouched and with a section, and each has a case with two
// recordings and sections on both. The reductions take in both ends, 0 and 100, and LunTwo starts
// both channels together with a delay of 0.
const IdentityCase kCases[] = {
    {"MohAsTheSlidersStart", {.target = TargetType::Moh}},
    {"KorAsTheSlidersStart", {.target = TargetType::Kor}},
    {"KorHqAsTheSlidersStart", {.target = TargetType::KorHq}},
    {"LunAsTheSlidersStart", {.target = TargetType::Lun}},
    {"MohSection", {.target = TargetType::Moh, .section1 = kSection1, .level1Db = -20}},
    {"KorSection", {.target = TargetType::Kor, .section1 = kSection1, .level1Db = -8}},
    {"KorHqSection", {.target = TargetType::KorHq, .section1 = kSection1, .level1Db = -28}},
    {"LunSection", {.target = TargetType::Lun, .section1 = kSection1, .level1Db = -10}},
    {"MohTwoAsTheSlidersStart", {.target = TargetType::Moh, .twoSources = true}},
    {"MohTwo",
     {.target = TargetType::Moh,
      .section1 = kSection1,
      .level1Db = -16,
      .twoSources = true,
      .section2 = kSection2,
      .level2Db = -10,
      .delay2 = kDelay,
      .reduction = 70}},
    {"KorTwo",
     {.target = TargetType::Kor,
      .section1 = kSection1,
      .level1Db = -14,
      .twoSources = true,
      .section2 = kSection2,
      .level2Db = -12,
      .delay2 = kDelay,
      .reduction = 0}},
    {"KorHqTwo",
     {.target = TargetType::KorHq,
      .section1 = kSection1,
      .level1Db = -22,
      .twoSources = true,
      .section2 = kSection2,
      .level2Db = -8,
      .delay2 = kDelay,
      .reduction = 100}},
    {"LunTwo",
     {.target = TargetType::Lun,
      .section1 = kSection1,
      .level1Db = -12,
      .twoSources = true,
      .section2 = kSection2,
      .level2Db = -18,
      .delay2 = 0,
      .reduction = 40}},
};

class IdentityTest : public ::testing::TestWithParam<IdentityCase> {
protected:
    // The same source of version and clock that RunJob gets through TestSettings below, so a file
    // that carries either can still match.
    OutputEnvironment Environment() const { return TestSettings(work.path().string()).environment; }
    // The wizard's log goes into a folder of its own and the results into `out`, so whatever is
    // found in `work` at the end was left there by a converter run.
    TempDir wizardDir;
    TempDir work;
    TempDir out;
};

TEST_P(IdentityTest, TheConverterWritesWhatTheWizardWrites)
{
    const Settings& s = GetParam().settings;
    const Recordings& r = Recordings::Get();
    // An ASSERT that fails inside RunWizard returns from that function only. The check for a fatal
    // failure after the call is what stops this test from comparing against a file that was never
    // finished.
    RunWizard(wizardDir.path().string() + "/", s, r.speech(), r.music(), Environment(), out / "wizard.out");
    if (HasFatalFailure())
        return;

    const JobResult result =
        RunJob(JobFor(s, r.speech(), r.music(), out / "converter.out"), TestSettings(work.path().string()));
    ASSERT_TRUE(result.ok) << result.error;
    const Bytes wizard = ReadFile(out / "wizard.out");
    // Two empty files would be equal too, so the wizard's file must have some substance before the
    // comparison counts.
    ASSERT_GT(wizard.size(), 200u);
    EXPECT_TRUE(ReadFile(out / "converter.out") == wizard) << "the files differ";
    // The plain kernels give the same bytes as the vector ones.
    if (PlainKernelsInUse::Differ()) {
        // Has to stay alive until RunJob below has returned, since nothing else in this block asks
        // for the plain kernels. Where they do not differ from those in use, a second run would
        // prove nothing and the block is left out.
        const PlainKernelsInUse plain;
        const JobResult plainRun =
            RunJob(JobFor(s, r.speech(), r.music(), out / "plain.out"), TestSettings(work.path().string()));
        ASSERT_TRUE(plainRun.ok) << plainRun.error;
        EXPECT_TRUE(ReadFile(out / "plain.out") == wizard) << "the plain kernels' file differs";
    }
    // Both recordings went in untouched, and nothing is left behind.
    EXPECT_EQ(result.chainSource1, r.speech());
    EXPECT_FALSE(result.decoded1);
    EXPECT_TRUE(Entries(work.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Converter, IdentityTest, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The program itself against the wizard, with the version its file carries.
class ProgramIdentityTest : public ::testing::Test {
protected:
    // The program runs as a process of its own, out of reach of the test's settings. So the wizard
    // is adapted to the program instead: it gets the converter's real version value and the real
    // local time.
    OutputEnvironment ProgramEnvironment() const
    {
        OutputEnvironment environment = TestSettings("").environment;
        environment.versionValue = [] { return ConverterVersionValue(); };
        environment.clock = CurrentLocalTime;
        return environment;
    }
    TempDir wizardDir;
    TempDir out;
};

// The command line gives in seconds what the settings give in bytes: 0.3125 × 16000 = 5000,
// 3.687625 × 16000 = 59002 and 0.500125 × 16000 = 8002. A rounding error of a single sample in
// reading these numbers would make the files differ.
TEST_F(ProgramIdentityTest, MohWithTwoRecordingsFromTheCommandLine)
{
    const Recordings& r = Recordings::Get();
    const Settings s{.target = TargetType::Moh,
                     .section1 = kSection1,
                     .level1Db = -18,
                     .twoSources = true,
                     .section2 = kSection2,
                     .level2Db = -10,
                     .delay2 = kDelay,
                     .reduction = 60};
    RunWizard(wizardDir.path().string() + "/", s, r.speech(), r.music(), ProgramEnvironment(), out / "wizard.wav");
    if (HasFatalFailure())
        return;
    const ToolRun run = RunProgram(SONARIS_CONVERT_PATH,
                                   {"-t",
                                    "moh",
                                    "-b",
                                    "0.3125",
                                    "-e",
                                    "3.687625",
                                    "-l",
                                    "-18",
                                    "--mix",
                                    r.music(),
                                    "--mix-begin",
                                    "1.000125",
                                    "--mix-end",
                                    "2.5",
                                    "--mix-level",
                                    "-10",
                                    "-d",
                                    "0.500125",
                                    "-r",
                                    "60",
                                    r.speech(),
                                    "-o",
                                    out / "converter.wav"},
                                   out);
    ASSERT_EQ(run.status, 0) << run.err;
    // If the version were 0, the match below could not show that the program writes its version
    // into the file.
    EXPECT_NE(ConverterVersionValue(), 0u);
    EXPECT_TRUE(ReadFile(out / "converter.wav") == ReadFile(out / "wizard.wav")) << "the files differ";
}

TEST_F(ProgramIdentityTest, KorFromTheCommandLineDiffersOnlyInTheTime)
{
    const Recordings& r = Recordings::Get();
    // Taken before the program starts, with its partner taken after the wizard has finished, so
    // the minute in the program's file lies between the two. Either may match, which allows for
    // the minute changing once on the way.
    const LocalTime before = CurrentLocalTime();
    const ToolRun run =
        RunProgram(SONARIS_CONVERT_PATH, {"-t", "kor", "-l", "-12", r.speech(), "-o", out / "c.bin"}, out);
    ASSERT_EQ(run.status, 0) << run.err;
    RunWizard(wizardDir.path().string() + "/", Settings{.target = TargetType::Kor, .level1Db = -12}, r.speech(), "",
              ProgramEnvironment(), out / "w.bin");
    if (HasFatalFailure())
        return;
    const LocalTime after = CurrentLocalTime();
    Bytes converter = ReadFile(out / "c.bin");
    Bytes wizard = ReadFile(out / "w.bin");
    ASSERT_EQ(converter.size(), wizard.size());
    // Bytes 0 … 5 hold the minute each was written in.
    auto stamp = [](const LocalTime& t) {
        // One plain binary byte for each part, the year counted from 2000: at 14:07 the last two
        // bytes are 14 and 7.
        return Bytes{static_cast<uint8_t>(t.year - 2000), static_cast<uint8_t>(t.month),
                     static_cast<uint8_t>(t.day),         static_cast<uint8_t>(t.weekday),
                     static_cast<uint8_t>(t.hour),        static_cast<uint8_t>(t.minute)};
    };
    const Bytes time(converter.begin(), converter.begin() + 6);
    EXPECT_TRUE(time == stamp(before) || time == stamp(after));
    // Blanked in both files, since the program and the wizard run one after the other and may fall
    // into different minutes. From byte 6 on everything must still be equal.
    std::fill(converter.begin(), converter.begin() + 6, 0);
    std::fill(wizard.begin(), wizard.begin() + 6, 0);
    EXPECT_TRUE(converter == wizard) << "the files differ beyond the time";
}

TEST_F(ProgramIdentityTest, AFlacRecordingIsTheWizardsOutputForItsDecodedWave)
{
    const Recordings& r = Recordings::Get();
    const std::string flac = r.SpeechAs("speech-96k.flac", "-b 24 -r 96000");
    const DecodedSource decoded = PrepareRecording(flac, out / "decoded.wav");
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    // Makes sure the recording really goes through a rate conversion on decoding; without one this
    // test would no longer cover that path.
    ASSERT_TRUE(decoded.resampled);
    RunWizard(wizardDir.path().string() + "/", Settings{.target = TargetType::Lun}, decoded.path, "",
              ProgramEnvironment(), out / "wizard.wav");
    if (HasFatalFailure())
        return;
    const ToolRun run = RunProgram(SONARIS_CONVERT_PATH, {"-t", "lun", flac, "-o", out / "converter.wav"}, out);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadFile(out / "converter.wav") == ReadFile(out / "wizard.wav")) << "the files differ";
}

// Recordings in other formats, read through their decoders by the engine in
// memory without a decoded copy, give what the wizard writes for their
// decoded copies: each rate conversion, stereo and mono, resampled or not,
// one decoded recording under another.
struct DecodedCase {
    // Like the names in the first table, this becomes part of a test name and follows the same
    // rules.
    const char* name;
    const char* recording1;
    const char* sox1;
    const char* recording2; // none: one recording
    const char* sox2;
    TargetType target;
};

const DecodedCase kDecodedCases[] = {
    {"FlacAt96kHzIn24Bits", "speech-96k.flac", "-b 24 -r 96000", nullptr, nullptr, TargetType::Lun},
    {"StereoFlacAt44kHz", "speech-44k-stereo.flac", "-r 44100 -c 2", nullptr, nullptr, TargetType::Moh},
    {"AiffAt11kHzResampled", "speech-11k.aiff", "-r 11025", nullptr, nullptr, TargetType::Moh},
    {"OggVorbis", "speech.ogg", "", nullptr, nullptr, TargetType::Lun},
    {"EightBitWave", "speech-8bit.wav", "-b 8 -e unsigned-integer", nullptr, nullptr, TargetType::Moh},
    {"TwoDecodedRecordings", "speech-48k-stereo.flac", "-r 48000 -c 2", "speech-11k.aiff", "-r 11025", TargetType::Moh},
};

class DecodedIdentityTest : public ::testing::TestWithParam<DecodedCase> {
protected:
    // The decoded copies made for the wizard go into `out`, not `work`, so the check that `work`
    // is empty speaks for the engine alone.
    TempDir wizardDir;
    TempDir work;
    TempDir out;
};

TEST_P(DecodedIdentityTest, TheEngineReadsThroughTheDecoderWhatTheWizardReadsDecoded)
{
    const DecodedCase& c = GetParam();
    const Recordings& r = Recordings::Get();
    const std::string first = r.SpeechAs(c.recording1, c.sox1);
    // A case with one recording has null pointers here, and a std::string must not be made from
    // null. The empty string then stands for "no second recording" in the rest of the test.
    const std::string second = c.recording2 ? r.SpeechAs(c.recording2, c.sox2) : std::string();
    const DecodedSource decoded1 = PrepareRecording(first, out / "decoded1.wav");
    // Success alone is not enough: a recording taken as it is would give the wizard and the engine
    // the same file, and nothing would be learned about the decoder.
    ASSERT_TRUE(decoded1.ok() && decoded1.decoded) << decoded1.error;
    std::string decodedPath2;
    if (!second.empty()) {
        const DecodedSource decoded2 = PrepareRecording(second, out / "decoded2.wav");
        ASSERT_TRUE(decoded2.ok() && decoded2.decoded) << decoded2.error;
        decodedPath2 = decoded2.path;
    }
    // No sections and no delay, so both recordings are used as the sliders start. Level 2 and the
    // reduction matter only in the case with two recordings.
    const Settings s{.target = c.target, .twoSources = !second.empty(), .level2Db = -20, .reduction = 40};
    const OutputEnvironment environment = TestSettings(work.path().string()).environment;
    RunWizard(wizardDir.path().string() + "/", s, decoded1.path, decodedPath2, environment, out / "wizard.out");
    if (HasFatalFailure())
        return;

    const JobResult result =
        RunJob(JobFor(s, first, second, out / "converter.out"), TestSettings(work.path().string()));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(ReadFile(out / "converter.out") == ReadFile(out / "wizard.out")) << "the files differ";
    // Read in place through the decoder: no copy was written anywhere.
    EXPECT_EQ(result.chainSource1, first);
    // The counterpart of IdentityTest, where this flag must be false because the engine is given
    // WAVE files it reads directly.
    EXPECT_TRUE(result.decoded1);
    EXPECT_TRUE(Entries(work.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Converter, DecodedIdentityTest, ::testing::ValuesIn(kDecodedCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace

namespace {

// Sections of 6.01 s and 5.08 s: the delay field takes 1 s, since it counts
// whole seconds of each (6 − 5), though channel 2 then runs 0.07 s past the
// end of channel 1 and is cut off there. The converter takes what the
// field takes, says so, and writes what the wizard writes.
class WholeSecondDelayTest : public ::testing::Test {
protected:
    WholeSecondDelayTest()
        : first(Recordings::Get().Tone("delay-first.wav", 8000, 1, 7, 300)),
          second(Recordings::Get().Tone("delay-second.wav", 8000, 1, 6, 1000))
    {
    }
    static constexpr std::pair<uint32_t, uint32_t> kFirst{0, 96160};  // 6.01 s
    static constexpr std::pair<uint32_t, uint32_t> kSecond{0, 81280}; // 5.08 s
    // The field's 1 s becomes 16000 bytes in JobFor. Channel 2 then ends at 16000 + 81280 = 97280
    // bytes, 1120 past the 96160 of channel 1, and 1120 / 16000 is the 0.07 s named in the notice.
    const Settings settings{.target = TargetType::Lun,
                            .section1 = kFirst,
                            .level1Db = -16,
                            .twoSources = true,
                            .section2 = kSecond,
                            .level2Db = -10,
                            .delayField = 1,
                            .reduction = 70};
    std::string first;
    std::string second;
    TempDir wizardDir;
    TempDir work;
    TempDir out;
};

TEST_F(WholeSecondDelayTest, TheConverterTakesWhatTheDelayFieldTakes)
{
    const OutputEnvironment environment = TestSettings(work.path().string()).environment;
    RunWizard(wizardDir.path().string() + "/", settings, first, second, environment, out / "wizard.wav");
    if (HasFatalFailure())
        return;
    const JobResult result =
        RunJob(JobFor(settings, first, second, out / "converter.wav"), TestSettings(work.path().string()));
    ASSERT_TRUE(result.ok) << result.error;
    // The cut is a notice and not an error: the job succeeds, and this is its one notice.
    EXPECT_EQ(result.notices, std::vector<std::string>{"channel 2 is cut off at the end of channel 1: the last 0.07 s "
                                                       "of its 5.08 s section are not heard"});
    EXPECT_TRUE(ReadFile(out / "converter.wav") == ReadFile(out / "wizard.wav")) << "the files differ";
    // The program as a user runs it: the same file, and one line that says
    // what was cut off.
    const ToolRun run = RunProgram(SONARIS_CONVERT_PATH,
                                   {"-t", "lun", "-e", "6.01", "-l", "-16", "--mix", second, "--mix-end", "5.08",
                                    "--mix-level", "-10", "-d", "1", "-r", "70", first, "-o", out / "program.wav"},
                                   out);
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole error output is compared, so a second line or a changed prefix fails here,
    // although the exit status is still 0.
    EXPECT_EQ(run.err, "sonaris-convert: " + first +
                           ": channel 2 is cut off at the end of channel 1: the last 0.07 s of its 5.08 s section "
                           "are not heard\n");
    // The wizard wrote its file with the test's environment, not the program's. Should a LUN file
    // ever come to depend on the version or the clock, this comparison would need the environment
    // that ProgramIdentityTest uses.
    EXPECT_TRUE(ReadFile(out / "program.wav") == ReadFile(out / "wizard.wav")) << "the files differ";
}

TEST_F(WholeSecondDelayTest, WhatTheDelayFieldRefusesIsRefusedWithItsLimit)
{
    // The page's own answer to 2 s: its limit box with the longest delay.
    ConversionState state;
    state.channels[0].selBegin = kFirst.first;
    state.channels[0].selEnd = kFirst.second;
    state.channels[1].selBegin = kSecond.first;
    state.channels[1].selEnd = kSecond.second;
    HeadlessWizard wizard(state);
    // The page is built directly on a state that holds just the two sections, because ChangeDelay
    // needs no recordings to work out its limit.
    Step4Page page(wizard.wizard(), wizard.CreateTimer(Step4Page::TimerId, [] {}));
    EXPECT_FALSE(page.ChangeDelay(2));
    ASSERT_EQ(wizard.limitBoxes.size(), 1u);
    // The second number is the limit in whole seconds: 6.01 s counts as 6 and 5.08 s as 5, which
    // leaves 1.
    EXPECT_EQ(wizard.limitBoxes[0], std::make_pair(10149, 1));

    Job job = JobFor(settings, first, second, out / "converter.wav");
    // Replaces the 16000 that JobFor made from the field. At 32000 bytes the delay is still a
    // whole number of seconds, so it is measured by the wizard's rule and the error names that
    // rule's limit.
    job.delay2 = 2 * 16000;
    const JobResult result = RunJob(job, TestSettings(work.path().string()));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "a delay of 2 s is too long for channel 1's section of 6.01 s and the second recording's "
                            "section of 5.08 s: the longest delay is 1 s, in whole seconds of each section as the "
                            "wizard counts them");
    // Has to be checked before the last job of this test, which uses the same output path and
    // succeeds.
    EXPECT_FALSE(std::filesystem::exists(out / "converter.wav"));
    // Off the whole seconds the sections must fit exactly, as before.
    job.delay2 = 16000 - 2;
    // 15998 bytes are refused although 16000 are taken. Being no whole number of seconds, the
    // delay is held to the exact room of 96160 − 81280 = 14880 bytes, which is the 0.93 s in the
    // message.
    const JobResult fractional = RunJob(job, TestSettings(work.path().string()));
    EXPECT_FALSE(fractional.ok);
    EXPECT_THAT(fractional.error, ::testing::HasSubstr("so the delay can be at most 0.93 s"));
    // The exact limit itself is allowed: 14880 + 81280 = 96160, so channel 2 ends on the same byte
    // as channel 1.
    job.delay2 = 14880; // 0.93 s
    EXPECT_TRUE(RunJob(job, TestSettings(work.path().string())).ok);
}

} // namespace
