// Throughput of every wave operation on a ten-minute source held in the page
// cache, beside a plain block copy of the same file as the floor. Figures are
// MB of input per second; the filter also reports samples per second.

#include "tests/support/WaveBuilder.h"
#include "wave/FileHandle.h"
#include "wave/Filter.h"
#include "wave/WaveFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// Long enough that the bytes processed dwarf the cost of opening files: 600 s of 16-bit stereo at
// 44100 Hz is 105,840,000 bytes of samples.
constexpr uint32_t kSeconds = 600;

struct Source {
    uint16_t channels;
    uint32_t rate;
};

TempDir& WorkDir()
{
    // Built on first use and kept until the process exits, so paths handed out by any benchmark
    // stay valid for the later ones.
    static TempDir dir;
    return dir;
}

// A music-like test signal: two tones and some noise, well inside full scale.
std::string SourceFile(Source source)
{
    // The library may call a benchmark function several times while it settles on an iteration
    // count. Keyed by channels and rate, each source is synthesised once and later calls return
    // its path.
    static std::map<std::pair<uint16_t, uint32_t>, std::string> made;
    const auto key = std::make_pair(source.channels, source.rate);
    if (auto it = made.find(key); it != made.end())
        return it->second;
    const size_t frames = size_t{kSeconds} * source.rate;
    std::vector<int16_t> samples(frames * source.channels);
    const std::vector<int16_t> noise = Noise(4096, 7, 2000);
    // The tones peak at 9000 + 6000 = 15000, which leaves room for the noise before the cast to 16
    // bits. Channels share the tones but read the noise one entry apart, so left and right are not
    // identical. The modulo repeats the noise block over the whole length.
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / source.rate;
        const double v = 9000.0 * std::sin(2 * M_PI * 440.0 * t) + 6000.0 * std::sin(2 * M_PI * 2900.0 * t);
        for (uint16_t c = 0; c < source.channels; ++c)
            samples[i * source.channels + c] = static_cast<int16_t>(v + noise[(i + c) % noise.size()]);
    }
    const std::string path =
        WorkDir() / ("source-" + std::to_string(source.channels) + "-" + std::to_string(source.rate) + ".wav");
    WaveBuilder().Pcm(source.channels, source.rate).Data(samples).WriteTo(path);
    return made[key] = path;
}

std::string ALawFile()
{
    // The A-law source is made by the wave library itself, from the 8000 Hz mono source, inside a
    // static initialiser that runs once. There is no benchmark state here to carry an error, so a
    // failed step ends the process.
    static const std::string path = [] {
        WaveFile wave;
        int formatRead = 0;
        const std::string alaw = WorkDir() / "alaw.wav";
        if (!wave.Open(SourceFile({1, 8000})) || !wave.Analyse(formatRead) || !wave.ConvertToALaw(alaw))
            std::abort();
        return alaw;
    }();
    return path;
}

uint32_t DataBytes(const std::string& path)
{
    // Open alone is enough for the data size; Analyse is not needed. A file that does not open
    // counts as 0 bytes.
    WaveFile wave;
    return wave.Open(path) ? wave.GetDataSize() : 0;
}

void Finish(benchmark::State& state, uint32_t inputBytes)
{
    // Throughput counts the sample bytes of the input, whatever the size of the output. The
    // product is formed in 64 bits: at 105,840,000 bytes per pass, 41 iterations already exceed 32
    // bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * inputBytes);
}

// Read and write in 15360-byte blocks: what any operation costs at least.
void BlockCopy(benchmark::State& state, Source source)
{
    const std::string path = SourceFile(source);
    const std::string dest = WorkDir() / "copy.wav";
    std::vector<uint8_t> block(BlockSize);
    for (auto _ : state) {
        // Both files are opened inside the timed loop, because the wave operations also pay for
        // opening their source on every pass.
        FileHandle in = FileHandle::OpenForReading(path);
        FileHandle out = FileHandle::OpenForWriting(dest);
        // The destination is the same file on every iteration, so it is emptied before the next
        // copy.
        out.Truncate();
        while (true) {
            const int64_t n = in.Read(block.data(), block.size());
            if (n <= 0)
                break;
            out.Write(block.data(), static_cast<size_t>(n));
        }
        out.Close();
    }
    // The loop copies the header too, but the figure uses the data body so that it compares
    // directly with the operations.
    Finish(state, DataBytes(path));
}

// Opens and analyses the source as the chain does, then runs one operation.
template <typename Operation>
void RunOperation(benchmark::State& state, const std::string& path, Operation operation)
{
    const std::string dest = WorkDir() / "out.wav";
    // One object serves all iterations and is opened again for each. Its data size is read after
    // the loop, so the operation has to leave it describing the input.
    WaveFile wave;
    for (auto _ : state) {
        int formatRead = 0;
        // The order matters: Analyse works on the opened file and the operation on the analysed
        // one. The first step to fail stops the chain, and its message is taken from lastError.
        if (!wave.Open(path) || !wave.Analyse(formatRead) || !operation(wave, dest)) {
            state.SkipWithError(wave.lastError.c_str());
            return;
        }
    }
    Finish(state, wave.GetDataSize());
}

void ConvertToMono(benchmark::State& state)
{
    RunOperation(state, SourceFile({2, 44100}), [](WaveFile& w, const std::string& d) { return w.ConvertToMono(d); });
}

void AdjustLevel(benchmark::State& state)
{
    RunOperation(state, SourceFile({1, 44100}), [](WaveFile& w, const std::string& d) { return w.AdjustLevel(d, 2); });
}

void PreFilter(benchmark::State& state)
{
    // Order 20 at 44100 Hz, against order 10 at 8000 Hz in PostFilter.
    RunOperation(state, SourceFile({1, 44100}),
                 [](WaveFile& w, const std::string& d) { return w.Filter(d, 3600, 0, 20, 0); });
    // Two bytes per mono sample, so each pass counts 52,920,000 / 2 = 26,460,000 samples; kIsRate
    // then divides the total by the elapsed time. SourceFile returns the cached path here.
    state.counters["samples/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * DataBytes(SourceFile({1, 44100})) / 2, benchmark::Counter::kIsRate);
}

void ConvertToEven(benchmark::State& state)
{
    RunOperation(state, SourceFile({1, 44100}), [](WaveFile& w, const std::string& d) { return w.ConvertToEven(d); });
}

void ConvertTo8kHz(benchmark::State& state)
{
    RunOperation(state, SourceFile({1, 48000}), [](WaveFile& w, const std::string& d) { return w.ConvertTo8kHz(d); });
}

void ExtractChunks(benchmark::State& state)
{
    // Prepared once, outside the timed loop: the plain source with an extra 12-byte LIST chunk in
    // front of its other chunks.
    static const std::string path = [] {
        const std::string withList = WorkDir() / "with-list.wav";
        Bytes file = ReadFile(SourceFile({1, 8000}));
        Bytes list{'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
        // Offset 12 is just past "RIFF", the size and "WAVE", where the first chunk starts. The
        // inserted chunk declares 4 bytes of payload, the word INFO.
        file.insert(file.begin() + 12, list.begin(), list.end());
        // The RIFF size at offset 4 must grow by the same 12 bytes, or the file would end before
        // its last chunk does. It is stored back low byte first.
        const uint32_t riff = GetU32(file, 4) + static_cast<uint32_t>(list.size());
        for (size_t i = 0; i < 4; ++i)
            file[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
        WriteFile(withList, file);
        return withList;
    }();
    RunOperation(state, path, [](WaveFile& w, const std::string& d) { return w.ExtractChunks(d); });
}

void PostFilter(benchmark::State& state)
{
    RunOperation(state, SourceFile({1, 8000}),
                 [](WaveFile& w, const std::string& d) { return w.Filter(d, 3200, 0, 10, 0); });
}

// The most a filter may cost: the highest order Filter takes, at 8000 Hz.
// Its taps and history stay a few kilobytes; the work per sample grows with
// the order, which is what bounds MaxFilterOrder.
void HighestOrderFilter(benchmark::State& state)
{
    RunOperation(state, SourceFile({1, 8000}),
                 [](WaveFile& w, const std::string& d) { return w.Filter(d, 3200, 0, MaxFilterOrder, 0); });
    state.counters["samples/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * DataBytes(SourceFile({1, 8000})) / 2, benchmark::Counter::kIsRate);
}

void Mixing(benchmark::State& state)
{
    const std::string path = SourceFile({1, 8000});
    WaveFile overlayFile;
    int formatRead = 0;
    if (!overlayFile.Open(path) || !overlayFile.Analyse(formatRead)) {
        state.SkipWithError(overlayFile.lastError.c_str());
        return;
    }
    // The overlay is the source's own body, loaded before timing starts. The lambda captures it by
    // reference, which works because it outlives RunOperation.
    const DataBuffer all = overlayFile.GetData(0, 0);
    // Division binds before the mask, so half the body is rounded down to an even byte count and
    // no 16-bit sample is split. For 9,600,000 bytes this gives 4,800,000, and the quarter passed
    // below gives 2,400,000.
    const uint32_t overlayLen = all.size / 2 & ~1u;
    RunOperation(state, path, [&](WaveFile& w, const std::string& d) {
        return w.Mixing(d, all.data(), overlayLen, 100, all.size / 4 & ~1u);
    });
}

void ConvertToALaw(benchmark::State& state)
{
    RunOperation(state, SourceFile({1, 8000}), [](WaveFile& w, const std::string& d) { return w.ConvertToALaw(d); });
}

void AddSpecChunk(benchmark::State& state)
{
    const std::string path = ALawFile();
    const std::string dest = WorkDir() / "out.wav";
    WaveFile wave;
    // This loop does not use RunOperation because it leaves out Analyse and sets the permission
    // bit by hand after each Open.
    for (auto _ : state) {
        if (!wave.Open(path)) {
            state.SkipWithError(wave.lastError.c_str());
            return;
        }
        wave.allowedOps |= CanAddSpecChunk;
        if (!wave.AddSpecChunk(dest, 0x01000000)) {
            state.SkipWithError(wave.lastError.c_str());
            return;
        }
    }
    Finish(state, wave.GetDataSize());
}

void GetDataAndWrite(benchmark::State& state)
{
    RunOperation(state, SourceFile({1, 8000}), [](WaveFile& w, const std::string& d) {
        const DataBuffer data = w.GetData(0, 0);
        // An empty buffer makes the lambda return false, which RunOperation reports as an error
        // and does not time as a fast pass.
        return data && w.WritePcm16_8kHz_Mono(d, data.data(), data.size);
    });
}

} // namespace

// Each BlockCopy entry precedes the operations that read the same kind of source, so the floor is
// printed above them. Real time is used because waiting for the disk does not show up in CPU time.
BENCHMARK_CAPTURE(BlockCopy, stereo_44100, Source{2, 44100})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConvertToMono)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BlockCopy, mono_44100, Source{1, 44100})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AdjustLevel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PreFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConvertToEven)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BlockCopy, mono_48000, Source{1, 48000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConvertTo8kHz)->Unit(benchmark::kMillisecond)->UseRealTime();
// The floor for the 8000 Hz entries below. AddSpecChunk reads the A-law file, which has one byte
// per sample and so half the data bytes.
BENCHMARK_CAPTURE(BlockCopy, mono_8000, Source{1, 8000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExtractChunks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GetDataAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PostFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HighestOrderFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Mixing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConvertToALaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AddSpecChunk)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
