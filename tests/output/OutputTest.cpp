/*
 * Drives step 5 of the wizard from a ready mix to an output file and checks the bytes written for
 * the four targets. A test first installs the coder library its target needs, then puts the mix in
 * place and chooses the output, and one Next() does the generation. The clock is pinned by the
 * fixture, so header bytes can be compared exactly. Two further tests bypass the wizard and check
 * the Tessel codec and the reading of program versions directly.
 */
#include "OutputFixture.h"

#include "coders/Tessel.h"
#include "platform/ProgramVersion.h"

#include <cmath>
#include <numbers>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAre;

namespace {

// Speech-like test signal: a voiced sound with a wandering pitch, its
// harmonics falling off, shaped into syllables, with some breath noise.
std::vector<int16_t> SpeechLike(double seconds)
{
    const size_t count = static_cast<size_t>(seconds * 8000);
    std::vector<int16_t> samples(count);
    const std::vector<int16_t> noise = Noise(count, 5, 600);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / 8000.0;
        const double pitch = 120.0 + 30.0 * std::sin(2 * std::numbers::pi * 0.7 * t);
        // The phase is accumulated because the pitch changes from sample to sample; computing it
        // as pitch times t would distort the glide. Harmonics are multiples of it and stay locked
        // together.
        phase += 2 * std::numbers::pi * pitch / 8000.0;
        double voiced = 0.0;
        // At the highest pitch, 150 Hz, the twelfth harmonic is 1800 Hz, well below the 4000 Hz
        // limit of the sample rate.
        for (int h = 1; h <= 12; ++h)
            voiced += std::sin(h * phase) / h;
        const double syllable = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3.0 * t);
        // The harmonic sum stays below 2 in magnitude, so the voice stays under 10000 and leaves
        // room for the noise; the cast does not clamp.
        samples[i] = static_cast<int16_t>(5000.0 * syllable * voiced + noise[i] * syllable);
    }
    return samples;
}

// Only the common length is compared, so a decoder that stops early is not penalised here: check
// the lengths first. A signal with 100 times the energy of the error gives 20 dB.
double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded)
{
    double signal = 0.0;
    double error = 0.0;
    for (size_t i = 0; i < reference.size() && i < decoded.size(); ++i) {
        signal += static_cast<double>(reference[i]) * reference[i];
        const double d = static_cast<double>(reference[i]) - decoded[i];
        error += d * d;
    }
    return 10.0 * std::log10(signal / error);
}

TEST_F(OutputTest, MohIsLunWithTheVersionChunk)
{
    const auto samples = Tone(2.0, 8000, 1);
    PrepareStep5(TargetType::Moh, samples, Path("moh.wav"));
    // Four different bytes make the order visible: the value is stored low byte first, as 2, 3, 4,
    // 5.
    wizard.step5()->environment.versionValue = [] { return 0x05040302u; };
    wizard.Next();
    const Bytes moh = ReadFile(Path("moh.wav"));
    EXPECT_EQ(state.outputWritten, 1);
    EXPECT_EQ(TextNumber(wizard.step5()->resultText), 10161);
    EXPECT_TRUE(wizard.step5()->successShown);
    EXPECT_EQ(wizard.closeButtonText, 10004);
    EXPECT_EQ(LogLines().back(), "Step5: Success");
    // One byte per sample. The extra 12 are the chunk at 38 to 49: name, size and the four version
    // bytes.
    ASSERT_EQ(moh.size(), 46u + 12u + samples.size());
    EXPECT_EQ(std::string(moh.begin() + 38, moh.begin() + 42), "RAZA");
    EXPECT_THAT(std::vector<uint8_t>(moh.begin() + 46, moh.begin() + 50), ElementsAre(2, 3, 4, 5));
    for (const char* name : TempFile::All)
        EXPECT_FALSE(Exists(name)) << name;

    // The same mix to LUN, in a wizard of its own.
    ConversionState lunState;
    lunState.programDir = state.programDir;
    HeadlessWizard lun{lunState};
    // The first generation removed the mix, and both wizards share the program directory.
    WaveBuilder().Pcm(1, 8000).Data(samples).WriteTo(Path(TempFile::Mix));
    lunState.targetType = TargetType::Lun;
    lunState.step = Step::Output;
    lun.pages().OpenPage(Step::Output);
    lun.ChooseOutputFile(Path("lun.wav"));
    lun.Next();
    EXPECT_EQ(TextNumber(lun.step5()->resultText), 10164);
    EXPECT_EQ(ReadFile(Path("lun.wav")).size() + 12, moh.size());
}

TEST_F(OutputTest, KorCarriesHeaderAndTesselWords)
{
    // Must come before InstallCoder, which would throw on an empty path.
    SKIP_WITHOUT_CODER_1();
    InstallCoder(CODER_1_PATH, "coder_1.dll");
    const auto samples = SpeechLike(1.0);
    PrepareStep5(TargetType::Kor, samples, Path("kor.bin"));
    wizard.Next();
    ASSERT_EQ(LogLines().back(), "Step5: Success");
    const Bytes kor = ReadFile(Path("kor.bin"));
    ASSERT_GE(kor.size(), 200u);
    EXPECT_THAT(std::vector<uint8_t>(kor.begin(), kor.begin() + 6), ElementsAre(8, 3, 7, 5, 14, 5));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kor.data() + 36)), "TESS_52");
    EXPECT_EQ(std::string(kor.begin() + 190, kor.begin() + 200), "KOR!?\xA7$%&=");
    // Four samples share one 16-bit word, rounded up: 8000 samples take 2000 words, so 4200 bytes
    // with the header.
    EXPECT_EQ(kor.size(), 200u + 2 * ((samples.size() + 3) / 4));
    EXPECT_EQ(TextNumber(wizard.step5()->resultText), 10162);
    EXPECT_FALSE(Exists(TempFile::EncText));
}

TEST_F(OutputTest, KorHqCarriesTheSamplesUnchanged)
{
    InstallCoder(CODER_2_PATH, "coder_2.dll");
    const auto samples = SpeechLike(1.0);
    PrepareStep5(TargetType::KorHq, samples, Path("korhq.bin"));
    wizard.Next();
    ASSERT_EQ(LogLines().back(), "Step5: Success");
    const Bytes kor = ReadFile(Path("korhq.bin"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kor.data() + 36)), "PPCM_16");
    EXPECT_EQ(SamplesOf(kor, 200), samples);
    EXPECT_EQ(TextNumber(wizard.step5()->resultText), 10163);
}

TEST(Tessel, SpeechRoundTripReachesEighteenDecibels)
{
    SKIP_WITHOUT_CODER_1();
    const auto samples = SpeechLike(4.0);
    std::vector<uint16_t> words;
    std::vector<int16_t> decoded;
    ASSERT_TRUE(TesselEncode(samples.data(), samples.size(), TesselDefaultBitRate, words));
    ASSERT_TRUE(TesselDecode(words.data(), words.size(), TesselDefaultBitRate, decoded));
    // SnrDb would silently ignore a missing tail.
    ASSERT_GE(decoded.size(), samples.size());
    const double snr = SnrDb(samples, decoded);
    RecordProperty("snr_db", std::to_string(snr));
    std::printf("Tessel round trip at 32 kbit/s: %.2f dB\n", snr);
    EXPECT_GE(snr, 18.0);
}

TEST(ProgramVersion, ReadBackFromTheProgramFile)
{
    const auto stamped = ReadProductVersion(VERSION_PROBE_PATH);
    ASSERT_TRUE(stamped.has_value());
    const std::string text = std::to_string((*stamped)[0]) + "." + std::to_string((*stamped)[1]) + "." +
                             std::to_string((*stamped)[2]) + "." + std::to_string((*stamped)[3]);
    EXPECT_EQ(text, SONARIS_VERSION);
    // This test program carries no version: the value falls back to 0.
    EXPECT_FALSE(ReadProductVersion(ProgramFilePath()).has_value());
    EXPECT_EQ(ProgramVersionValue(), 0u);
    // The first part lands in the lowest byte, and only the low eight bits of a part count: 0x1FF
    // becomes 0xFF.
    EXPECT_EQ(VersionValue(ProductVersion{1, 2, 3, 0x1FF}), 0xFF030201u);
}

} // namespace
