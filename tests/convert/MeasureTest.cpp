// The figures of --measure: BS.1770 on the EBU's reference tone, short and
// silent signals, announcement files decoded before they are measured, and
// the rows as a script reads them.

#include "MeasureReport.h"
#include "Options.h"

#include "coders/Tessel.h"
#include "measure/FileMeasure.h"
#include "tests/support/WaveBuilder.h"
#include "wave/ALaw.h"
#include "workflow/KorHeader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

using namespace sonaris;
using namespace sonaris::convert;
using namespace sonaris::test;
using ::testing::HasSubstr;

namespace {

// A sine whose peaks stand at `peakDbfs`, on every channel alike.
std::vector<int16_t> Sine(uint32_t rate, unsigned channels, double seconds, double peakDbfs, double hz = 1000.0)
{
    // Full scale is 32768, so -20 dBFS gives an amplitude of 3276.8. `peakDbfs` has to stay below
    // 0: at 0 the crest would round to 32768, one more than an int16_t holds.
    const double amplitude = 32768.0 * std::pow(10.0, peakDbfs / 20.0);
    std::vector<int16_t> frames;
    for (size_t i = 0; i < static_cast<size_t>(seconds * rate); ++i) {
        const auto sample = static_cast<int16_t>(
            std::lrint(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
        // One copy for each channel keeps the frames interleaved, so the vector's size is frames
        // times channels and callers divide by the channel count.
        frames.insert(frames.end(), channels, sample);
    }
    return frames;
}

// Bursts of filtered noise with pauses: something like speech, 8 kHz.
std::vector<int16_t> SpeechLike(double seconds)
{
    // A fixed seed repeats the same engine sequence from run to run, so the tolerances below are
    // not at the mercy of a new draw.
    std::mt19937 random(11);
    std::normal_distribution<double> normal(0.0, 2500.0);
    std::vector<int16_t> samples;
    double smooth = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(seconds * 8000); ++i) {
        // A one-pole low-pass. Its weights halve the noise's deviation from 2500 to 1250, since
        // 0.16 / (1 - 0.36) is 0.25 of the power, which keeps samples far from the int16_t limits.
        // It also runs on through the pauses.
        smooth = 0.6 * smooth + 0.4 * normal(random);
        // A cycle of 6000 samples is 0.75 s: 0.525 s of noise, then 0.225 s of exact zeros. Six
        // seconds hold eight whole cycles.
        const bool talking = i % 6000 < 4200;
        samples.push_back(talking ? static_cast<int16_t>(std::lrint(smooth)) : int16_t{0});
    }
    return samples;
}

// Measures samples straight from memory, with no file or decoder in between, so it can stand as
// the reference for what `Measured` reads from disk. `Add` takes a count of frames, hence the
// division by `channels`.
FileMeasurement Figures(const std::vector<int16_t>& frames, unsigned channels, uint32_t rate)
{
    SignalMeasure measure(channels, rate);
    measure.Add(frames.data(), frames.size() / channels);
    return measure.Result("recording");
}

class MeasureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own name keeps the folders of this fixture's tests apart, so one test's
        // TearDown cannot delete files that another, running in parallel, still reads.
        dir_ = std::filesystem::temp_directory_path() /
               ("sonaris-measure-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    FileMeasurement Measured(const std::filesystem::path& path)
    {
        FileMeasurement result;
        std::string error;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
        // After a failure the caller goes on with whatever `result` holds, so tests check the
        // optional figures before dereferencing them.
        EXPECT_TRUE(MeasureFile(path.string(), result, error)) << error;
        return result;
    }

    std::filesystem::path dir_;
};

// EBU Tech 3341's first case: a stereo 1 kHz sine at −23 dBFS reads
// −23.0 LUFS, and its loudness does not move.
TEST_F(MeasureTest, EbuReferenceToneIsMinus23Lufs)
{
    const auto path = dir_ / "ebu.wav";
    WaveBuilder().Pcm(2, 48000).Data(Sine(48000, 2, 20.0, -23.0)).WriteTo(path);
    const FileMeasurement m = Measured(path);
    EXPECT_EQ(m.kind, "recording");
    EXPECT_EQ(m.channels, 2u);
    EXPECT_DOUBLE_EQ(m.Seconds(), 20.0);
    // A fatal check: the lines below dereference these optionals, which is undefined when one is
    // empty.
    ASSERT_TRUE(m.loudness.integratedLufs && m.loudness.rangeLu && m.loudness.truePeakDbtp);
    // BS.1770 adds the power of the channels. Each sine has a power of about -26 dB, and two
    // together give -23. The speech level checked last stays at -26, so there the second channel
    // adds nothing.
    EXPECT_NEAR(*m.loudness.integratedLufs, -23.0, 0.1);
    EXPECT_NEAR(*m.loudness.rangeLu, 0.0, 0.1);
    EXPECT_NEAR(*m.loudness.truePeakDbtp, -23.0, 0.1);
    // The sine's power: 3.01 dB under its peak.
    ASSERT_TRUE(m.speech.activeDbov);
    EXPECT_NEAR(*m.speech.activeDbov, -26.0, 0.05);
}

// BS.1770 needs a block of 0.4 s, and its range a 3 s one; P.56 has a level
// for a 0.3 s prompt.
TEST_F(MeasureTest, ShortAndSilentSignals)
{
    // 0.3 s at 8 kHz is 2400 samples, short of the 3200 in one 0.4 s block. The true peak needs no
    // full block and is still expected.
    const FileMeasurement prompt = Figures(Sine(8000, 1, 0.3, -17.0), 1, 8000);
    EXPECT_FALSE(prompt.loudness.integratedLufs);
    EXPECT_FALSE(prompt.loudness.rangeLu);
    EXPECT_TRUE(prompt.loudness.truePeakDbtp);
    EXPECT_TRUE(prompt.speech.activeDbov);

    // Two seconds hold several 0.4 s blocks but no 3 s one, so loudness has a value while its
    // range stays empty.
    const FileMeasurement two = Figures(Sine(8000, 1, 2.0, -17.0), 1, 8000);
    EXPECT_TRUE(two.loudness.integratedLufs);
    EXPECT_FALSE(two.loudness.rangeLu);

    // Five seconds are long enough for both block lengths, so the figures are missing here because
    // of the silence and not the duration.
    const FileMeasurement silence = Figures(std::vector<int16_t>(40000, 0), 1, 8000);
    EXPECT_FALSE(silence.loudness.integratedLufs);
    EXPECT_FALSE(silence.loudness.rangeLu);
    EXPECT_FALSE(silence.loudness.truePeakDbtp);
    EXPECT_FALSE(silence.speech.activeDbov);
    EXPECT_FALSE(silence.speech.peakDbfs);
}

// A KOR file is decoded with the Tessel codec and measured as its coder's
// input was, within the codec's error; KOR_HQ and A-law likewise.
TEST_F(MeasureTest, AnnouncementFilesAreDecodedFirst)
{
    const std::vector<int16_t> input = SpeechLike(6.0);
    const FileMeasurement original = Figures(input, 1, 8000);
    ASSERT_TRUE(original.speech.activeDbov);

    KorFileHeader header = KorFileHeader::At(LocalTime{2026, 12, 31, 4, 6, 55});
    std::vector<uint16_t> words;
    ASSERT_TRUE(TesselEncode(input.data(), input.size(), TesselDefaultBitRate, words));
    // The codec has to be set before the header's bytes are copied. `kor` then owns its copy, and
    // changing the same header to PPCM16 further down does not touch it.
    header.SetCodec(KorCodecTessel);
    Bytes kor(header.bytes.begin(), header.bytes.end());
    for (const uint16_t word : words)
        PutU16(kor, word);
    WriteFile(dir_ / "kor.bin", kor);

    header.SetCodec(KorCodecPpcm16);
    Bytes hq(header.bytes.begin(), header.bytes.end());
    const Bytes pcm = SampleBytes(input);
    // The samples follow the header as they are, without a lossy coder, which is why this file's
    // tolerance is only 1e-9.
    hq.insert(hq.end(), pcm.begin(), pcm.end());
    WriteFile(dir_ / "hq.bin", hq);

    std::vector<uint8_t> alaw(input.size());
    EncodeALaw(input.data(), alaw.data(), input.size());
    // Format tag 6 is A-law in a WAVE file, one byte a sample. The two files written here carry
    // the same audio and format; the RAZA chunk in the second is what separates the expected kinds
    // LUN and MOH.
    WaveBuilder().Format(6, 1, 8000, 8).DataBytes(alaw).WriteTo(dir_ / "lun.wav");
    WaveBuilder().Format(6, 1, 8000, 8).Chunk("RAZA", {1, 0, 0, 0}).DataBytes(alaw).WriteTo(dir_ / "moh.wav");

    struct Expected {
        const char* file;
        const char* kind;
        double tolerance;
    };
    // The tolerances, in dB or LU, follow the coding: 0.5 for Tessel, 0.1 for A-law's rounding,
    // practically none for plain PCM.
    for (const Expected& e : {Expected{"kor.bin", "KOR", 0.5}, Expected{"hq.bin", "KOR_HQ", 1e-9},
                              Expected{"lun.wav", "LUN", 0.1}, Expected{"moh.wav", "MOH", 0.1}}) {
        SCOPED_TRACE(e.file);
        const FileMeasurement m = Measured(dir_ / e.file);
        EXPECT_EQ(m.kind, e.kind);
        EXPECT_EQ(m.rate, 8000u);
        // All 48000 samples must come back: padding or a lost tail from a decoder would also shift
        // the activity and loudness compared below.
        EXPECT_EQ(m.frames, input.size());
        ASSERT_TRUE(m.speech.activeDbov);
        EXPECT_NEAR(*m.speech.activeDbov, *original.speech.activeDbov, e.tolerance);
        EXPECT_NEAR(*m.speech.activity, *original.speech.activity, 0.02);
        ASSERT_TRUE(m.loudness.integratedLufs);
        EXPECT_NEAR(*m.loudness.integratedLufs, *original.loudness.integratedLufs, e.tolerance);
    }
}

TEST_F(MeasureTest, UnreadableFilesSayWhy)
{
    FileMeasurement result;
    std::string error;
    EXPECT_FALSE(MeasureFile((dir_ / "missing.wav").string(), result, error));
    EXPECT_THAT(error, HasSubstr("cannot open"));
    // The name ends in .wav but the five bytes are plain text, so the refusal has to come from the
    // content. `error` is reused from the call before, and a stale message would fail the next
    // check.
    WriteFile(dir_ / "text.wav", Bytes{'h', 'e', 'l', 'l', 'o'});
    EXPECT_FALSE(MeasureFile((dir_ / "text.wav").string(), result, error));
    EXPECT_THAT(error, HasSubstr("not a recording"));
    // A KOR header before hours of payload (a sparse file): not read into
    // memory to be decoded in one piece.
    KorFileHeader header = KorFileHeader::At(LocalTime{});
    header.SetCodec(KorCodecTessel);
    const auto huge = dir_ / "huge.bin";
    WriteFile(huge, Bytes(header.bytes.begin(), header.bytes.end()));
    // 4 GiB, with the added part reading as zeros. The uint64_t matters, as a 32-bit shift by 32
    // is undefined; a size cut to 32 bits would come out as 0 and look like a short file.
    std::filesystem::resize_file(huge, uint64_t{1} << 32);
    EXPECT_FALSE(MeasureFile(huge.string(), result, error));
    EXPECT_THAT(error, HasSubstr("longer than an hour"));
}

// JSON and CSV carry exactly the named keys, null or empty where a figure
// has no value; names that need it are escaped.
TEST(MeasureReport, KeysAndMissingValues)
{
    // The first name holds quotes and a comma, so it needs escaping in both formats. Its tone
    // lasts 4 s, beyond the 3 s a loudness range needs; the second entry is silent and lacks all
    // but its duration.
    std::vector<MeasuredFile> files{{"say \"hi\", 1.wav", Figures(Sine(8000, 1, 4.0, -20.0), 1, 8000)},
                                    {"silence.wav", Figures(std::vector<int16_t>(8000, 0), 1, 8000)}};
    const std::string json = FormatMeasurements(files, MeasureFormat::Json);
    const char* const keys[] = {
        "file",          "duration_s",        "sample_peak_dbfs", "true_peak_dbtp", "speech_level_dbov", "activity",
        "loudness_lufs", "loudness_range_lu", "noise_floor_dbfs", "lead_silence_s", "tail_silence_s"};
    // Comparing vectors checks the order too, and the CSV header below expects the same order.
    EXPECT_EQ(MeasureKeys(), std::vector<std::string>(std::begin(keys), std::end(keys)));
    // The crest of 3276.8 is stored as 3277, or -19.9995 dBFS, which prints as -20.00 with two
    // decimals.
    EXPECT_THAT(json, HasSubstr("{\"file\": \"say \\\"hi\\\", 1.wav\", \"duration_s\": 4.000, "
                                "\"sample_peak_dbfs\": -20.00,"));
    EXPECT_THAT(json, HasSubstr("{\"file\": \"silence.wav\", \"duration_s\": 1.000, \"sample_peak_dbfs\": null, "
                                "\"true_peak_dbtp\": null, \"speech_level_dbov\": null, \"activity\": null, "
                                "\"loudness_lufs\": null, \"loudness_range_lu\": null, \"noise_floor_dbfs\": null, "
                                "\"lead_silence_s\": null, \"tail_silence_s\": null}"));
    EXPECT_EQ(json.front(), '[');
    // No files still make a valid JSON array, ended by a newline.
    EXPECT_EQ(FormatMeasurements({}, MeasureFormat::Json), "[]\n");

    const std::string csv = FormatMeasurements(files, MeasureFormat::Csv);
    EXPECT_THAT(csv, HasSubstr("file,duration_s,sample_peak_dbfs,true_peak_dbtp,speech_level_dbov,activity,"
                               "loudness_lufs,loudness_range_lu,noise_floor_dbfs,lead_silence_s,tail_silence_s\n"
                               "\"say \"\"hi\"\", 1.wav\",4.000,-20.00,"));
    // Nine commas follow the duration, one before each of the nine empty fields, so columns stay
    // aligned with the header's eleven keys.
    EXPECT_THAT(csv, HasSubstr("\nsilence.wav,1.000,,,,,,,,,\n"));

    const std::string table = FormatMeasurements(files, MeasureFormat::Table);
    EXPECT_THAT(table, HasSubstr("dBov"));
    EXPECT_THAT(table, HasSubstr("silence.wav"));
}

TEST(MeasureOptions, MeasureTakesFilesAndAFormat)
{
    auto parse = [](std::vector<std::string> args) { return ParseOptions(args); };
    const ParsedOptions json = parse({"--measure", "a.wav", "b.bin", "--format", "json"});
    ASSERT_TRUE(json.ok()) << json.error;
    EXPECT_EQ(json.options.action, Options::Action::Measure);
    EXPECT_EQ(json.options.measureFormat, MeasureFormat::Json);
    EXPECT_EQ(json.options.sources, (std::vector<std::string>{"a.wav", "b.bin"}));
    // Without --format the table is the default.
    EXPECT_EQ(parse({"--measure", "a.wav"}).options.measureFormat, MeasureFormat::Table);
    // Help wins over the missing file, which by itself is an error, as the next line shows.
    EXPECT_EQ(parse({"--measure", "--help"}).options.action, Options::Action::Help);
    EXPECT_THAT(parse({"--measure"}).error, HasSubstr("--measure needs a file"));
    EXPECT_THAT(parse({"--measure", "a.wav", "-o", "x"}).error, HasSubstr("takes no output"));
    EXPECT_THAT(parse({"--measure", "a.wav", "--format=xml"}).error, HasSubstr("'xml' is no format"));
    EXPECT_THAT(parse({"a.wav", "-o", "x.wav", "--format", "csv"}).error, HasSubstr("--format goes with --measure"));
}

TEST(MeasureOptions, SpeechLevelAndItsRefusals)
{
    auto parse = [](std::vector<std::string> args) { return ParseOptions(args); };
    const ParsedOptions level = parse({"in.wav", "-o", "out.wav", "--speech-level", "-26", "--mix", "m.wav"});
    ASSERT_TRUE(level.ok()) << level.error;
    // An empty optional compares unequal to a number, so a level that was not set fails here
    // without being dereferenced. The leading minus must not make -26 look like another option.
    EXPECT_EQ(level.options.settings.speechLevelDbov, -26.0);
    EXPECT_EQ(parse({"in.wav", "-o", "o", "--speech-level=-23.5dBov"}).options.settings.speechLevelDbov, -23.5);
    // Left out, the level is unset and not 0, so callers can tell that no level was asked for.
    EXPECT_FALSE(parse({"in.wav", "-o", "o"}).options.settings.speechLevelDbov);
    const ParsedOptions match = parse({"in.wav", "-o", "o", "--match-level", "ref.bin"});
    ASSERT_TRUE(match.ok()) << match.error;
    EXPECT_EQ(match.options.matchReference, "ref.bin");

    // A positive 26 gets its own hint with the sign put right, while -5 is already negative and is
    // refused as a level. The last two rows refuse options that are valid alone but not together.
    const std::pair<std::vector<std::string>, const char*> refusals[] = {
        {{"in.wav", "-o", "o", "--speech-level", "26"}, "as a negative number: -26"},
        {{"in.wav", "-o", "o", "--speech-level", "-5"}, "'-5' is no speech level"},
        {{"in.wav", "-o", "o", "--speech-level", "loud"}, "'loud' is no speech level"},
        {{"in.wav", "-o", "o", "--speech-level", "-26", "--match-level", "r.wav"}, "give one"},
        {{"in.wav", "-o", "o", "--match-level", "r.wav", "-k"}, "does not go with --keep-work"},
    };
    for (const auto& [args, says] : refusals)
        EXPECT_THAT(parse(args).error, HasSubstr(says)) << says;
}

} // namespace
