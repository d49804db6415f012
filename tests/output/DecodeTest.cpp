// Round trips: a mix through the real coders into a KOR or KOR_HQ file, and
// back through the support tool's decoder.

#include "OutputFixture.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// Runs `sonaris-wave decode source dest`, its output into `transcript`;
// returns the exit status, or -1 when it did not exit normally.
int Decode(const std::string& source, const std::string& dest, const std::string& transcript)
{
#if defined(_WIN32)
    // cmd.exe takes the whole line in quotes once more, each part in its own,
    // and gives the exit code as it is; the line goes in UTF-16.
    std::string command = "\"";
    for (const std::string& part : {std::string(SONARIS_WAVE_PATH), std::string("decode"), source, dest})
        command.append("\"").append(part).append("\" ");
    command.append(">\"").append(transcript).append("\" 2>&1\"");
    return _wsystem(FromUtf8(command).c_str());
#else
    std::string command;
    for (const std::string& part : {std::string(SONARIS_WAVE_PATH), std::string("decode"), source, dest})
        command.append("'").append(part).append("' ");
    command.append(">'").append(transcript).append("' 2>&1");
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

class RoundTripTest : public OutputTest {
protected:
    // Converts `samples` for `target` with the real coder, decodes the file
    // and returns the decoded samples.
    std::vector<int16_t> RoundTrip(TargetType target, const std::vector<int16_t>& samples)
    {
        InstallCoder(target == TargetType::Kor ? CODER_1_PATH : CODER_2_PATH,
                     target == TargetType::Kor ? "coder_1.dll" : "coder_2.dll");
        PrepareStep5(target, samples, Path("out.bin"));
        ExpectSuccess(Ready(), target == TargetType::Kor ? 10162 : 10163);
        EXPECT_EQ(Decode(Path("out.bin"), Path("decoded.wav"), Path("decode.txt")), 0);
        return SamplesOf(WaveDataBody(ReadFile(Path("decoded.wav"))));
    }
};

TEST_F(RoundTripTest, KorSpeechReachesEighteenDecibels)
{
    SKIP_WITHOUT_CODER_1();
    const auto samples = SpeechSignal(3 * 8000);
    const auto decoded = RoundTrip(TargetType::Kor, samples);
    // Four codes per word; the last word is padded.
    EXPECT_EQ(decoded.size(), (samples.size() + 3) / 4 * 4);
    const double snr = SignalToNoiseDb(samples, decoded);
    RecordProperty("snr_db", std::to_string(snr));
    std::printf("KOR round trip through coder_1 and decode: %.2f dB\n", snr);
    EXPECT_GE(snr, 18.0);
}

TEST_F(RoundTripTest, KorOddLengthKeepsEverySample)
{
    SKIP_WITHOUT_CODER_1();
    // 8001 samples: the last word holds one code and three of padding.
    const auto samples = SpeechSignal(8001);
    const auto decoded = RoundTrip(TargetType::Kor, samples);
    EXPECT_EQ(decoded.size(), 8004u);
    EXPECT_GE(SignalToNoiseDb(samples, decoded), 18.0);
}

TEST_F(RoundTripTest, KorHqGivesIdenticalSamples)
{
    const auto samples = SpeechSignal(2 * 8000);
    const auto decoded = RoundTrip(TargetType::KorHq, samples);
    EXPECT_EQ(decoded, samples);
    const double snr = decoded == samples ? INFINITY : SignalToNoiseDb(samples, decoded);
    std::printf("KOR_HQ round trip through coder_2 and decode: %s\n",
                std::isinf(snr) ? "identical samples" : std::to_string(snr).c_str());
}

TEST_F(RoundTripTest, KorHqFullScaleNoiseGivesIdenticalSamples)
{
    const auto samples = Noise(4000, 9);
    EXPECT_EQ(RoundTrip(TargetType::KorHq, samples), samples);
}

TEST_F(OutputTest, DecodeRefusesFilesThatAreNoKorFiles)
{
    Bytes wrongCodec = ExpectedKorHeader(kClock, "GSM_610");
    wrongCodec.resize(240, 1);
    Bytes noMagic = ExpectedKorHeader(kClock, "TESS_52");
    noMagic[190] = 'k';
    noMagic.resize(220, 1);
    Bytes shortHeader = ExpectedKorHeader(kClock, "TESS_52");
    shortHeader.resize(199);
    struct Case {
        const char* name;
        std::optional<Bytes> file;
    } cases[] = {
        {"a WAVE file", PcmFile(1, 8000, Tone(0.1, 8000, 1))},
        {"199 bytes of a header", shortHeader},
        {"an empty file", Bytes{}},
        {"no magic", noMagic},
        {"an unknown codec", wrongCodec},
        {"a missing file", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Path("in.bin"));
        if (c.file)
            WriteFile(Path("in.bin"), *c.file);
        EXPECT_EQ(Decode(Path("in.bin"), Path("decoded.wav"), Path("decode.txt")), 1);
        EXPECT_FALSE(Exists("decoded.wav"));
    }
}

} // namespace
