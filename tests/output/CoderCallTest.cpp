// What the output generation hands to the coder libraries, and the version
// chunk of MOH files.

#include "OutputFixture.h"

#include "platform/ProgramVersion.h"

#include <sstream>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// ---- The parameter record ------------------------------------------------------

// The fake coders answer the information call with the fields 44 = 4400,
// 48 = 4800, 60 = 6000 and 72 = 7200 and record the parameter record of the
// encoding call.
TEST_F(OutputTest, Coder1ParametersComeFromInformationFieldsAndPaths)
{
    InstallCoder(Fake("fake_records_1"), "coder_1.dll");
    PrepareStep5(TargetType::Kor, Tone(0.2, 8000, 1), Path("kor.bin"));
    ExpectSuccess(Ready(), 10162);
    EXPECT_THAT(FakeCalls(), ElementsAre("information", "encode",
                                         "sampleRate 4400, input " + Path(TempFile::Mix) + ", output " +
                                             Path(TempFile::EncText) + ", packing 7200, bitRate 4800"));
    EXPECT_EQ(KorWords(ReadFile(Path("kor.bin"))), (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_FALSE(IsLoaded("coder_1.dll"));
}

TEST_F(OutputTest, Coder2ParametersComeFromInformationFieldsAndPaths)
{
    InstallCoder(Fake("fake_records_2"), "coder_2.dll");
    const auto samples = Noise(3001, 4);
    PrepareStep5(TargetType::KorHq, samples, Path("korhq.bin"));
    ExpectSuccess(Ready(), 10163);
    EXPECT_THAT(FakeCalls(), ElementsAre("information", "encode",
                                         "sampleRate 4400, bitsPerSample 4800, input " + Path(TempFile::Mix) +
                                             ", output " + Path(TempFile::EncWav) + ", channels 6000"));
    // The fake copies the mix: the file is the header and the mix's samples.
    const Bytes kor = ReadFile(Path("korhq.bin"));
    ASSERT_EQ(kor.size(), 200 + 2 * samples.size());
    EXPECT_THAT(Bytes(kor.begin(), kor.begin() + 200), ElementsAreArray(ExpectedKorHeader(kClock, "PPCM_16")));
    EXPECT_EQ(SamplesOf(kor, 200), samples);
    EXPECT_FALSE(IsLoaded("coder_2.dll"));
}

// ---- Paths longer than 260 bytes -------------------------------------------------

class LongPathTest : public OutputTest {
protected:
    void SetUp() override
    {
        // Three nested folders: the program directory alone is over 300 bytes.
        std::filesystem::path deep = dir.path() / std::string(120, 'a') / std::string(120, 'b') / std::string(80, 'c');
        std::filesystem::create_directories(deep);
        state.programDir = Utf8(deep) + "/";
        ASSERT_GT(Path(TempFile::Mix).size(), 300u);
        state.logFile.Create(Path("LogFile.txt"));
    }
};

TEST_F(LongPathTest, CoderReceivesTheFullPaths)
{
    InstallCoder(Fake("fake_records_1"), "coder_1.dll");
    PrepareStep5(TargetType::Kor, Tone(0.2, 8000, 1), Path("kor.bin"));
    ExpectSuccess(Ready(), 10162);
    EXPECT_THAT(FakeCalls(), ElementsAre("information", "encode",
                                         "sampleRate 4400, input " + Path(TempFile::Mix) + ", output " +
                                             Path(TempFile::EncText) + ", packing 7200, bitRate 4800"));
}

TEST_F(LongPathTest, RealCodersSucceed)
{
    InstallCoder(CODER_2_PATH, "coder_2.dll");
    const auto samples = Tone(0.5, 8000, 1);
    PrepareStep5(TargetType::KorHq, samples, Path("korhq.bin"));
    ExpectSuccess(Ready(), 10163);
    EXPECT_EQ(SamplesOf(ReadFile(Path("korhq.bin")), 200), samples);

    SKIP_WITHOUT_CODER_1();
    InstallCoder(CODER_1_PATH, "coder_1.dll");
    wizard.pages().ClosePage(Step::Output);
    PrepareStep5(TargetType::Kor, samples, Path("kor.bin"));
    ExpectSuccess(Ready(), 10162);
    EXPECT_EQ(ReadFile(Path("kor.bin")).size(), 200 + 2 * ((samples.size() + 3) / 4));
}

// ---- The version chunk of MOH ----------------------------------------------------

// The four numbers of "a.b.c.d", each cut to its low 8 bits, as the chunk
// stores them.
Bytes VersionBytes(const std::string& version)
{
    Bytes bytes;
    std::istringstream in(version);
    for (std::string number; std::getline(in, number, '.');)
        bytes.push_back(static_cast<uint8_t>(std::stoul(number) & 0xFF));
    return bytes;
}

class VersionChunkTest : public OutputTest {
protected:
    // Writes a MOH file with `version` (or the default source when empty) and
    // checks that it is the plain A-law file of the same mix with the "RAZA"
    // chunk holding `expected` inserted after the format chunk.
    void ExpectMohWith(const std::function<uint32_t()>& version, const Bytes& expected)
    {
        const auto samples = Tone(0.3, 8000, 1, 300.0);
        PrepareStep5(TargetType::Moh, samples, Path("moh.wav"));
        if (version)
            wizard.step5()->environment.versionValue = version;

        // The reference: the same mix converted to A-law on its own.
        WaveFile reference;
        int formatRead = 0;
        ASSERT_TRUE(reference.Open(Path(TempFile::Mix)));
        ASSERT_TRUE(reference.Analyse(formatRead)) << reference.lastError;
        ASSERT_TRUE(reference.ConvertToALaw(Path("plain.wav")));
        reference.Close();
        const Bytes plain = ReadFile(Path("plain.wav"));
        ASSERT_EQ(plain.size(), 46 + samples.size());

        ExpectSuccess(Ready(), 10161);
        const Bytes moh = ReadFile(Path("moh.wav"));
        Bytes built(plain.begin(), plain.begin() + 38);
        const uint32_t riff = GetU32(plain, 4) + 12;
        for (int i = 0; i < 4; ++i)
            built[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
        built.insert(built.end(), {'R', 'A', 'Z', 'A', 4, 0, 0, 0});
        built.insert(built.end(), expected.begin(), expected.end());
        built.insert(built.end(), plain.begin() + 38, plain.end());
        EXPECT_THAT(moh, ElementsAreArray(built));
    }
};

TEST_F(VersionChunkTest, CarriesTheVersionOfAStampedProgramFile)
{
    const auto version = ReadProductVersion(VERSION_PROBE_PATH);
    ASSERT_TRUE(version.has_value());
    ExpectMohWith([version] { return VersionValue(version); }, VersionBytes(SONARIS_VERSION));
}

TEST_F(VersionChunkTest, HoldsZerosForAProgramFileWithoutVersion)
{
    ExpectMohWith([] { return VersionValue(ReadProductVersion(ProgramFilePath())); }, Bytes{0, 0, 0, 0});
}

TEST_F(VersionChunkTest, ByDefaultReadsTheRunningProgram)
{
    // This test program carries no version.
    ExpectMohWith({}, Bytes{0, 0, 0, 0});
}

TEST_F(VersionChunkTest, StoresTheLowEightBitsOfEachNumber)
{
    ExpectMohWith([] { return VersionValue(ProductVersion{0x102, 0x2FF, 7, 0x180}); }, Bytes{0x02, 0xFF, 0x07, 0x80});
}

} // namespace
