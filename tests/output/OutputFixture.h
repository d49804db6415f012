#pragma once

// A finished mix in a program directory of its own, the wizard standing on
// step 5 with an output file chosen, and the coder libraries at hand.

#include "tests/support/UnixOnly.h"
#include "tests/workflow/WorkflowFixture.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <vector>

// Coder 1 needs spandsp, which a Windows build lacks (CODER_1_PATH is then
// empty): a test of the real coder 1 skips itself where it is not built.
#define SKIP_WITHOUT_CODER_1()                                                                                         \
    if (std::string(CODER_1_PATH).empty())                                                                             \
    GTEST_SKIP() << "coder 1 is not built here: it needs spandsp"

namespace sonaris::test {

class OutputTest : public WorkflowTest {
protected:
    // 2008-03-07 was a Friday.
    static constexpr LocalTime kClock{2008, 3, 7, 5, 14, 5};

    // Puts `samples` as _temp_mix.wav and opens step 5 for `target` with
    // `output` chosen; Ready is then one Next() away.
    void PrepareStep5(TargetType target, const std::vector<int16_t>& samples, const std::string& output)
    {
        WaveBuilder().Pcm(1, 8000).Data(samples).WriteTo(Path(TempFile::Mix));
        state.targetType = target;
        state.sourceCount = 1;
        state.step = Step::Output;
        wizard.pages().OpenPage(Step::Output);
        wizard.step5()->environment.clock = [] { return kClock; };
        wizard.ChooseOutputFile(output);
    }

    // Copies a coder library into the program directory under `name`, in
    // place of one installed before (removed first: the C++ library of
    // Windows refuses to copy over a file of the same drive).
    void InstallCoder(const std::string& library, const char* name)
    {
        std::filesystem::remove(FromUtf8(Path(name)));
        std::filesystem::copy_file(library, FromUtf8(Path(name)));
    }
    static std::string Fake(const std::string& name) { return std::string(FAKE_CODERS_DIR) + "/" + name + ".dll"; }

    // Presses Ready and returns the log lines written from then on.
    std::vector<std::string> Ready()
    {
        const size_t before = LogLines().size();
        wizard.Next();
        return LogFrom(before);
    }

    // What every failed generation shows: the move to step 6, the locked
    // buttons and exactly one error line; the failure status; no trace of a
    // success; the mix still in place.
    void ExpectFailure(const std::vector<std::string>& log, const std::string& line)
    {
        EXPECT_THAT(log, ::testing::ElementsAre("StepInfo: Step 6 requested", "Dialog: Ready 0, Back 0", line));
        EXPECT_EQ(wizard.status, Status::Failure);
        EXPECT_EQ(state.outputWritten, 0);
        EXPECT_EQ(TextNumber(wizard.step5()->resultText), 0);
        EXPECT_FALSE(wizard.step5()->successShown);
        EXPECT_EQ(wizard.closeButtonText, 10005);
        EXPECT_EQ(wizard.navigationCode(), Nav::Locked);
        EXPECT_TRUE(Exists(TempFile::Mix));
    }

    // What every successful generation shows.
    void ExpectSuccess(const std::vector<std::string>& log, int resultText)
    {
        EXPECT_THAT(log,
                    ::testing::ElementsAre("StepInfo: Step 6 requested", "Dialog: Ready 0, Back 0", "Step5: Success"));
        EXPECT_EQ(state.outputWritten, 1);
        EXPECT_EQ(TextNumber(wizard.step5()->resultText), resultText);
        EXPECT_TRUE(wizard.step5()->successShown);
        EXPECT_EQ(wizard.closeButtonText, 10004);
        EXPECT_EQ(wizard.navigationCode(), Nav::Locked);
        for (const char* name : TempFile::All)
            EXPECT_FALSE(Exists(name)) << name;
    }

    // The calls that the fake coders recorded, one line each, in order.
    std::vector<std::string> FakeCalls() const
    {
        std::ifstream in(Path("fake_calls.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Whether the library installed as `name` is still loaded in this process.
    bool IsLoaded(const char* name) const
    {
#if defined(_WIN32)
        return GetModuleHandleW(FromUtf8(Path(name)).make_preferred().c_str()) != nullptr;
#else
        void* handle = dlopen(Path(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            return false;
        dlclose(handle);
        return true;
#endif
    }

    // The names of the files and folders in the program directory.
    std::set<std::string> ProgramDirEntries() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(state.programDir))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Makes `name` a folder that cannot be removed: it is not empty.
    void MakeNonEmptyFolder(const char* name)
    {
        std::filesystem::create_directory(Path(name));
        WriteFile(Path(name) + "/keep", Bytes{1});
    }

    HeadlessWizard wizard{state};
};

// The expected header of a KOR or KOR_HQ file, built from its description:
// date and time in bytes 0 to 5, the codec's seven characters and a zero byte
// at 36, the magic at 190, everything else 0.
inline Bytes ExpectedKorHeader(const LocalTime& time, const std::string& codec)
{
    Bytes header(200, 0);
    header[0] = static_cast<uint8_t>(time.year - 2000);
    header[1] = static_cast<uint8_t>(time.month);
    header[2] = static_cast<uint8_t>(time.day);
    header[3] = static_cast<uint8_t>(time.weekday);
    header[4] = static_cast<uint8_t>(time.hour);
    header[5] = static_cast<uint8_t>(time.minute);
    for (size_t i = 0; i < codec.size(); ++i)
        header[36 + i] = static_cast<uint8_t>(codec[i]);
    const uint8_t magic[10] = {0x4B, 0x4F, 0x52, 0x21, 0x3F, 0xA7, 0x24, 0x25, 0x26, 0x3D};
    for (size_t i = 0; i < 10; ++i)
        header[190 + i] = magic[i];
    return header;
}

// The 16-bit little-endian words of a KOR file after its header.
inline std::vector<uint16_t> KorWords(const Bytes& file)
{
    std::vector<uint16_t> words;
    for (size_t at = 200; at + 1 < file.size(); at += 2)
        words.push_back(GetU16(file, at));
    return words;
}

// `count` samples of a speech-like signal at 8000 Hz: syllables of a voiced sound whose pitch
// glides and whose two formants change from one syllable to the next, short
// pauses between them, and hissing consonants made of differenced noise.
inline std::vector<int16_t> SpeechSignal(size_t count)
{
    const std::vector<int16_t> noise = Noise(count, 11, 1000);
    const double formants[4][2] = {{700, 1200}, {300, 2300}, {500, 900}, {400, 1900}};
    std::vector<int16_t> samples(count);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / 8000.0;
        const size_t syllable = i / 2400; // 300 ms each
        const double within = static_cast<double>(i % 2400) / 2400.0;
        const double pitch = 110.0 + 40.0 * std::sin(2 * std::numbers::pi * 0.9 * t) + 20.0 * within;
        phase += 2 * std::numbers::pi * pitch / 8000.0;
        const double* f = formants[syllable % 4];
        double voiced = 0.0;
        for (int h = 1; h * pitch < 3800.0; ++h) {
            const double frequency = h * pitch;
            const double weight = 1.0 / (1.0 + std::pow((frequency - f[0]) / 150.0, 2)) +
                                  0.5 / (1.0 + std::pow((frequency - f[1]) / 200.0, 2));
            voiced += weight * std::sin(h * phase);
        }
        double value = 0.0;
        if (within < 0.15) // a consonant
            value = 0.8 * (noise[i] - (i > 0 ? noise[i - 1] : 0));
        else if (within < 0.85) // the vowel, rising and falling
            value = 2500.0 * std::sin(std::numbers::pi * (within - 0.15) / 0.7) * voiced;
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
    }
    return samples;
}

// Signal-to-noise ratio of `decoded` against `reference`, in dB, over the
// reference's length.
inline double SignalToNoiseDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded)
{
    double signal = 0.0;
    double error = 0.0;
    for (size_t i = 0; i < reference.size(); ++i) {
        const double d = i < decoded.size() ? decoded[i] : 0.0;
        signal += static_cast<double>(reference[i]) * reference[i];
        error += (reference[i] - d) * (reference[i] - d);
    }
    return 10.0 * std::log10(signal / error);
}

// The body of the `data` chunk of a WAVE file, found by walking its chunks.
inline Bytes WaveDataBody(const Bytes& file)
{
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = GetU32(file, at + 4);
        if (std::string(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4) == "data")
            return Bytes(file.begin() + static_cast<long>(at) + 8,
                         file.begin() + static_cast<long>(std::min<size_t>(at + 8 + size, file.size())));
        at += 8 + size + (size & 1);
    }
    return {};
}

} // namespace sonaris::test
