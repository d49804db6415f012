// The same recording and choices give the same bytes on every system and
// under any names: a whole conversion with names beyond ASCII in every
// place the chain touches, and the output of every target against the
// fingerprint a Linux build wrote.

#include "OutputFixture.h"

#include <cinttypes>
#include <cstdio>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// A recording that takes every phase of the preparation: 44.1 kHz stereo,
// a tone with noise over it.
std::vector<int16_t> Recording()
{
    std::vector<int16_t> samples = Tone(3.0, 44100, 2, 523.25, 9000.0);
    const std::vector<int16_t> noise = Noise(samples.size(), 7, 3000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(samples[i] + noise[i]);
    return samples;
}

// One conversion from step 1 to the output file in `workFolder` (the
// program directory: the log and the temporary files), from `source`, by
// the wizard's own steps. Returns the output file's bytes, nothing when a
// step failed.
std::optional<Bytes> Convert(const std::string& workFolder, const std::string& source, const std::string& output,
                             TargetType target)
{
    std::filesystem::create_directories(FromUtf8(workFolder));
    ConversionState state;
    state.programDir = workFolder;
    state.lunEnabled = 1;
    if (!state.logFile.Create(workFolder + "LogFile.txt"))
        return std::nullopt;
    if (target == TargetType::Kor)
        std::filesystem::copy_file(CODER_1_PATH, FromUtf8(workFolder + "coder_1.dll"));
    if (target == TargetType::KorHq)
        std::filesystem::copy_file(CODER_2_PATH, FromUtf8(workFolder + "coder_2.dll"));
    HeadlessWizard wizard(state);
    wizard.Start();
    wizard.step1()->ChooseTarget(target);
    wizard.Next();
    wizard.step2()->SelectOneSource();
    if (!wizard.ChooseSourceFile(1, source))
        return std::nullopt;
    wizard.Next();
    wizard.RunTimers();
    wizard.Next();
    wizard.RunTimers();
    wizard.Next();
    if (!wizard.step5())
        return std::nullopt;
    wizard.step5()->environment.clock = [] { return LocalTime{2008, 3, 7, 5, 14, 5}; };
    wizard.step5()->environment.versionValue = [] { return 0x04030201u; };
    wizard.ChooseOutputFile(output);
    wizard.Next();
    if (!state.outputWritten)
        return std::nullopt;
    return ReadFile(FromUtf8(output));
}

// FNV-1a, 64 bits: a fingerprint of a file that a test can keep as a number.
uint64_t Fingerprint(const Bytes& bytes)
{
    uint64_t hash = 0xCBF29CE484222325u;
    for (uint8_t byte : bytes)
        hash = (hash ^ byte) * 0x100000001B3u;
    return hash;
}

struct Target {
    const char* name;
    TargetType type;
    size_t size;
    uint64_t fingerprint; // as a Linux build writes the file
};

const Target kTargets[] = {
    {"Moh", TargetType::Moh, 24112, 0x35767C0B3B84FC71u},
    {"Kor", TargetType::Kor, 12228, 0x7739335E1112907Cu},
    {"KorHq", TargetType::KorHq, 48308, 0x00BF72F1405DC572u},
    {"Lun", TargetType::Lun, 24100, 0x524F696ADFC698E9u},
};

} // namespace

TEST(SameOutput, NamesBeyondAsciiGoThroughTheWholeChain)
{
    TempDir dir;
    WaveBuilder().Pcm(2, 44100).Data(Recording()).WriteTo(FromUtf8(dir / "Quelle für Grüße é.wav"));
    WaveBuilder().Pcm(2, 44100).Data(Recording()).WriteTo(FromUtf8(dir / "source.wav"));
    for (const TargetType target : {TargetType::Moh, TargetType::Lun, TargetType::KorHq}) {
        SCOPED_TRACE(static_cast<int>(target));
        const std::string named = dir / ("Arbeit ß é " + std::to_string(static_cast<int>(target)) + "/");
        const std::string plain = dir / ("work " + std::to_string(static_cast<int>(target)) + "/");
        const std::optional<Bytes> out =
            Convert(named, dir / "Quelle für Grüße é.wav", named + "Ansage für Grüße ß é.wav", target);
        ASSERT_TRUE(out);
        EXPECT_EQ(out, Convert(plain, dir / "source.wav", plain + "out.wav", target));
        // The log went where it was sent; every temporary file is gone again.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FromUtf8(named)))
            names.push_back(Utf8(entry.path().filename()));
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {"Ansage für Grüße ß é.wav", "LogFile.txt"};
        if (target == TargetType::KorHq)
            expected.push_back("coder_2.dll");
        EXPECT_EQ(names, expected);
    }
}

TEST(SameOutput, EverySystemWritesTheBytesALinuxBuildWrites)
{
    TempDir dir;
    WaveBuilder().Pcm(2, 44100).Data(Recording()).WriteTo(FromUtf8(dir / "source.wav"));
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.name);
        if (target.type == TargetType::Kor && std::string(CODER_1_PATH).empty())
            continue; // coder 1 is not built here
        const std::string folder = dir / (std::string(target.name) + "/");
        const std::optional<Bytes> out = Convert(folder, dir / "source.wav", folder + "out.bin", target.type);
        ASSERT_TRUE(out);
        std::printf("%s: %zu bytes, fingerprint 0x%016" PRIX64 "\n", target.name, out->size(), Fingerprint(*out));
        EXPECT_EQ(out->size(), target.size);
        EXPECT_EQ(Fingerprint(*out), target.fingerprint);
    }
}
