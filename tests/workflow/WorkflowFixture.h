#pragma once

// A program directory of its own with its log, and the headless wizard on it.

#include "tests/support/WaveBuilder.h"
#include "workflow/HeadlessWizard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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
        const auto value = static_cast<int16_t>(amplitude * std::sin(2.0 * M_PI * hertz * static_cast<double>(i) / rate));
        for (uint16_t c = 0; c < channels; ++c)
            samples[i * channels + c] = value;
    }
    return samples;
}

class WorkflowTest : public ::testing::Test {
protected:
    WorkflowTest()
    {
        state.programDir = dir.path().string() + "/";
        state.logFile.Create(state.programDir + "LogFile.txt");
        // No audio output here: the wizard runs without a player panel.
        state.playbackAvailable = 0;
    }

    std::string Path(const std::string& name) const { return state.programDir + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    std::string WriteSource(const std::string& name, uint16_t channels, uint32_t rate, double seconds)
    {
        WaveBuilder().Pcm(channels, rate).Data(Tone(seconds, rate, channels)).WriteTo(Path(name));
        return Path(name);
    }

    std::vector<std::string> LogLines() const
    {
        std::ifstream in(Path("LogFile.txt"));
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

    TempDir dir;
    ConversionState state;
};

} // namespace sonaris::test
