#pragma once

// A program directory of its own with its log, and the headless wizard on it.

#include "tests/support/WaveBuilder.h"
#include "workflow/HeadlessWizard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace sonaris::test {

// A tone of `seconds` at `rate` with `channels`, loud enough for the level jobs.
inline std::vector<int16_t> Tone(double seconds, uint32_t rate, uint16_t channels, double hertz = 440.0,
                                 double amplitude = 12000.0)
{
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        const auto value =
            static_cast<int16_t>(amplitude * std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(i) / rate));
        for (uint16_t c = 0; c < channels; ++c)
            samples[i * channels + c] = value;
    }
    return samples;
}

class WorkflowTest : public ::testing::Test {
protected:
    WorkflowTest()
    {
        state.programDir = Utf8(dir.path()) + "/";
        state.logFile.Create(state.programDir + "LogFile.txt");
        // No audio output here: the wizard runs without a player panel.
        state.playbackAvailable = 0;
    }

    std::string Path(const std::string& name) const { return state.programDir + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(FromUtf8(Path(name))); }

    std::string WriteSource(const std::string& name, uint16_t channels, uint32_t rate, double seconds)
    {
        WaveBuilder().Pcm(channels, rate).Data(Tone(seconds, rate, channels)).WriteTo(Path(name));
        return Path(name);
    }

    std::vector<std::string> LogLines() const
    {
        std::ifstream in(FromUtf8(Path("LogFile.txt")));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The log lines written from `first` on.
    std::vector<std::string> LogFrom(size_t first) const
    {
        auto lines = LogLines();
        return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(first, lines.size())), lines.end());
    }

    // A 16-bit mono 8000 Hz file with `bytes` bytes of a loud tone, in the
    // form the preparation leaves behind.
    std::string WritePrepared(const std::string& name, uint32_t bytes)
    {
        std::vector<int16_t> samples = Tone(bytes / 2 / 8000.0 + 1.0, 8000, 1);
        samples.resize(bytes / 2);
        WaveBuilder().Pcm(1, 8000).Data(samples).WriteTo(Path(name));
        return Path(name);
    }

    // The body of the `data` chunk of a file in the program directory.
    Bytes DataBody(const std::string& name) const
    {
        const Bytes file = ReadFile(Path(name));
        for (size_t at = 12; at + 8 <= file.size();) {
            const uint32_t size = GetU32(file, at + 4);
            if (std::equal(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4, "data"))
                return Bytes(file.begin() + static_cast<long>(at) + 8,
                             file.begin() + static_cast<long>(std::min<size_t>(at + 8 + size, file.size())));
            at += 8 + size;
        }
        return {};
    }

    // Largest sample magnitude of a data body.
    static int Peak(const Bytes& body)
    {
        int peak = 0;
        for (int16_t s : SamplesOf(body))
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak;
    }

    size_t LogSize() const { return LogLines().size(); }

    TempDir dir;
    ConversionState state;
};

// The headless wizard on the fixture's state, with the user's usual ways
// through the first steps.
class HeadlessTest : public WorkflowTest {
protected:
    // From the end of the start picture to the open page of step 2.
    void ToStep2(TargetType target)
    {
        if (target == TargetType::Lun)
            state.lunEnabled = 1;
        wizard.Start();
        wizard.step1()->ChooseTarget(target);
        wizard.Next();
    }

    // Step 2 with one source or two, each accepted.
    void ChooseSources(const std::string& source1, const std::string& source2 = {})
    {
        if (source2.empty()) {
            wizard.step2()->SelectOneSource();
            ASSERT_TRUE(wizard.ChooseSourceFile(1, source1));
        } else {
            wizard.step2()->SelectTwoSources();
            ASSERT_TRUE(wizard.ChooseSourceFile(1, source1));
            ASSERT_TRUE(wizard.ChooseSourceFile(2, source2));
        }
    }

    // Into step 3 and through its preparation.
    void NextAndPrepare()
    {
        wizard.Next();
        wizard.RunTimers();
    }

    HeadlessWizard wizard{state};
};

// A program directory, state and headless wizard of their own, for tables
// whose cases each need a fresh conversion.
struct Session {
    Session()
    {
        state.programDir = Utf8(dir.path()) + "/";
        state.logFile.Create(state.programDir + "LogFile.txt");
    }

    std::string Path(const std::string& name) const { return state.programDir + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(FromUtf8(Path(name))); }

    std::vector<std::string> LogLines() const
    {
        std::ifstream in(FromUtf8(Path("LogFile.txt")));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::vector<std::string> LogFrom(size_t first) const
    {
        auto lines = LogLines();
        return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(first, lines.size())), lines.end());
    }

    // Through steps 1 and 2 with one accepted source; step 3 is not opened.
    bool ToStep2WithSource(TargetType target, const std::string& source)
    {
        if (target == TargetType::Lun)
            state.lunEnabled = 1;
        wizard.Start();
        wizard.step1()->ChooseTarget(target);
        wizard.Next();
        wizard.step2()->SelectOneSource();
        return wizard.ChooseSourceFile(1, source);
    }

    TempDir dir;
    ConversionState state;
    HeadlessWizard wizard{state};
};

} // namespace sonaris::test
