// A whole conversion, from the choice of the target on step 1 to the output
// file, for each target type.

#include "OutputFixture.h"

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAreArray;

namespace {

struct Conversion {
    const char* name;
    TargetType target;
    const char* output;
    int resultText;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const Conversion& c, std::ostream* out) { *out << c.name << " into " << c.output; }

const Conversion kConversions[] = {
    {"Moh", TargetType::Moh, "music.wav", 10161},
    {"Kor", TargetType::Kor, "announcement.bin", 10162},
    {"KorHq", TargetType::KorHq, "announcement.bin", 10163},
    {"Lun", TargetType::Lun, "greeting.wav", 10164},
};

class ConversionTest : public OutputTest, public ::testing::WithParamInterface<Conversion> {
protected:
    // Steps 1 to 4 with one stereo 44.1 kHz source, as a user clicks through
    // them, ending on step 5 with the output file chosen.
    void ClickToStep5(TargetType target, const std::string& output)
    {
        if (target == TargetType::Lun)
            state.lunEnabled = 1;
        const std::string source = WriteSource("source.wav", 2, 44100, 3.0);
        wizard.Start();
        ASSERT_TRUE(wizard.step1()->ChooseTarget(target));
        wizard.Next();
        wizard.step2()->SelectOneSource();
        ASSERT_TRUE(wizard.ChooseSourceFile(1, source));
        wizard.Next();
        wizard.RunTimers();
        ASSERT_TRUE(wizard.step3()->preparation.IsFinished());
        wizard.Next();
        wizard.RunTimers();
        wizard.Next();
        ASSERT_EQ(state.step, Step::Output);
        ASSERT_NE(wizard.step5(), nullptr);
        wizard.ChooseOutputFile(output);
        ASSERT_EQ(wizard.navigationCode(), Nav::ReadyBoth);
    }
};

// The header's date and time, as bytes 0 to 5 store them.
Bytes TimeBytes(const LocalTime& t)
{
    return Bytes{static_cast<uint8_t>(t.year - 2000), static_cast<uint8_t>(t.month), static_cast<uint8_t>(t.day),
                 static_cast<uint8_t>(t.weekday),     static_cast<uint8_t>(t.hour),  static_cast<uint8_t>(t.minute)};
}

TEST_P(ConversionTest, WritesTheOutputAndRemovesEveryTemporaryFile)
{
    const Conversion& c = GetParam();
    if (c.target == TargetType::Kor) {
        SKIP_WITHOUT_CODER_1();
        InstallCoder(CODER_1_PATH, "coder_1.dll");
    }
    if (c.target == TargetType::KorHq)
        InstallCoder(CODER_2_PATH, "coder_2.dll");
    ClickToStep5(c.target, Path(c.output));
    if (HasFatalFailure())
        return;

    const Bytes mix = WaveDataBody(ReadFile(Path(TempFile::Mix)));
    const size_t n = mix.size() / 2;
    ASSERT_GT(n, 8000u);
    std::set<std::string> expected = ProgramDirEntries();
    for (const char* name : TempFile::All)
        expected.erase(name);
    expected.insert(c.output);

    const LocalTime before = CurrentLocalTime();
    ExpectSuccess(Ready(), c.resultText);
    const LocalTime after = CurrentLocalTime();
    EXPECT_EQ(ProgramDirEntries(), expected);

    const Bytes out = ReadFile(Path(c.output));
    ASSERT_GE(out.size(), 46u);
    switch (c.target) {
    case TargetType::Moh:
    case TargetType::Lun: {
        // A-law WAVE: an 18-byte format chunk, for MOH the "RAZA" chunk of
        // this unversioned test program, then one byte per sample.
        const size_t data = c.target == TargetType::Moh ? 50 : 38;
        ASSERT_EQ(out.size(), data + 8 + n);
        EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "RIFF");
        EXPECT_EQ(GetU32(out, 4), out.size() - 8);
        EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(GetU32(out, 16), 18u);
        EXPECT_EQ(GetU16(out, 20), 6u);
        EXPECT_EQ(GetU16(out, 22), 1u);
        EXPECT_EQ(GetU32(out, 24), 8000u);
        EXPECT_EQ(GetU16(out, 34), 8u);
        if (c.target == TargetType::Moh) {
            EXPECT_THAT(Bytes(out.begin() + 38, out.begin() + 50),
                        ElementsAreArray(Bytes{'R', 'A', 'Z', 'A', 4, 0, 0, 0, 0, 0, 0, 0}));
        }
        EXPECT_EQ(std::string(out.begin() + static_cast<long>(data), out.begin() + static_cast<long>(data) + 4),
                  "data");
        EXPECT_EQ(GetU32(out, data + 4), n);
        break;
    }
    case TargetType::Kor:
    case TargetType::KorHq: {
        const bool hq = c.target == TargetType::KorHq;
        ASSERT_EQ(out.size(), 200 + (hq ? 2 * n : 2 * ((n + 3) / 4)));
        // The header carries the time the job ran.
        const Bytes time(out.begin(), out.begin() + 6);
        EXPECT_TRUE(time == TimeBytes(before) || time == TimeBytes(after));
        Bytes header(out.begin(), out.begin() + 200);
        std::fill(header.begin(), header.begin() + 6, 0);
        EXPECT_THAT(header,
                    ElementsAreArray(ExpectedKorHeader(LocalTime{2000, 0, 0, 0, 0, 0}, hq ? "PPCM_16" : "TESS_52")));
        if (hq) {
            EXPECT_EQ(Bytes(out.begin() + 200, out.end()), mix);
        }
        break;
    }
    default: FAIL() << "no such target";
    }

    // The job ran once: a second Ready is refused and changes nothing.
    const size_t logSize = LogLines().size();
    wizard.Next();
    EXPECT_THAT(LogFrom(logSize), ::testing::ElementsAre("Dialog: #Error when stepping forward (6)"));
    EXPECT_EQ(ReadFile(Path(c.output)), out);
}

INSTANTIATE_TEST_SUITE_P(Output, ConversionTest, ::testing::ValuesIn(kConversions),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
