// Whole conversions of recordings made at test time, checked by what
// matters in the files: format, length, level, where channel 2 starts, and
// what a refused job says and leaves behind.

#include "ConvertFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::convert;
using namespace sonaris::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class ConversionTest : public ::testing::Test {
protected:
    JobResult Convert(Job job, bool keepWork = false)
    {
        if (job.output.empty())
            job.output = out / "result.out";
        RunSettings settings = TestSettings(work.path().string());
        KeepWork(settings, keepWork);
        return RunJob(job, settings);
    }
    static Job JobOf(TargetType target, const std::string& source)
    {
        Job job;
        job.target = target;
        job.channel1.source = source;
        return job;
    }
    Bytes Output() const { return ReadFile(out / "result.out"); }

    TempDir work;
    TempDir out;
};

// The prepared speech: the length the recording has, within what the rate
// conversions add or take.
void ExpectSpeechLength(uint32_t lengthBytes)
{
    // The division takes the recording to hold 44100 bytes of sound a second: a data chunk of
    // 441000 bytes counts as 10 s.
    const double recorded = static_cast<double>(ChunkBody(ReadFile(Recordings::Get().speech()), "data").size()) / 44100;
    // lengthBytes counts 16-bit samples at 8000 Hz, 16000 bytes a second, whatever the target's
    // own coding. The margin of 0.02 s is 320 bytes.
    EXPECT_NEAR(lengthBytes / 16000.0, recorded, 0.02);
}

TEST_F(ConversionTest, MohIsAnALawWaveCarryingTheVersion)
{
    const JobResult result = Convert(JobOf(TargetType::Moh, Recordings::Get().speech()));
    ASSERT_TRUE(result.ok) << result.error;
    ExpectSpeechLength(result.lengthBytes);
    const Bytes file = Output();
    // The smallest file with these chunks: 12 bytes of RIFF header, 8 + 18 for "fmt ", 8 + 4 for
    // "RAZA" and 8 for the head of "data" make 58. An ASSERT, as the reads below need the first
    // bytes to be there.
    ASSERT_GE(file.size(), 58u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(GetU32(file, 4), file.size() - 8);
    const Bytes fmt = ChunkBody(file, "fmt ");
    // The 16 bytes of the basic format and the 2-byte extension size that formats other than PCM
    // carry.
    ASSERT_EQ(fmt.size(), 18u);
    EXPECT_EQ(GetU16(fmt, 0), 6u); // A-law
    EXPECT_EQ(GetU16(fmt, 2), 1u);
    EXPECT_EQ(GetU32(fmt, 4), 8000u);
    EXPECT_EQ(GetU16(fmt, 14), 8u);
    EXPECT_THAT(ChunkBody(file, "RAZA"), ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(ChunkBody(file, "data").size(), result.lengthBytes / 2);
    // The job sets no level, so -14 dB is what it gets by default. A-law rounds loud samples
    // coarsely, hence a margin of 0.5 dB here where the 16-bit target is held to 0.1.
    EXPECT_NEAR(PeakDb(ALawSamples(file)), -14.0, 0.5);
}

TEST_F(ConversionTest, LunIsAnALawWaveWithoutTheVersion)
{
    const JobResult result = Convert(JobOf(TargetType::Lun, Recordings::Get().speech()));
    ASSERT_TRUE(result.ok) << result.error;
    const Bytes file = Output();
    EXPECT_EQ(GetU16(ChunkBody(file, "fmt "), 0), 6u);
    EXPECT_TRUE(ChunkBody(file, "RAZA").empty());
    // 46 is the 58 bytes of chunk heads in the MOH file less the 12 of its "RAZA" chunk; after
    // them comes one A-law byte for each 16-bit sample.
    EXPECT_EQ(file.size(), 46 + result.lengthBytes / 2);
    EXPECT_NEAR(PeakDb(ALawSamples(file)), -14.0, 0.5);
}

// The 200-byte header: the fixed clock's 2008-03-07 (Friday) 14:05, the
// codec and the magic.
void ExpectKorHeader(const Bytes& file, const char* codec)
{
    ASSERT_GE(file.size(), 200u);
    // Year less 2000, month, day, weekday (5 for Friday), hour, minute.
    EXPECT_THAT(Bytes(file.begin(), file.begin() + 6), ElementsAre(8, 3, 7, 5, 14, 5));
    // Read up to the first zero byte, so the name must be followed by a zero to compare equal.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 36)), codec);
    EXPECT_EQ(std::string(file.begin() + 190, file.begin() + 200), "KOR!?\xA7$%&=");
}

TEST_F(ConversionTest, KorIsTheHeaderAndTesselWords)
{
    const JobResult result = Convert(JobOf(TargetType::Kor, Recordings::Get().speech()));
    ASSERT_TRUE(result.ok) << result.error;
    ExpectSpeechLength(result.lengthBytes);
    const Bytes file = Output();
    ExpectKorHeader(file, "TESS_52");
    // Four 4-bit codes per word, the last word padded.
    const size_t samples = result.lengthBytes / 2;
    // Rounded up to whole words of 2 bytes: 8001 samples take (8001 + 3) / 4 = 2001 words, so the
    // file has 200 + 4002 bytes.
    EXPECT_EQ(file.size(), 200 + 2 * ((samples + 3) / 4));
}

TEST_F(ConversionTest, KorHqIsTheHeaderAnd16BitSamples)
{
    const JobResult result = Convert(JobOf(TargetType::KorHq, Recordings::Get().speech()));
    ASSERT_TRUE(result.ok) << result.error;
    const Bytes file = Output();
    ExpectKorHeader(file, "PPCM_16");
    EXPECT_EQ(file.size(), 200 + result.lengthBytes);
    EXPECT_NEAR(PeakDb(SamplesOf(Bytes(file.begin() + 200, file.end()))), -14.0, 0.1);
}

TEST_F(ConversionTest, TheLevelIsThePeakAsked)
{
    for (int level : {-8, -12, -20, -28}) {
        SCOPED_TRACE(level);
        Job job = JobOf(TargetType::KorHq, Recordings::Get().music());
        job.channel1.levelDb = level;
        const JobResult result = Convert(job);
        ASSERT_TRUE(result.ok) << result.error;
        const Bytes file = Output();
        EXPECT_NEAR(PeakDb(SamplesOf(Bytes(file.begin() + 200, file.end()))), level, 0.1);
    }
}

TEST_F(ConversionTest, ASectionExactToTheSample)
{
    Job job = JobOf(TargetType::Lun, Recordings::Get().music());
    // Byte offsets with the end left out: 52002 - 24000 = 28002 bytes, or 14001 samples. The odd
    // count would show up a section rounded to pairs of samples.
    job.channel1.selection = {24000, 52002}; // 1.5 s … 3.250125 s
    const JobResult result = Convert(job);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.lengthBytes, 28002u);
    EXPECT_EQ(ChunkBody(Output(), "data").size(), 14001u);
}

TEST_F(ConversionTest, ALongRecordingIsLimitedAsTheWizardLimitsIt)
{
    const std::string tone = Recordings::Get().Tone("long.wav", 8000, 1, 100, 440);
    // Lengths are bytes, 16000 a second. MOH is cut at 85 s, counted from where the section
    // begins: from 20 s on, the remaining 80 s stay whole although they end at 100 s. A limit on
    // the position would leave 85 - 20 = 65 s. KOR and LUN keep all 100 s.
    struct Case {
        TargetType target;
        Selection selection;
        uint32_t length;
    } cases[] = {
        {TargetType::Moh, {}, 85 * 16000},
        {TargetType::Moh, {20 * 16000, std::nullopt}, 80 * 16000},
        {TargetType::Kor, {}, 100 * 16000},
        {TargetType::Lun, {}, 100 * 16000},
    };
    for (const Case& c : cases) {
        Job job = JobOf(c.target, tone);
        job.channel1.selection = c.selection;
        const JobResult result = Convert(job);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.lengthBytes, c.length);
    }
}

TEST_F(ConversionTest, RecordingsInOtherFormatsGoThroughLibsndfile)
{
    const Recordings& r = Recordings::Get();
    for (const std::string& source :
         {r.SpeechAs("speech.flac"), r.SpeechAs("speech.ogg"), r.SpeechAs("speech-24bit-32k.wav", "-b 24 -r 32000"),
          r.SpeechAs("speech-11k.aiff", "-r 11025")}) {
        SCOPED_TRACE(source);
        const JobResult result = Convert(JobOf(TargetType::Moh, source));
        ASSERT_TRUE(result.ok) << result.error;
        // Read through the decoder, with no decoded copy.
        EXPECT_TRUE(result.decoded1);
        EXPECT_EQ(result.chainSource1, source);
        ExpectSpeechLength(result.lengthBytes);
        EXPECT_NEAR(PeakDb(ALawSamples(Output())), -14.0, 0.5);
    }
}

// Channel 1 a 300 Hz tone, channel 2 a 1 kHz tone: where the 1 kHz tone
// starts, and how much of the 300 Hz tone stays under it.
struct MixCase {
    // Even a reduction of 0 leaves channel 1 just half its level under channel 2: (100 - 0) ×
    // 0.005 = 0.5, while 70 gives 30 × 0.005 = 0.15. The two fields are filled in by hand in the
    // suite below and must agree.
    int reduction;
    double channel1Share; // of channel 1 under channel 2: (100 − reduction) × 0.005
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const MixCase& c, std::ostream* out)
{
    *out << "reduction " << c.reduction << " %, channel 1 share " << c.channel1Share;
}

class MixTest : public ConversionTest, public ::testing::WithParamInterface<MixCase> { };

TEST_P(MixTest, ChannelTwoStartsAtTheDelayOverAReducedChannelOne)
{
    const Recordings& r = Recordings::Get();
    // 48000 Hz: no 12/11 step, so the tones keep their pitch exactly.
    Job job = JobOf(TargetType::KorHq, r.Tone("low.wav", 48000, 2, 6, 300));
    job.channel1.levelDb = -14;
    // The section runs from 0.5 s to 2.5 s of a 3 s tone: 32000 bytes, 2 s. 1010 Hz is no multiple
    // of 300 Hz, so a harmonic of channel 1 does not fall on the tone of channel 2.
    job.channel2 = SecondChannel(r.Tone("high.wav", 16000, 1, 3, 1010), {8000, 8000 + 32000}, -20);
    job.delay2 = 35752; // 2.2345 s: sample 17876
    job.reductionPercent = GetParam().reduction;
    const JobResult result = Convert(job);
    ASSERT_TRUE(result.ok) << result.error;
    const Bytes file = Output();
    const std::vector<int16_t> mix = SamplesOf(Bytes(file.begin() + 200, file.end()));
    const size_t d = 17876;
    const size_t end2 = d + 16000; // channel 2 lasts 2 s
    const size_t fade = 8000;      // one second of fading either side of it
    // The windows below reach up to sample 17876 + 16000 + 8000 + 4000 = 45876; a tone of 6 s at
    // 8000 Hz gives about 48000.
    ASSERT_GE(mix.size(), end2 + fade + 4000);

    // Decibels below full scale turned into amplitudes: -14 dB gives about 6538, -20 dB about
    // 3277.
    const double level1 = 32768 * std::pow(10.0, -14 / 20.0);
    const double level2 = 32768 * std::pow(10.0, -20 / 20.0);
    const double share1 = GetParam().channel1Share;
    // Channel 1 alone, before its fade.
    const double before = ToneAmplitude(mix, 2000, d - fade - 200, 300);
    EXPECT_NEAR(before, level1, 0.03 * level1);
    // Not a trace of channel 2 before the delay; from its first sample on,
    // channel 2 at its level, raised by 1.1 minus the share of channel 1.
    EXPECT_LT(ToneAmplitude(mix, d - 160, d, 1010), 0.01 * level2);
    // For a reduction of 70 that is (1.1 - 0.15) × 3277, about 3113; for 100 it is 1.1 × 3277,
    // about 3604, louder than the level asked.
    const double expected2 = (1.1 - share1) * level2;
    // 160 samples are 20 ms, a mere 20 periods of the tone, so the margin is wider than over the
    // 1.5 s measured next.
    EXPECT_NEAR(ToneAmplitude(mix, d, d + 160, 1010), expected2, 0.05 * expected2);
    EXPECT_NEAR(ToneAmplitude(mix, d + 2000, d + 14000, 1010), expected2, 0.03 * expected2);
    // Channel 1 under channel 2, reduced to its share.
    EXPECT_NEAR(ToneAmplitude(mix, d + 2000, d + 14000, 300) / before, share1, 0.02);
    // After channel 2 and the fade, channel 1 is back in full, alone.
    EXPECT_NEAR(ToneAmplitude(mix, end2 + fade + 200, end2 + fade + 4000, 300) / before, 1.0, 0.03);
    EXPECT_LT(ToneAmplitude(mix, end2 + 160, end2 + fade, 1010), 0.01 * level2);
}

// The last argument names the cases, as in Reduction70. Such names may hold letters, digits and
// underscores only, so the text of PrintTo, with its spaces and percent sign, would not do.
INSTANTIATE_TEST_SUITE_P(Reductions, MixTest,
                         ::testing::Values(MixCase{100, 0.0}, MixCase{70, 0.15}, MixCase{30, 0.35}, MixCase{0, 0.5}),
                         [](const auto& testInfo) { return "Reduction" + std::to_string(testInfo.param.reduction); });

TEST_F(ConversionTest, SpeechOverMusicForEveryTarget)
{
    const Recordings& r = Recordings::Get();
    for (TargetType target : {TargetType::Moh, TargetType::Kor, TargetType::KorHq, TargetType::Lun}) {
        SCOPED_TRACE(target);
        Job job = JobOf(target, r.music());
        job.channel1.levelDb = -20;
        job.channel2 = SecondChannel(r.speech(), {}, -10);
        // 32000 bytes, 2 s. The speech has to end within the music even so, or the job would be
        // refused for its delay.
        job.delay2 = 2 * 16000;
        job.reductionPercent = 70;
        const JobResult result = Convert(job);
        ASSERT_TRUE(result.ok) << result.error;
        // Channel 1 sets the length: the whole 12 s of music, which the
        // chain's 12/11 step from 44100 Hz stretches by 48109 / 48000.
        EXPECT_NEAR(result.lengthBytes / 16000.0, 12.0 * 48109.0 / 48000.0, 0.005);
        EXPECT_TRUE(std::filesystem::exists(out / "result.out"));
    }
}

struct Refused {
    const char* name;
    // A function, as each case runs twice and each run gets a newly built job.
    std::function<Job()> job;
    const char* says;
    bool logKept; // through the file chain, the wizard ran and wrote its log
};

TEST_F(ConversionTest, ARefusedJobSaysWhyAndLeavesNoOutput)
{
    const Recordings& r = Recordings::Get();
    // Made in the output's folder, which is why the listing below lets these names pass. This one
    // is 3 s of silence and fails by its level; the next is half a second at a steady 1000 and
    // fails by its length.
    WaveBuilder().Pcm(1, 8000).Data(std::vector<int16_t>(24000, 0)).WriteTo(out / "silent.wav");
    WaveBuilder().Pcm(1, 8000).Data(std::vector<int16_t>(4000, 1000)).WriteTo(out / "short.wav");
    WriteFile(out / "text.wav", Bytes{'n', 'o'});
    const std::string speech = r.speech();
    const std::string music = r.music();
    const Refused cases[] = {
        {"a section outside the recording",
         [&] {
             Job job = JobOf(TargetType::Moh, speech);
             job.channel1.selection = {30 * 16000, std::nullopt};
             return job;
         },
         "the section begins at 30 s, but the prepared recording is only ", true},
        {"a delay that does not fit",
         [&] {
             Job job = JobOf(TargetType::Lun, speech);
             job.channel2 = SecondChannel(music, {0, 2 * 16000});
             job.delay2 = 5 * 16000 + 8000;
             return job;
         },
         "a delay of 5.5 s does not fit: the second recording's section of 2 s must end within channel 1's section "
         "of ",
         true},
        {"a delay in seconds longer than the delay field takes",
         [&] {
             Job job = JobOf(TargetType::Lun, speech);
             job.channel2 = SecondChannel(music, {0, 2 * 16000});
             job.delay2 = 5 * 16000;
             return job;
         },
         "a delay of 5 s is too long for channel 1's section of ", true},
        {"a second section longer than the first",
         [&] {
             Job job = JobOf(TargetType::Lun, speech);
             job.channel2 = SecondChannel(music, {0, 10 * 16000});
             return job;
         },
         "the section of the second recording is 10 s long, longer than channel 1's section of ", true},
        {"a silent recording", [&] { return JobOf(TargetType::Moh, out / "silent.wav"); },
         "too quiet: the recording is silent or nearly so (AdjustLevel: Level too low (5))", true},
        {"half a second", [&] { return JobOf(TargetType::Kor, out / "short.wav"); },
         "too short: at least one second of sound is needed (PCM16 check failed, too short)", true},
        {"a text file", [&] { return JobOf(TargetType::Moh, out / "text.wav"); }, "not a recording that can be read",
         false},
        {"a missing file", [&] { return JobOf(TargetType::Moh, out / "missing.wav"); },
         "cannot open: No such file or directory", false},
        {"a missing second recording",
         [&] {
             Job job = JobOf(TargetType::Moh, speech);
             job.channel2 = SecondChannel(out / "missing2.wav");
             return job;
         },
         "second recording ", false},
    };
    // In memory and through the wizard's chain of files, the same refusal.
    for (const Refused& c : cases) {
        for (const bool keepWork : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (keepWork ? ", file chain" : ", in memory"));
            const JobResult result = Convert(c.job(), keepWork);
            EXPECT_FALSE(result.ok);
            EXPECT_THAT(result.error, HasSubstr(c.says));
            EXPECT_FALSE(std::filesystem::exists(out / "result.out"));
            // Nothing but the inputs in the output's folder: no temporary file.
            for (const std::string& name : Entries(out.path()))
                EXPECT_THAT(name, ::testing::AnyOf("silent.wav", "short.wav", "text.wav"));
            // Kept work stays whole, with the wizard's log when it ran; in
            // memory nothing stays.
            if (keepWork) {
                // Cases that fail on opening or reading a recording end before the chain starts,
                // so no log is asked of them.
                if (c.logKept) {
                    EXPECT_TRUE(std::filesystem::exists(result.workFolder + "LogFile.txt"));
                }
                // The kept folder is removed here so that the check for an empty `work` below
                // holds in both modes and the next case starts with it empty.
                if (!result.workFolder.empty())
                    std::filesystem::remove_all(result.workFolder);
            } else {
                EXPECT_TRUE(result.workFolder.empty());
            }
            EXPECT_TRUE(Entries(work.path()).empty());
        }
    }
}

TEST_F(ConversionTest, AMissingCoderIsFoundBeforeAnyWork)
{
    RunSettings settings = TestSettings(work.path().string());
    // The folder is empty, so loading a coder from it fails. RunJob is called directly in this
    // test because Convert builds its own settings and would use the normal coder folder.
    settings.environment.coderDir = out.path().string() + "/";
    for (TargetType target : {TargetType::Kor, TargetType::KorHq}) {
        SCOPED_TRACE(target);
        Job job = JobOf(target, Recordings::Get().speech());
        job.output = out / "result.bin";
        const JobResult result = RunJob(job, settings);
        EXPECT_FALSE(result.ok);
        // The wizard's words, and the loader's reason.
        EXPECT_THAT(result.error,
                    ::testing::StartsWith(target == TargetType::Kor ? "Unable to load Tessel Coder DLL ("
                                                                    : "Unable to load PPCM16 Coder DLL ("));
        EXPECT_THAT(result.error, HasSubstr("No such file or directory"));
        // An empty name here and an empty `work` below show that the coder is tried before a
        // working folder is made.
        EXPECT_TRUE(result.workFolder.empty());
        EXPECT_TRUE(Entries(out.path()).empty());
        EXPECT_TRUE(Entries(work.path()).empty());
    }
    // MOH and LUN need none.
    Job moh = JobOf(TargetType::Moh, Recordings::Get().speech());
    // Run with the same settings, so it succeeds although the coder folder is still empty.
    moh.output = out / "result.wav";
    EXPECT_TRUE(RunJob(moh, settings).ok);
}

TEST_F(ConversionTest, ADamagedCoderIsRefusedWithTheLineOfACoderThatCannotBeLoaded)
{
    // Cut short or with its first program header's type changed: the loader
    // would die on it (SIGBUS, SIGSEGV); it is refused before any work.
    TempDir coders;
    RunSettings settings = TestSettings(work.path().string());
    settings.environment.coderDir = coders.path().string() + "/";
    const struct {
        TargetType target;
        const char* library;
        const char* line;
    } kinds[] = {{TargetType::Kor, "coder_1.dll", "Unable to load Tessel Coder DLL ("},
                 {TargetType::KorHq, "coder_2.dll", "Unable to load PPCM16 Coder DLL ("}};
    for (const auto& kind : kinds) {
        const Bytes whole = ReadFile(std::filesystem::path(CODER_DIR) / kind.library);
        for (size_t length : {size_t{9000}, size_t{20000}, whole.size() - 1, whole.size()}) {
            SCOPED_TRACE(std::string(kind.library) + " " + std::to_string(length));
            Bytes damaged(whole.begin(), whole.begin() + static_cast<long>(std::min(length, whole.size())));
            if (length == whole.size())
                damaged.at(GetU32(whole, 32) + 1) ^= 0x01;
            WriteFile(coders / kind.library, damaged);
            Job job = JobOf(kind.target, Recordings::Get().speech());
            job.output = out / "result.bin";
            const JobResult result = RunJob(job, settings);
            EXPECT_FALSE(result.ok);
            EXPECT_THAT(result.error, ::testing::StartsWith(kind.line));
            EXPECT_TRUE(Entries(out.path()).empty());
            EXPECT_TRUE(Entries(work.path()).empty());
        }
    }
}

} // namespace
