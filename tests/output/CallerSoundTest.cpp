// The caller's sound made in memory: the bytes are those Ready then writes
// for every target, through the real coders for KOR and KOR_HQ; the decoding
// is that of the written file; the telephone band keeps speech and takes
// away hum and hiss; the preview's plan writes Ready's mix first.

#include "OutputFixture.h"

#include "workflow/CallerSound.h"
#include "workflow/Preview.h"
#include "workflow/TargetFacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace sonaris::test {
namespace {

class CallerSoundTest : public OutputTest, public ::testing::WithParamInterface<TargetType> { };

TEST_P(CallerSoundTest, TheBytesAreThoseReadyWrites)
{
    const TargetType target = GetParam();
    if (target == TargetType::Kor) {
        SKIP_WITHOUT_CODER_1();
        InstallCoder(CODER_1_PATH, "coder_1.dll");
    }
    if (target == TargetType::KorHq)
        InstallCoder(CODER_2_PATH, "coder_2.dll");
    const auto samples = SpeechSignal(2 * 8000 + 3);
    PrepareStep5(target, samples, Path("out.bin"));
    Step5Page& page = *wizard.step5();
    page.environment.versionValue = [] { return 0x04030201u; };

    WaveFile wave;
    const CallerSound sound =
        MakeCallerSound(target, Path(TempFile::Mix), state.programDir, state.programDir, page.environment, wave);
    ASSERT_EQ(sound.failure, "");
    // Nothing is left of the coder's files, and the output is not written.
    for (const char* name : {TempFile::EncText, TempFile::EncWav, "_temp_caller.bin", "out.bin"})
        EXPECT_FALSE(Exists(name)) << name;

    wizard.Next();
    ASSERT_EQ(LogLines().back(), "Step5: Success");
    const Bytes written = ReadFile(Path("out.bin"));
    EXPECT_EQ(sound.file, written);
    std::vector<int16_t> decoded;
    std::string why;
    ASSERT_TRUE(DecodeAnnouncement(written, decoded, why)) << why;
    EXPECT_EQ(sound.samples, decoded);
    // Every sample is there (Tessel fills its last word with codes).
    EXPECT_GE(decoded.size(), samples.size());
    EXPECT_LE(decoded.size(), samples.size() + 3);
}

INSTANTIATE_TEST_SUITE_P(Targets, CallerSoundTest,
                         ::testing::Values(TargetType::Moh, TargetType::Kor, TargetType::KorHq, TargetType::Lun),
                         [](const auto& param) { return std::string(FactsOf(param.param).label); });

TEST_F(OutputTest, CallerSoundOfAFailingCoderSaysWhy)
{
    InstallCoder(Fake("fake_encode_fails_2"), "coder_2.dll");
    PrepareStep5(TargetType::KorHq, SpeechSignal(800), Path("out.bin"));
    WaveFile wave;
    const CallerSound sound =
        MakeCallerSound(TargetType::KorHq, Path(TempFile::Mix), state.programDir, state.programDir, {}, wave);
    EXPECT_EQ(sound.failure.rfind("PPCM16 generation failed (", 0), 0u) << sound.failure;
    EXPECT_TRUE(sound.samples.empty());
}

// The level of a tone through the band, in dB against the tone itself,
// measured after the filter has settled.
double BandGainDb(double hertz)
{
    std::vector<int16_t> tone(8000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(std::lround(10000.0 * std::sin(2 * std::numbers::pi * hertz * i / 8000.0)));
    const std::vector<int16_t> band = TelephoneBand(tone);
    EXPECT_EQ(band.size(), tone.size());
    double in = 0.0;
    double out = 0.0;
    for (size_t i = 1000; i < 7000; ++i) {
        in += static_cast<double>(tone[i]) * tone[i];
        out += static_cast<double>(band[i]) * band[i];
    }
    return 10.0 * std::log10(out / in);
}

TEST(TelephoneBand, KeepsThePassBandAndTakesAwayWhatLiesOutside)
{
    for (const double hertz : {400.0, 1000.0, 2000.0, 3200.0})
        EXPECT_NEAR(BandGainDb(hertz), 0.0, 0.5) << hertz;
    for (const double hertz : {50.0, 100.0, 3900.0})
        EXPECT_LT(BandGainDb(hertz), -30.0) << hertz;
    // Linear phase, its delay taken out: a 1 kHz tone comes out where it
    // went in.
    std::vector<int16_t> tone(4000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(std::lround(10000.0 * std::sin(2 * std::numbers::pi * 1000.0 * i / 8000.0)));
    const auto band = TelephoneBand(tone);
    for (size_t i = 1000; i < 1016; ++i)
        EXPECT_NEAR(band[i], tone[i], 150) << i;
}

TEST_F(OutputTest, CallerPreviewPlanWritesReadysMixThenTheCallersSound)
{
    using Job = PreviewPlan::Job;
    state.targetType = TargetType::Kor;
    state.step = Step::Levels;
    state.sourceCount = 2;
    state.channels[0].selEnd = 48000;
    const std::string caller = state.PathOf(CallerFile);
    // Two sources: both channels mixed, whatever "only channel 1" says.
    for (const bool onlyChannel1 : {true, false}) {
        state.callerPreview = CallerChoice{.asCaller = true};
        const PreviewPlan plan = PlanPreview(state, onlyChannel1);
        EXPECT_EQ(plan.kind, PreviewPlan::Kind::Caller);
        EXPECT_EQ(plan.file, caller);
        EXPECT_EQ(plan.end, 48000u);
        EXPECT_EQ(plan.jobs, (std::vector<Job>{{Job::Kind::LevelChannel1, state.PathOf(TempFile::Vol1)},
                                               {Job::Kind::LevelChannel2, state.PathOf(TempFile::Vol2)},
                                               {Job::Kind::MixChannels, state.PathOf(TempFile::Mix)},
                                               {Job::Kind::CallerSound, caller}}));
        EXPECT_EQ(plan.playRange(), PlayRange{});
    }
    state.sourceCount = 1;
    state.callerPreview = CallerChoice{.asCaller = true, .telephoneBand = true};
    EXPECT_EQ(PlanPreview(state, true).jobs, (std::vector<Job>{{Job::Kind::LevelChannel1, state.PathOf(TempFile::Mix)},
                                                               {Job::Kind::CallerSound, caller}}));
    EXPECT_TRUE(PlanPreview(state, true).telephoneBand);
    // Without the switch the levels step plays the mix as before.
    state.callerPreview = {};
    EXPECT_EQ(PlanPreview(state, true).kind, PreviewPlan::Kind::Mix);
    // The output step has only the caller's sound, from the mix in place.
    state.step = Step::Output;
    EXPECT_EQ(PlanPreview(state, true).jobs, (std::vector<Job>{{Job::Kind::CallerSound, caller}}));
}

} // namespace
} // namespace sonaris::test
