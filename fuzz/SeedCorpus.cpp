// Writes the seed corpus of the fuzz targets, made with the WAVE builder of
// the tests: the kinds of files the tests use, and the A-law and RAZA files
// the library itself writes from them.
//
//   sonaris_fuzz_seeds OUT_DIR
// fills OUT_DIR/fuzz_open, OUT_DIR/fuzz_operations and OUT_DIR/fuzz_kor_text.

#include "tests/support/WaveBuilder.h"
#include "wave/WaveFile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;

namespace {

namespace fs = std::filesystem;

using Seed = std::pair<std::string, Bytes>;

// WaveSeeds pairs each of these rates with one and two channels, so a rate added here adds two
// seeds.
constexpr uint32_t kRates[] = {8000, 16000, 22050, 24000, 32000, 40000, 44100, 48000};

// Builds the seeds in memory and returns them under the names that WriteSeeds later uses as file
// names, so each name has to differ from the others. `work` only holds the files that the library
// reads and writes at the end of the function. The "raza" seed has to stay the last one, because
// the check before the return looks for it there.
std::vector<Seed> WaveSeeds(const fs::path& work)
{
    std::vector<Seed> seeds;
    // The sample count grows with the channels, so mono and stereo files both hold 300 frames. The
    // second argument to Noise differs from file to file: 8000 Hz stereo asks for Noise(600, 8002,
    // 20000).
    for (uint32_t rate : kRates)
        for (const uint16_t channels : {uint16_t{1}, uint16_t{2}})
            seeds.emplace_back("pcm-" + std::to_string(channels) + "ch-" + std::to_string(rate),
                               PcmFile(channels, rate, Noise(300 * channels, rate + channels, 20000)));

    // Bodies longer than one block (and than one piece of the 12/11 conversion).
    seeds.emplace_back("long-mono-8000", PcmFile(1, 8000, Noise(10000, 11)));
    seeds.emplace_back("long-mono-44100", PcmFile(1, 44100, Noise(10000, 12)));
    seeds.emplace_back("long-mono-48000", PcmFile(1, 48000, Noise(12000, 13)));
    seeds.emplace_back("long-stereo-8000", PcmFile(2, 8000, Noise(16000, 14)));
    // The silence is a constant 3, not 0.
    seeds.emplace_back("silence-mono-8000", PcmFile(1, 8000, std::vector<int16_t>(500, 3)));

    // The hand-built files below share these 200 samples (400 bytes), so they differ from each
    // other in their chunks rather than in their sound.
    const auto samples = Noise(200, 5, 12000);
    const Bytes list(10, 'L');
    // Puts unrelated chunks in all three places: before the format, between format and data, and
    // after the data.
    seeds.emplace_back("extra-chunks", WaveBuilder()
                                           .Chunk("LIST", list)
                                           .Pcm(1, 8000)
                                           .Chunk("fact", Bytes(4, 1))
                                           .Data(samples)
                                           .Chunk("id3 ", Bytes(7, 'i'))
                                           .Build());
    // RIFF starts chunks at even offsets, so a body of 5 bytes needs a pad byte. This seed has it;
    // the next one leaves it out, which puts the data chunk one byte earlier than a padding reader
    // expects.
    seeds.emplace_back(
        "odd-chunk-padded",
        WaveBuilder().Pcm(1, 8000).Chunk("note", Bytes(5, 'n'), std::nullopt, true).Data(samples).Build());
    seeds.emplace_back("odd-chunk-unpadded",
                       WaveBuilder().Pcm(1, 8000).Chunk("note", Bytes(5, 'n')).Data(samples).Build());
    seeds.emplace_back(
        "odd-final-chunk-pad",
        WaveBuilder().Pcm(1, 8000).Data(samples).Chunk("note", Bytes(3, 'n'), std::nullopt, true).Build());
    seeds.emplace_back("data-before-fmt", WaveBuilder().Data(samples).Chunk("LIST", list).Pcm(2, 16000).Build());
    seeds.emplace_back("fmt-18", WaveBuilder().Format(1, 1, 8000, 16, 18).Data(samples).Build());
    seeds.emplace_back("fmt-40", WaveBuilder().Format(1, 1, 22050, 16, 40).Data(samples).Build());
    seeds.emplace_back("fmt-short", WaveBuilder().Format(1, 1, 8000, 16, 10).Data(samples).Build());
    seeds.emplace_back("pcm-8bit", WaveBuilder().Format(1, 1, 8000, 8).DataBytes(Bytes(300, 0x80)).Build());
    seeds.emplace_back("rate-11025", WaveBuilder().Pcm(1, 11025).Data(samples).Build());
    seeds.emplace_back("three-channels", WaveBuilder().Pcm(3, 8000).Data(samples).Build());
    // With a 16-byte format body the data chunk's header takes bytes 36 to 43 and the samples
    // start at 44. Cutting to 200 therefore ends the file among the samples, 30 inside the format
    // body and 41 inside the data size field.
    seeds.emplace_back("truncated-in-data", WaveBuilder().Pcm(1, 8000).Data(samples).CutTo(200).Build());
    seeds.emplace_back("truncated-in-fmt", WaveBuilder().Pcm(1, 8000).Data(samples).CutTo(30).Build());
    seeds.emplace_back("truncated-in-header", WaveBuilder().Pcm(1, 8000).Data(samples).CutTo(41).Build());
    // The data chunk claims 100000 bytes but only 400 follow.
    seeds.emplace_back("data-past-end", WaveBuilder().Pcm(1, 8000).DataBytes(SampleBytes(samples), 100000).Build());
    // The largest size the field can hold: adding anything to it in 32 bits wraps around.
    seeds.emplace_back("data-size-max",
                       WaveBuilder().Pcm(1, 16000).DataBytes(SampleBytes(samples), 0xFFFFFFFF).Build());
    // 301 bytes make 150 whole 16-bit samples and one byte left over; the next seed has not even
    // one whole sample.
    seeds.emplace_back("data-odd", WaveBuilder().Pcm(1, 8000).DataBytes(Bytes(301, 0x11)).Build());
    seeds.emplace_back("data-one-byte", WaveBuilder().Pcm(2, 8000).DataBytes(Bytes(1, 0x7F)).Build());
    seeds.emplace_back("data-empty", WaveBuilder().Pcm(1, 8000).DataBytes({}).Build());
    seeds.emplace_back("riff-size-wrong", WaveBuilder().Pcm(1, 8000).Data(samples).RiffSize(3).Build());
    seeds.emplace_back("second-data", WaveBuilder().Pcm(1, 8000).Data(samples).Data(samples).Build());
    seeds.emplace_back("second-fmt", WaveBuilder().Pcm(1, 8000).Pcm(1, 8000).Data(samples).Build());
    {
        // The format, the data and 13 junk chunks make fifteen. The same builder then takes one
        // more chunk and builds again, so the two seeds differ by just that sixteenth chunk.
        WaveBuilder fifteen;
        fifteen.Pcm(1, 8000).Data(samples);
        for (int i = 0; i < 13; ++i)
            fifteen.Chunk("junk", Bytes(2, static_cast<uint8_t>(i)));
        seeds.emplace_back("fifteen-chunks", fifteen.Build());
        fifteen.Chunk("last", Bytes(2, 0));
        seeds.emplace_back("sixteen-chunks", fifteen.Build());
    }
    seeds.emplace_back("not-riff", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});

    // What the library writes itself: A-law, and A-law with the RAZA chunk.
    const fs::path pcm = work / "pcm.wav";
    const fs::path alaw = work / "alaw.wav";
    const fs::path raza = work / "raza.wav";
    WriteFile(pcm, PcmFile(1, 8000, Noise(400, 21, 15000)));
    WaveFile wave;
    int formatRead = 0;
    // The order matters: the PCM file is opened and analysed before it is converted, and the A-law
    // file is then opened so that AddSpecChunk works on it and not on the PCM source.
    if (wave.Open(pcm.string()) && wave.Analyse(formatRead) && wave.ConvertToALaw(alaw.string()) &&
        wave.Open(alaw.string())) {
        // The A-law file has been opened but not analysed here, so the permission bit is set by
        // hand.
        wave.allowedOps |= CanAddSpecChunk;
        // Both seeds are added only once this last step succeeds, so a failure anywhere in the
        // chain leaves out "alaw" as well as "raza".
        if (wave.AddSpecChunk(raza.string(), 0x00000001)) {
            seeds.emplace_back("alaw", ReadFile(alaw));
            seeds.emplace_back("raza", ReadFile(raza));
        }
    }
    // A failure is only reported; the other seeds are still returned and written.
    if (seeds.back().first != "raza")
        std::fprintf(stderr, "sonaris_fuzz_seeds: the A-law seeds could not be made: %s\n", wave.lastError.c_str());
    return seeds;
}

// The parameter block that the operations target reads before the file.
struct Parameters {
    uint16_t forcedBits = 0;
    uint8_t flags = 1; // analyse
    int8_t levelIndex = 2;
    uint16_t f1 = 3600;
    uint16_t f2 = 0;
    uint8_t order = 20;
    uint8_t reduction = 100;
    uint16_t delay = 0;
    uint16_t overlayLen = 0;
    uint16_t from = 0;
    uint16_t to = 0;
    uint32_t specValue = 0x01000000;
    // With order 0xFF: the filter order is MaxFilterOrder and this above it
    // (0xFFFF: 0xFFFFFFFF).
    uint16_t orderAbove = 0;

    // Fields are written by position, without names or lengths, so their order and widths have to
    // match what the target reads. They take 24 bytes: `order` is at offset 8, `specValue` at 18,
    // `orderAbove` at 22, and the WAVE file follows at 24.
    Bytes Encode() const
    {
        Bytes out;
        PutU16(out, forcedBits);
        out.push_back(flags);
        out.push_back(static_cast<uint8_t>(levelIndex));
        PutU16(out, f1);
        PutU16(out, f2);
        out.push_back(order);
        out.push_back(reduction);
        PutU16(out, delay);
        PutU16(out, overlayLen);
        PutU16(out, from);
        PutU16(out, to);
        PutU32(out, specValue);
        PutU16(out, orderAbove);
        // The fields already fill 24 bytes, so this changes nothing now, but it would cut off a
        // field added above unless the size is raised too.
        out.resize(24, 0);
        return out;
    }
};

std::vector<Parameters> ParameterSets()
{
    // Each set starts from the defaults in Parameters, and the lines below change only what
    // differs. The index becomes the "-p0" to "-p4" ending of the seed names in main.
    std::vector<Parameters> sets(5);
    // As the preparation chain calls the operations.
    sets[0].flags = 1 | 0x10;
    // The extra filter, a mix with fades and a cut.
    sets[1].f1 = 1050;
    sets[1].f2 = 1900;
    sets[1].order = 5;
    sets[1].levelIndex = 14;
    sets[1].reduction = 60;
    sets[1].delay = 200;
    sets[1].overlayLen = 301;
    sets[1].from = 20;
    sets[1].to = 220;
    // Every bit forced on an analysed source.
    sets[2].forcedBits = 0x1FF;
    sets[2].flags = 1 | 2 | 0x10;
    sets[2].order = 10;
    sets[2].f1 = 3200;
    sets[2].delay = 33;
    sets[2].overlayLen = 4000;
    // Every bit forced on a source that was only opened.
    sets[3].forcedBits = 0x1FF;
    // Clears the analyse bit that is on by default.
    sets[3].flags = 0;
    sets[3].levelIndex = 40;
    sets[3].order = 0;
    sets[3].from = 2;
    sets[3].to = 64;
    // A filter order far beyond what Filter takes, on an analysed source.
    sets[4].forcedBits = 0x1FF;
    sets[4].order = 0xFF;
    sets[4].orderAbove = 0xFFFF;
    return sets;
}

// Inputs for the number reader: signs alone or apart from their digits, numbers run together,
// letters, rare white space and empty text.
std::vector<Seed> TextSeeds()
{
    // 65548 is 65536 + 12, so its low 16 bits are 12, and those of -65536 are 0. The number of
    // twenty nines does not fit in 64 bits.
    std::vector<std::string> texts = {"12 -1 65548", "",      "5 7 x 9",     "+3\n-0\t 99999999999999999999 -65536",
                                      " -",          "1-2+3", "\v\f\r 42\n", "- 5",
                                      "0x10 7"};
    std::string many;
    // Gives 86 numbers from -33900 to 33335, past both ends of the signed 16-bit range, with a
    // line break after every third one.
    for (int i = -300; i < 300; i += 7)
        many += std::to_string(i * 113) + (i % 3 == 0 ? "\n" : " ");
    texts.push_back(many);
    std::vector<Seed> seeds;
    for (size_t i = 0; i < texts.size(); ++i)
        seeds.emplace_back("text-" + std::to_string(i), Bytes(texts[i].begin(), texts[i].end()));
    return seeds;
}

// Writes one file per seed, with `prefix` in front of its bytes. Files already in the folder under
// other names stay there.
void WriteSeeds(const fs::path& folder, const std::vector<Seed>& seeds, const Bytes& prefix = {})
{
    fs::create_directories(folder);
    for (const auto& [name, bytes] : seeds) {
        Bytes out = prefix;
        out.insert(out.end(), bytes.begin(), bytes.end());
        WriteFile(folder / name, out);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    TempDir work;
    // The seeds are held in memory from here on, so nothing below reads the temporary folder.
    const std::vector<Seed> waves = WaveSeeds(work.path());
    WriteSeeds(out / "fuzz_open", waves);
    const std::vector<Parameters> sets = ParameterSets();
    for (size_t i = 0; i < sets.size(); ++i) {
        // All sets go into one folder, so the set's number is added to each name; without it each
        // set would write over the one before.
        std::vector<Seed> named;
        for (const auto& [name, bytes] : waves)
            named.emplace_back(name + "-p" + std::to_string(i), bytes);
        WriteSeeds(out / "fuzz_operations", named, sets[i].Encode());
    }
    WriteSeeds(out / "fuzz_kor_text", TextSeeds());
    // Counts the distinct wave seeds; fuzz_operations holds that number times the number of sets.
    std::printf("%zu wave seeds, %zu parameter sets, %zu texts in %s\n", waves.size(), sets.size(), TextSeeds().size(),
                out.c_str());
    return 0;
}
