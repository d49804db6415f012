// What the level meters cost beside a conversion: the preparation of a
// ten-minute recording in memory (its two passes over 48 kHz stereo, the
// bulk of a conversion's work), the P.56 meter over the prepared 8 kHz
// signal (what --speech-level adds) and over the recording itself, the same
// with the plain loops (what a processor without AVX2 and the Windows build
// run), the P.56 meter over a section whose speech stops after ten seconds
// (the envelope then fades towards nothing, which must not slow it down),
// and the BS.1770 meter with its true peak over the recording (what
// --measure does). Each figure is the best of five runs, with the cost of
// one sample beside the P.56 figures.

#include "measure/Loudness.h"
#include "tests/support/PlainKernels.h"
#include "tests/support/WaveBuilder.h"
#include "wave/SpeechLevel.h"
#include "wave/WaveFile.h"
#include "workflow/SignalPreparation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

using namespace sonaris;
using namespace sonaris::test;

namespace {

constexpr uint32_t kSeconds = 600;
constexpr uint32_t kRate = 48000;

// Best of five, in milliseconds.
double Best(const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Speech-like: noise bursts shaped by a slow syllable rhythm, with pauses.
std::vector<int16_t> Recording()
{
    const std::vector<int16_t> noise = Noise(1 << 16, 5, 6000);
    std::vector<int16_t> frames(size_t{kSeconds} * kRate * 2);
    for (size_t i = 0; i < frames.size() / 2; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double syllable = std::max(0.0, std::sin(2.0 * std::numbers::pi * 4.0 * t));
        const bool pause = std::fmod(t, 5.0) > 3.8;
        const auto v = static_cast<int16_t>(pause ? 0.0 : syllable * noise[i % noise.size()]);
        frames[2 * i] = v;
        frames[2 * i + 1] = static_cast<int16_t>(v / 2);
    }
    return frames;
}

} // namespace

int main()
{
    TempDir dir;
    const std::vector<int16_t> frames = Recording();
    const std::string path = dir / "recording.wav";
    WaveBuilder().Pcm(2, kRate).Data(frames).WriteTo(path);

    std::vector<int16_t> section;
    const double prepare = Best([&] {
        WaveFile source;
        int formatRead = 0;
        if (!source.Open(path) || !source.Analyse(formatRead))
            return;
        SignalPreparation preparation(source, TargetType::Lun);
        std::string error;
        if (!preparation.Run(0, preparation.PreparedBytes(), section, error))
            std::fprintf(stderr, "preparation failed: %s\n", error.c_str());
    });
    const double prepared = Best([&] {
        SpeechLevelMeter meter(8000);
        meter.Add(section.data(), section.size());
        static_cast<void>(meter.Result());
    });
    std::vector<int16_t> mono(frames.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = frames[2 * i];
    const double recording = Best([&] {
        SpeechLevelMeter meter(kRate);
        meter.Add(mono.data(), mono.size());
        static_cast<void>(meter.Result());
    });
    std::vector<int16_t> fading(section.size(), 0);
    std::copy_n(section.begin(), std::min<size_t>(section.size(), 10 * 8000), fading.begin());
    const double faded = Best([&] {
        SpeechLevelMeter meter(8000);
        meter.Add(fading.data(), fading.size());
        static_cast<void>(meter.Result());
    });
    double preparedPlain = 0.0;
    double recordingPlain = 0.0;
    {
        const PlainKernelsInUse plain;
        preparedPlain = Best([&] {
            SpeechLevelMeter meter(8000);
            meter.Add(section.data(), section.size());
            static_cast<void>(meter.Result());
        });
        recordingPlain = Best([&] {
            SpeechLevelMeter meter(kRate);
            meter.Add(mono.data(), mono.size());
            static_cast<void>(meter.Result());
        });
    }
    const double loudness = Best([&] {
        LoudnessMeter meter(2, kRate);
        meter.Add(frames.data(), frames.size() / 2);
        static_cast<void>(meter.Result());
    });

    // The cost of one sample in nanoseconds.
    auto perSample = [](double ms, size_t samples) {
        return samples == 0 ? 0.0 : ms * 1e6 / static_cast<double>(samples);
    };
    std::printf("ten minutes of 48 kHz stereo speech-like sound         ms   of the preparation   ns a sample\n");
    std::printf("preparation in memory (two passes, to 8 kHz)      %8.1f   100.0 %%\n", prepare);
    std::printf("P.56 meter over the prepared 8 kHz section        %8.1f   %5.1f %%              %5.2f\n", prepared,
                100.0 * prepared / prepare, perSample(prepared, section.size()));
    std::printf("P.56 meter over the recording, 48 kHz mono        %8.1f   %5.1f %%              %5.2f\n", recording,
                100.0 * recording / prepare, perSample(recording, mono.size()));
    std::printf("P.56 meter, 10 s of speech then digital silence  %8.1f   %5.1f %%              %5.2f\n", faded,
                100.0 * faded / prepare, perSample(faded, fading.size()));
    std::printf("the first two with the plain loops:\n");
    std::printf("P.56 meter over the prepared 8 kHz section        %8.1f   %5.1f %%              %5.2f\n",
                preparedPlain, 100.0 * preparedPlain / prepare, perSample(preparedPlain, section.size()));
    std::printf("P.56 meter over the recording, 48 kHz mono        %8.1f   %5.1f %%              %5.2f\n",
                recordingPlain, 100.0 * recordingPlain / prepare, perSample(recordingPlain, mono.size()));
    std::printf("BS.1770 meter with true peak, 48 kHz stereo       %8.1f   %5.1f %%\n", loudness,
                100.0 * loudness / prepare);
    return 0;
}
