// Hostile and unlucky sources against every writing operation: data sizes
// beyond the end of the file (a recorder that died, a stream written with
// 0xFFFFFFFF), false RIFF sizes, incomplete frames and samples, a source that
// shrinks while it is read, a filter order no filter has, a full disk. Every
// destination written must state its own length; a failure must say what
// failed, with the system's reason where the system gave one.

#include "tests/support/FileSizeLimit.h"
#include "tests/support/WaveAssertions.h"
#include "tests/support/WaveBuilder.h"
#include "tests/support/WaveBytes.h"
#include "wave/Filter.h"
#include "wave/WaveFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;

namespace {

namespace fs = std::filesystem;

// One writing operation: the format of a source it takes, its call, the bytes
// it writes per input byte (as a fraction) and the unit it reads in.
struct Operation {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint32_t bit; // set by hand, as the chain's callers may do
    std::function<int(WaveFile&, const std::string&)> run;
    int readError; // "Error while reading data (n)"
};

const std::vector<Operation>& Operations()
{
    static const std::vector<Operation> operations = {
        {"ExtractChunks", 1, 8000, CanExtractChunks,
         [](WaveFile& w, const std::string& d) { return w.ExtractChunks(d); }, 11},
        {"ConvertToMono", 2, 8000, CanConvertToMono,
         [](WaveFile& w, const std::string& d) { return w.ConvertToMono(d); }, 11},
        {"AdjustLevel", 1, 8000, CanAdjustLevel, [](WaveFile& w, const std::string& d) { return w.AdjustLevel(d, 2); },
         13},
        {"ConvertToEven", 1, 44100, CanConvertToEven,
         [](WaveFile& w, const std::string& d) { return w.ConvertToEven(d); }, 0},
        {"ConvertTo8kHz", 1, 48000, CanConvertTo8kHz,
         [](WaveFile& w, const std::string& d) { return w.ConvertTo8kHz(d); }, 18},
        {"Filter", 1, 8000, CanFilter, [](WaveFile& w, const std::string& d) { return w.Filter(d, 3200, 0, 10, 0); },
         13},
        {"Mixing", 1, 8000, 0,
         [](WaveFile& w, const std::string& d) {
             static const Bytes overlay = SampleBytes(Noise(3000, 7, 9000));
             return w.Mixing(d, overlay.data(), static_cast<uint32_t>(overlay.size()), 70, 2000);
         },
         10},
        {"ConvertToALaw", 1, 8000, CanConvertToALaw,
         [](WaveFile& w, const std::string& d) { return w.ConvertToALaw(d); }, 11},
        {"AddSpecChunk", 1, 8000, CanAddSpecChunk,
         [](WaveFile& w, const std::string& d) { return w.AddSpecChunk(d, 0x01020304); }, 11},
    };
    return operations;
}

// A hostile source of an operation's format: `frames` frames of noise, then
// what the case does to the file.
struct Source {
    const char* name;
    std::function<Bytes(uint16_t channels, uint32_t rate)> build;
};

Bytes Body(uint16_t channels, size_t frames) { return SampleBytes(Noise(frames * channels, 5, 20000)); }

const std::vector<Source>& Sources()
{
    static const std::vector<Source> sources = {
        // The example: 160000 bytes declared in a file of about 16 KB.
        {"data size ten times the file",
         [](uint16_t c, uint32_t r) { return WaveBuilder().Pcm(c, r).DataBytes(Body(c, 8000 / c), 160000).Build(); }},
        {"streamed: data and RIFF size 0xFFFFFFFF",
         [](uint16_t c, uint32_t r) {
             return WaveBuilder().Pcm(c, r).DataBytes(Body(c, 3001), 0xFFFFFFFF).RiffSize(0xFFFFFFFF).Build();
         }},
        {"recorder died inside a frame",
         [](uint16_t c, uint32_t r) {
             return WaveBuilder().Pcm(c, r).Data(Noise(4000 * c, 6)).CutTo(44 + 5003).Build();
         }},
        {"RIFF size 0",
         [](uint16_t c, uint32_t r) { return WaveBuilder().Pcm(c, r).DataBytes(Body(c, 700)).RiffSize(0).Build(); }},
        {"RIFF size too small by a chunk",
         [](uint16_t c, uint32_t r) {
             return WaveBuilder().Pcm(c, r).Chunk("LIST", Bytes(10, 'L')).DataBytes(Body(c, 700)).RiffSize(100).Build();
         }},
        // Without its pad byte, as the walk reads chunks.
        {"odd-sized chunk before data",
         [](uint16_t c, uint32_t r) {
             return WaveBuilder().Pcm(c, r).Chunk("note", Bytes(5, 'n')).DataBytes(Body(c, 700)).Build();
         }},
        {"chunk after data",
         [](uint16_t c, uint32_t r) {
             return WaveBuilder().Pcm(c, r).DataBytes(Body(c, 700)).Chunk("LIST", Bytes(40, 'L')).Build();
         }},
        {"partial frame after the last whole one",
         [](uint16_t c, uint32_t r) {
             Bytes body = Body(c, 701);
             body.resize(body.size() - 1);
             return WaveBuilder().Pcm(c, r).DataBytes(body).Build();
         }},
    };
    return sources;
}

} // namespace

TEST(HostileSource, EveryDestinationStatesItsOwnLength)
{
    for (const Operation& op : Operations()) {
        for (const Source& source : Sources()) {
            SCOPED_TRACE(testing::Message() << op.name << ", " << source.name);
            TempPaths p;
            const Bytes bytes = source.build(op.channels, op.rate);
            WriteFile(p.src, bytes);
            WaveFile wave;
            ASSERT_EQ(wave.Open(p.src), 1) << wave.lastError;
            int formatRead = 0;
            static_cast<void>(wave.Analyse(formatRead));
            wave.allowedOps |= op.bit;
            ASSERT_EQ(op.run(wave, p.dst), 1) << wave.lastError;
            const Bytes out = ReadFile(p.dst);
            EXPECT_TRUE(StatesItsLength(out));
            EXPECT_EQ(ReadFile(p.src), bytes);
            // What was written opens again with nothing beyond its end.
            WaveFile result;
            if (result.Open(p.dst) == 1)
                EXPECT_EQ(result.dataHeld, result.dataSize);
            else
                EXPECT_EQ(result.lastError, "Open: Empty data or format chunk (8)");
        }
    }
}

TEST(HostileSource, OpenTellsTheBodyHeldFromTheBodyDeclared)
{
    const struct {
        const char* name;
        Bytes file;
        uint32_t declared;
        uint32_t held;
    } cases[] = {
        {"exact", WaveBuilder().Pcm(1, 8000).DataBytes(Bytes(100, 1)).Build(), 100, 100},
        {"streamed", WaveBuilder().Pcm(1, 8000).DataBytes(Bytes(100, 1), 0xFFFFFFFF).Build(), 0xFFFFFFFF, 100},
        {"cut inside the body", WaveBuilder().Pcm(1, 8000).DataBytes(Bytes(100, 1)).CutTo(44 + 37).Build(), 100, 37},
        {"cut right after the data header", WaveBuilder().Pcm(1, 8000).DataBytes(Bytes(100, 1)).CutTo(44).Build(), 100,
         0},
        {"chunk after data", WaveBuilder().Pcm(1, 8000).DataBytes(Bytes(100, 1)).Chunk("LIST", Bytes(8, 'L')).Build(),
         100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempPaths p;
        WriteFile(p.src, c.file);
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, p.src));
        EXPECT_EQ(wave.dataSize, c.declared);
        EXPECT_EQ(wave.GetDataSize(), c.declared);
        EXPECT_EQ(wave.dataHeld, c.held);
    }
}

TEST(HostileSource, StreamedEightKilohertzMonoGivesItsWholeSamples)
{
    // A pipe's WAVE: sizes 0xFFFFFFFF, 1001 bytes held. GetData(0, 0) gives
    // the 500 whole samples, and the chain's steps take the file.
    TempPaths p;
    Bytes body = SampleBytes(Noise(501, 8, 20000));
    body.pop_back();
    WriteFile(p.src, WaveBuilder().Pcm(1, 8000).DataBytes(body, 0xFFFFFFFF).RiffSize(0xFFFFFFFF).Build());
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    const DataBuffer whole = wave.GetData(0, 0);
    ASSERT_TRUE(whole) << wave.lastError;
    EXPECT_EQ(whole.size, 1000u);
    EXPECT_EQ(Bytes(whole.data(), whole.data() + whole.size), Head(body, 1000));

    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_EQ(wave.AdjustLevel(p.dst, 2), 1) << wave.lastError;
    const Bytes out = ReadFile(p.dst);
    EXPECT_EQ(GetU32(out, 40), 1000u);
    EXPECT_TRUE(StatesItsLength(out));
}

TEST(HostileSource, SourceThatShrinksWhileReadFailsWithReadError)
{
    // The headers the destination states are those of the body Open found;
    // a body that then ends early is no success.
    for (const Operation& op : Operations()) {
        if (op.readError == 0)
            continue; // ConvertToEven has read errors of its own (RateTest)
        SCOPED_TRACE(op.name);
        TempPaths p;
        WriteFile(p.src, WaveBuilder().Pcm(op.channels, op.rate).DataBytes(Body(op.channels, 12000)).Build());
        WaveFile wave;
        ASSERT_EQ(wave.Open(p.src), 1) << wave.lastError;
        int formatRead = 0;
        static_cast<void>(wave.Analyse(formatRead));
        wave.allowedOps |= op.bit;
        fs::resize_file(p.src, 44 + 20000);
        EXPECT_EQ(op.run(wave, p.dst), 0);
        EXPECT_EQ(wave.lastError, OperationMessage(op.name, "Error while reading data", op.readError));
    }
}

TEST(HostileSource, GetDataReportsABodyThatShrankAfterOpen)
{
    TempPaths p;
    WriteFile(p.src, PcmFile(1, 8000, Noise(1000, 9)));
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    fs::resize_file(p.src, 44 + 100);
    EXPECT_FALSE(wave.GetData(0, 0));
    EXPECT_EQ(wave.lastError, "GetData: Error while extracting data (6)");
}

TEST(HostileSource, FilterRefusesAnOrderNoFilterHas)
{
    // An order of 2,000,000,000 would reserve 31 GB of taps and history and
    // take minutes per sample block; the operation refuses it at once,
    // before it creates the destination or cuts an existing one.
    for (const uint32_t order : {MaxFilterOrder + 1, 2000000000u, UINT32_MAX}) {
        for (const bool destinationExists : {false, true}) {
            SCOPED_TRACE(testing::Message() << order << (destinationExists ? ", destination exists" : ""));
            TempPaths p;
            WriteFile(p.src, PcmFile(1, 8000, Noise(1000, 10)));
            const Bytes earlier = PcmFile(1, 8000, Noise(10, 11));
            if (destinationExists)
                WriteFile(p.dst, earlier);
            WaveFile wave;
            ASSERT_TRUE(OpenAnalysed(wave, p.src));
            EXPECT_EQ(wave.Filter(p.dst, 3200, 0, order, 0), 0);
            EXPECT_EQ(wave.lastError, "Filter: Order too high (14)");
            EXPECT_EQ(wave.allowedOps, IsOpen);
            if (destinationExists)
                EXPECT_EQ(ReadFile(p.dst), earlier);
            else
                EXPECT_FALSE(fs::exists(p.dst));
        }
    }
    // A missing bit is still the first thing said.
    TempPaths p;
    WriteFile(p.src, PcmFile(1, 8000, Noise(1000, 10)));
    WaveFile refused;
    ASSERT_TRUE(OpenOnly(refused, p.src));
    EXPECT_EQ(refused.Filter(p.dst, 3200, 0, 2000000000u, 0), 0);
    EXPECT_EQ(refused.lastError, "Filter: Illegal function call (1)");
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    EXPECT_EQ(wave.Filter(p.dst, 3200, 0, MaxFilterOrder, 1), 1) << wave.lastError;
}

TEST(HostileSource, AFullDiskIsNamedAsTheSystemNamesIt)
{
    SKIP_ON_WINDOWS("neither /dev/full nor a limit of the size a process may write");
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        TempPaths p;
        WriteFile(p.src, WaveBuilder()
                             .Pcm(op.channels, op.rate)
                             .Chunk("LIST", Bytes(4, 'L'))
                             .DataBytes(Body(op.channels, 9000))
                             .Build());
        WaveFile wave;
        ASSERT_EQ(wave.Open(p.src), 1) << wave.lastError;
        int formatRead = 0;
        static_cast<void>(wave.Analyse(formatRead));
        wave.allowedOps |= op.bit;
        EXPECT_EQ(op.run(wave, "/dev/full"), 0);
        EXPECT_TRUE(wave.lastError.find("Error while writing destination file") != std::string::npos) << wave.lastError;
        EXPECT_EQ(wave.systemError, std::errc::no_space_on_device) << wave.systemError.message();

        // A file that may not grow further fails the same way (EFBIG).
        ASSERT_EQ(wave.Open(p.src), 1) << wave.lastError;
        static_cast<void>(wave.Analyse(formatRead));
        wave.allowedOps |= op.bit;
        {
            FileSizeLimit guard(100);
            EXPECT_EQ(op.run(wave, p.dst), 0);
        }
        EXPECT_EQ(wave.systemError, std::errc::file_too_large) << wave.systemError.message();

        // The next success leaves no reason behind.
        ASSERT_EQ(wave.Open(p.src), 1) << wave.lastError;
        static_cast<void>(wave.Analyse(formatRead));
        wave.allowedOps |= op.bit;
        EXPECT_EQ(op.run(wave, p.dst), 1) << wave.lastError;
        EXPECT_FALSE(wave.systemError);
    }
}

TEST(HostileSource, MissingFoldersAndFilesAreNamedAsTheSystemNamesThem)
{
    TempPaths p;
    WriteFile(p.src, PcmFile(1, 8000, Noise(100, 11)));
    WaveFile wave;
    EXPECT_EQ(wave.Open(p.dir / "missing.wav"), 0);
    EXPECT_EQ(wave.lastError, "Open: Cannot open file (2)");
    EXPECT_EQ(wave.systemError, std::errc::no_such_file_or_directory);
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    EXPECT_FALSE(wave.systemError);
    EXPECT_EQ(wave.ConvertToALaw(p.dir / "no/such/folder.wav"), 0);
    EXPECT_EQ(wave.lastError, "ConvertToALaw: Cannot open destination file (3)");
    EXPECT_EQ(wave.systemError, std::errc::no_such_file_or_directory);
}
