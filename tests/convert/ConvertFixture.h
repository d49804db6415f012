#pragma once

// What the converter's tests share: recordings made at test time (speech
// from espeak-ng, music-like and test signals from sox), the settings of a
// run with a fixed clock and version, running the program itself, and
// reading the announcement files it writes.

#include "tests/support/WaveBuilder.h"

#include "JobRunner.h"
#include "platform/ProgramVersion.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace sonaris::test {

// 2008-03-07 was a Friday.
inline constexpr LocalTime kFixedClock{2008, 3, 7, 5, 14, 5};
inline constexpr uint32_t kFixedVersion = 0x04030201; // version 1.2.3.4

inline std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command; its exit status, or -1 when it did not exit.
inline int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with arguments; stdout and stderr are files, so neither is
// a terminal.
inline ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args, const TempDir& scratch)
{
    std::string command = Quoted(program);
    for (const std::string& arg : args)
        command.append(" ").append(Quoted(arg));
    const std::string out = scratch / "run.out";
    const std::string err = scratch / "run.err";
    ToolRun run;
    run.status = Shell(command + " >" + Quoted(out) + " 2>" + Quoted(err) + " </dev/null");
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
}

// Recordings made once per test program, in a folder of their own.
class Recordings {
public:
    static Recordings& Get()
    {
        static Recordings recordings;
        return recordings;
    }

    // About 5 s of English speech, 16-bit mono at 22050 Hz.
    const std::string& speech() const { return speech_; }
    // 12 s of plucked chords, 16-bit stereo at 44100 Hz.
    const std::string& music() const { return music_; }
    // A sine tone made by sox: 16-bit, `rate`, `channels`, `seconds`,
    // `hertz`, at `gain` dB below full scale.
    std::string Tone(const std::string& name, uint32_t rate, int channels, double seconds, int hertz,
                     int gain = -6) const
    {
        const std::string path = dir_ / name;
        if (!std::filesystem::exists(path))
            Make("sox -R -D -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 " +
                 Quoted(path) + " synth " + std::to_string(seconds) + " sine " + std::to_string(hertz) + " gain " +
                 std::to_string(gain));
        return path;
    }
    // The speech converted by sox to another format, such as "speech.flac".
    std::string SpeechAs(const std::string& name, const std::string& soxOptions = "") const
    {
        const std::string path = dir_ / name;
        if (!std::filesystem::exists(path))
            Make("sox -R -D " + Quoted(speech_) + " " + soxOptions + " " + Quoted(path));
        return path;
    }
    std::string Path(const std::string& name) const { return dir_ / name; }

private:
    Recordings()
    {
        speech_ = dir_ / "speech.wav";
        music_ = dir_ / "music.wav";
        Make("espeak-ng -v en -s 150 -w " + Quoted(speech_) +
             " 'Thank you for calling. All our lines are busy at the moment. Please hold the line.'");
        Make("sox -R -D -n -r 44100 -c 2 -b 16 " + Quoted(music_) +
             " synth 12 pluck C3 pluck E4 pluck G4 tremolo 2 30 fade 0.05 12 0.5 gain -3");
    }
    static void Make(const std::string& command)
    {
        if (Shell(command + " 2>/dev/null") != 0)
            ADD_FAILURE() << "cannot make a recording: " << command;
    }

    TempDir dir_;
    std::string speech_;
    std::string music_;
};

// A second recording for channel 2.
inline ChannelSettings SecondChannel(const std::string& source, Selection selection = {}, int levelDb = DefaultLevelDb)
{
    ChannelSettings channel;
    channel.source = source;
    channel.selection = selection;
    channel.levelDb = levelDb;
    return channel;
}

// Run settings for the tests: working folders under `workRoot`, the coders
// of the build, a fixed clock and version.
inline convert::RunSettings TestSettings(const std::string& workRoot)
{
    convert::RunSettings settings;
    settings.workRoot = workRoot;
    settings.environment.coderDir = std::string(CODER_DIR) + "/";
    settings.environment.clock = [] { return kFixedClock; };
    settings.environment.versionValue = [] { return kFixedVersion; };
    return settings;
}

// What --keep-work asks of a run: the wizard's chain of files, and its
// working folder kept.
inline void KeepWork(convert::RunSettings& settings, bool keep)
{
    settings.engine = keep ? ConversionEngine::FileChain : ConversionEngine::InMemory;
    settings.keepWork = keep;
}

// The version that the program file of sonaris-convert carries, as MOH
// files store it.
inline uint32_t ConverterVersionValue() { return VersionValue(ReadProductVersion(SONARIS_CONVERT_PATH)); }

// A chunk of a WAVE file, found by walking its chunks; empty when missing.
inline Bytes ChunkBody(const Bytes& file, const std::string& id)
{
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = GetU32(file, at + 4);
        if (std::string(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4) == id)
            return Bytes(file.begin() + static_cast<long>(at) + 8,
                         file.begin() + static_cast<long>(std::min<size_t>(at + 8 + size, file.size())));
        at += 8 + size + (size & 1);
    }
    return {};
}

// A G.711 A-law octet as a 16-bit sample.
inline int16_t ALawSample(uint8_t octet)
{
    octet ^= 0x55;
    int magnitude = ((octet & 0x0F) << 4) + ((octet & 0x70) ? 0x108 : 8);
    const int segment = (octet & 0x70) >> 4;
    if (segment > 1)
        magnitude <<= segment - 1;
    return static_cast<int16_t>((octet & 0x80) ? magnitude : -magnitude);
}

// The samples of an A-law WAVE file (MOH or LUN).
inline std::vector<int16_t> ALawSamples(const Bytes& file)
{
    std::vector<int16_t> samples;
    for (uint8_t octet : ChunkBody(file, "data"))
        samples.push_back(ALawSample(octet));
    return samples;
}

inline double PeakDb(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return 20.0 * std::log10(peak / 32768.0);
}

// Amplitude of the `hertz` component in samples [from, to) at `rate`,
// measured through a Hann window so that other tones do not leak in.
inline double ToneAmplitude(const std::vector<int16_t>& samples, size_t from, size_t to, double hertz,
                            double rate = 8000.0)
{
    to = std::min(to, samples.size());
    double re = 0;
    double im = 0;
    double weights = 0;
    for (size_t i = from; i < to; ++i) {
        const double w =
            0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i - from + 1) / static_cast<double>(to - from + 1));
        const double phase = 2 * M_PI * hertz * static_cast<double>(i) / rate;
        re += w * samples[i] * std::cos(phase);
        im += w * samples[i] * std::sin(phase);
        weights += w;
    }
    return weights > 0 ? 2 * std::hypot(re, im) / weights : 0.0;
}

// Names of the entries of a folder.
inline std::vector<std::string> Entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace sonaris::test
