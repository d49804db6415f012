// The destination sequence that every writing operation shares: the required
// bit and its reset to IsOpen, refusing the source as destination, creating
// the destination, re-reading and writing the headers in the order RIFF, fmt,
// data, write errors, and what stays on disk after a failure.

#include "tests/support/WaveAssertions.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/WaveBuilder.h"
#include "wave/WaveFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace sonaris;
using namespace sonaris::test;

namespace {

namespace fs = std::filesystem;

constexpr size_t kFrames = 400;
constexpr uint32_t kAllBits = 0x1FF;

// The second signal for Mixing and the bytes for WritePcm16_8kHz_Mono.
const Bytes& Overlay()
{
    static const Bytes overlay = SampleBytes(Noise(10, 7, 3000));
    return overlay;
}

// One writing operation with the numbers of its failure points. `bit` is 0
// for the operations that test no bit.
struct Operation {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint32_t bit;
    bool readsSource;
    int (*run)(WaveFile&, const std::string&);
    int destIsSource;
    int destNotCreatable;
    int riffHeader;
    int fmtCorrupted;
    int fmtBody;
    int dataCorrupted;
    int writeError;
    uint32_t dataHeaderAt; // offset of the `data` header in the destination
};

const Operation kOperations[] = {
    {"ExtractChunks", 1, 8000, CanExtractChunks, true,
     [](WaveFile& w, const std::string& d) { return w.ExtractChunks(d); }, 2, 3, 4, 6, 7, 9, 10, 36},
    {"ConvertToMono", 2, 8000, CanConvertToMono, true,
     [](WaveFile& w, const std::string& d) { return w.ConvertToMono(d); }, 2, 3, 4, 6, 7, 9, 10, 36},
    {"AdjustLevel", 1, 8000, CanAdjustLevel, true,
     [](WaveFile& w, const std::string& d) { return w.AdjustLevel(d, 2); }, 2, 3, 6, 8, 9, 11, 12, 36},
    {"ConvertToEven", 1, 22050, CanConvertToEven, true,
     [](WaveFile& w, const std::string& d) { return w.ConvertToEven(d); }, 2, 3, 5, 7, 8, 10, 13, 36},
    {"ConvertTo8kHz", 1, 16000, CanConvertTo8kHz, true,
     [](WaveFile& w, const std::string& d) { return w.ConvertTo8kHz(d); }, 2, 3, 11, 13, 14, 16, 17, 36},
    {"Filter", 1, 8000, CanFilter, true,
     [](WaveFile& w, const std::string& d) { return w.Filter(d, 3200, 0, 10, 0); }, 2, 3, 4, 6, 7, 9, 12, 36},
    {"Mixing", 1, 8000, 0, true,
     [](WaveFile& w, const std::string& d) {
         return w.Mixing(d, Overlay().data(), static_cast<uint32_t>(Overlay().size()), 100, 40);
     },
     1, 2, 3, 5, 6, 8, 9, 36},
    {"ConvertToALaw", 1, 8000, CanConvertToALaw, true,
     [](WaveFile& w, const std::string& d) { return w.ConvertToALaw(d); }, 2, 3, 4, 6, 7, 9, 10, 38},
    {"AddSpecChunk", 1, 8000, CanAddSpecChunk, true,
     [](WaveFile& w, const std::string& d) { return w.AddSpecChunk(d, 0x05040302); }, 2, 3, 4, 6, 7, 9, 10, 48},
    {"WritePcm16_8kHz_Mono", 1, 8000, 0, false,
     [](WaveFile& w, const std::string& d) {
         return w.WritePcm16_8kHz_Mono(d, Overlay().data(), static_cast<uint32_t>(Overlay().size()));
     },
     1, 2, 0, 0, 0, 0, 3, 0},
};

// The operation as the shared checks run it, on a source opened and analysed.
OperationUnderTest UnderTest(const Operation& op) { return {op.name, op.bit, op.run}; }

// The source of an operation: its format, a noisy body of kFrames frames and
// a further chunk, so that every bit the operation needs is granted. With
// `dataFirst` the same chunks stand in the order data, LIST, fmt.
Bytes SourceFor(const Operation& op, bool dataFirst = false)
{
    const auto samples = Noise(kFrames * op.channels, 3, 20000);
    const Bytes list(10, 'L');
    WaveBuilder builder;
    if (dataFirst)
        builder.Data(samples).Chunk("LIST", list).Pcm(op.channels, op.rate);
    else
        builder.Pcm(op.channels, op.rate).Data(samples).Chunk("LIST", list);
    return builder.Build();
}

// Writes the operation's source as p.src, and opens and analyses it.
testing::AssertionResult PrepareSource(WaveFile& wave, const TempPaths& p, const Operation& op)
{
    WriteFile(p.src, SourceFor(op));
    return OpenAnalysed(wave, p.src);
}

std::string IdAt(const Bytes& bytes, size_t at)
{
    if (bytes.size() < at + 4)
        return "";
    return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + 4));
}

} // namespace

// ---- Required bit -----------------------------------------------------------------

TEST(Destination, MissingBitIsIllegalCallAndLeavesOnlyIsOpen)
{
    for (const auto& op : kOperations) {
        if (op.bit == 0)
            continue;
        SCOPED_TRACE(op.name);
        // Every bit but the operation's own.
        const Preparation allButItsBit = [&op](WaveFile& wave, const std::string& path) {
            const testing::AssertionResult ready = OpenAnalysed(wave, path);
            wave.allowedOps = kAllBits & ~op.bit;
            return ready;
        };
        ExpectIllegalCall(UnderTest(op), SourceFor(op), allButItsBit);
    }
}

TEST(Destination, SecondBitTestingOperationInARowFails)
{
    for (const auto& op : kOperations) {
        if (op.bit == 0)
            continue;
        SCOPED_TRACE(op.name);
        ExpectSecondCallRefused(UnderTest(op), SourceFor(op));
    }
}

TEST(Destination, RefusedOperationStillClearsTheOtherBits)
{
    TempPaths p;
    WriteFile(p.src, PcmFile(1, 8000, Noise(100)));
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_NE(wave.allowedOps & CanConvertToALaw, 0u);
    EXPECT_EQ(wave.ConvertToMono(p.dir / "mono.wav"), 0);
    EXPECT_EQ(wave.lastError, "ConvertToMono: Illegal function call (1)");
    EXPECT_EQ(wave.allowedOps, IsOpen);
    EXPECT_EQ(wave.ConvertToALaw(p.dir / "alaw.wav"), 0);
    EXPECT_EQ(wave.lastError, "ConvertToALaw: Illegal function call (1)");
    EXPECT_FALSE(fs::exists(p.dir / "alaw.wav"));
}

TEST(Destination, BitSetByCallerAllowsOperation)
{
    for (const auto& op : kOperations) {
        if (op.bit == 0)
            continue;
        SCOPED_TRACE(op.name);
        TempPaths p;
        WriteFile(p.src, SourceFor(op));
        WaveFile wave;
        ASSERT_EQ(wave.Open(p.src), 1);
        wave.allowedOps |= op.bit;
        EXPECT_EQ(op.run(wave, p.dst), 1) << wave.lastError;
        EXPECT_EQ(wave.allowedOps, IsOpen);
    }
}

TEST(Destination, OperationsWithoutBitLeaveAllowedOpsAlone)
{
    for (const auto& op : kOperations) {
        if (op.bit != 0)
            continue;
        SCOPED_TRACE(op.name);
        TempPaths p;
        WaveFile wave;
        ASSERT_TRUE(PrepareSource(wave, p, op));
        const uint32_t bits = wave.allowedOps;
        EXPECT_EQ(op.run(wave, p.dst), 1) << wave.lastError;
        EXPECT_EQ(wave.allowedOps, bits);
        EXPECT_EQ(op.run(wave, p.dir / "missing/out.wav"), 0);
        EXPECT_EQ(wave.allowedOps, bits);
    }
}

// ---- Destination that names the source ---------------------------------------------

TEST(Destination, RefusesEverySpellingOfTheSource)
{
    for (const auto& op : kOperations)
        ExpectSourceRefusedAsDestination(UnderTest(op), SourceFor(op), op.destIsSource);
}

TEST(Destination, ReportsDestinationThatCannotBeCreated)
{
    for (const auto& op : kOperations) {
        SCOPED_TRACE(op.name);
        ExpectUncreatableDestination(UnderTest(op), SourceFor(op), op.destNotCreatable);
    }
}

// ---- Writing -------------------------------------------------------------------------

TEST(Destination, WritesHeadersInRiffFormatDataOrder)
{
    for (const auto& op : kOperations) {
        if (!op.readsSource)
            continue;
        SCOPED_TRACE(op.name);
        const Bytes expected = RunOperation(SourceFor(op), op.run);
        const Bytes out = RunOperation(SourceFor(op, true), op.run);
        EXPECT_EQ(IdAt(out, 0), "RIFF");
        EXPECT_EQ(IdAt(out, 8), "WAVE");
        EXPECT_EQ(IdAt(out, 12), "fmt ");
        EXPECT_EQ(IdAt(out, op.dataHeaderAt), "data");
        // The same chunks in the usual order give the same file.
        EXPECT_EQ(out, expected);
    }
}

TEST(Destination, OverwritesExistingDestination)
{
    for (const auto& op : kOperations) {
        SCOPED_TRACE(op.name);
        TempPaths p;
        WaveFile wave;
        ASSERT_TRUE(PrepareSource(wave, p, op));
        ASSERT_EQ(op.run(wave, p.dir / "fresh.wav"), 1) << wave.lastError;
        ASSERT_TRUE(OpenAnalysed(wave, p.src));
        WriteFile(p.dst, Bytes(100000, 0xEE));
        ASSERT_EQ(op.run(wave, p.dst), 1) << wave.lastError;
        EXPECT_EQ(ReadFile(p.dst), ReadFile(p.dir / "fresh.wav"));
    }
}

TEST(Destination, ReportsWriteErrors)
{
    for (const auto& op : kOperations) {
        SCOPED_TRACE(op.name);
        ExpectWriteError(UnderTest(op), SourceFor(op), op.writeError);
    }
}

TEST(Destination, ReportsWriteErrorAtEveryStageOfTheFile)
{
    // The destination may grow to `limit` bytes only; the write that crosses
    // it fails, in the RIFF header, the fmt header or body, the data header or
    // the body. What was written before stays on disk.
    for (const auto& op : kOperations) {
        std::vector<size_t> limits = {5, op.dataHeaderAt + 8 + 10};
        if (op.readsSource)
            limits.insert(limits.end(), {15, 30, op.dataHeaderAt + 4});
        const Bytes reference = op.readsSource ? RunOperation(SourceFor(op), op.run) : Bytes();
        for (const size_t limit : limits) {
            SCOPED_TRACE(testing::Message() << op.name << ", limit " << limit);
            TempPaths p;
            WaveFile wave;
            ASSERT_TRUE(PrepareSource(wave, p, op));
            int result = -1;
            {
                FileSizeLimit guard(limit);
                result = op.run(wave, p.dst);
            }
            EXPECT_EQ(result, 0);
            EXPECT_EQ(wave.lastError, OperationMessage(op.name, "Error while writing destination file", op.writeError));
            const Bytes out = ReadFile(p.dst);
            EXPECT_LE(out.size(), limit);
            if (op.readsSource) {
                ASSERT_LE(out.size(), reference.size());
                EXPECT_EQ(out, Head(reference, out.size()));
            }
        }
    }
}

TEST(Destination, ClearsLastErrorOnSuccess)
{
    for (const auto& op : kOperations) {
        SCOPED_TRACE(op.name);
        TempPaths p;
        WaveFile wave;
        ASSERT_TRUE(PrepareSource(wave, p, op));
        wave.lastError = "stale";
        EXPECT_EQ(op.run(wave, p.dst), 1);
        EXPECT_EQ(wave.lastError, "");
    }
}

TEST(Destination, SourceStaysOpenAndUnchanged)
{
    for (const auto& op : kOperations) {
        SCOPED_TRACE(op.name);
        TempPaths p;
        WaveFile wave;
        ASSERT_TRUE(PrepareSource(wave, p, op));
        ASSERT_EQ(op.run(wave, p.dir / "first.wav"), 1) << wave.lastError;
        EXPECT_EQ(ReadFile(p.src), SourceFor(op));
        // Analysed again without a new Open, the source is good for one more
        // operation, which writes the same file.
        int formatRead = 0;
        ASSERT_EQ(wave.Analyse(formatRead), 1) << wave.lastError;
        ASSERT_EQ(op.run(wave, p.dir / "second.wav"), 1) << wave.lastError;
        EXPECT_EQ(ReadFile(p.dir / "second.wav"), ReadFile(p.dir / "first.wav"));
    }
}

TEST(Destination, ChainsIntoTheNextOperation)
{
    // Extract, open the result, analyse, convert to A-law on the same object.
    TempPaths p;
    WaveBuilder().Pcm(1, 8000).Chunk("LIST", Bytes(6, 'x')).Data(Noise(50)).WriteTo(p.src);
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_EQ(wave.ExtractChunks(p.dir / "plain.wav"), 1) << wave.lastError;
    ASSERT_TRUE(OpenAnalysed(wave, p.dir / "plain.wav"));
    EXPECT_EQ(wave.allowedOps & CanExtractChunks, 0u);
    EXPECT_EQ(wave.ConvertToALaw(p.dir / "alaw.wav"), 1) << wave.lastError;
}

// ---- Failures after the destination was opened --------------------------------------------

TEST(Destination, KeepsPartlyWrittenFileWhenSourceHeadersCannotBeRead)
{
    // Usual layout: RIFF header 0..11, fmt header 12..19, fmt body 20..35,
    // data header 36..43. The source is cut after Analyse; the destination
    // then holds exactly the header pieces written before the failure.
    for (const auto& op : kOperations) {
        if (!op.readsSource)
            continue;
        const SourceCut cuts[] = {
            {0, "Error while reading RIFF header", op.riffHeader, 0},          // empty file
            {11, "Error while reading RIFF header", op.riffHeader, 0},         // inside the RIFF header
            {17, "Format chunk corrupted", op.fmtCorrupted, 12},               // inside the fmt header
            {30, "Error while reading format chunk", op.fmtBody, 20},          // inside the fmt body
            {39, "Data chunk corrupted", op.dataCorrupted, op.dataHeaderAt},   // inside the data header
        };
        const Bytes source = SourceFor(op);
        ExpectSourceCutFailures(UnderTest(op), source, RunOperation(source, op.run), cuts);
    }
}

TEST(Destination, FormatReadFailureAfterDataFirstWritesNoDataHeader)
{
    // Layout data 12..(20 + body), LIST, fmt last: the fmt body is cut short,
    // so only the RIFF header and the fmt header reach the destination.
    for (const auto& op : kOperations) {
        if (!op.readsSource)
            continue;
        const Bytes source = SourceFor(op, true);
        const SourceCut cut[] = {{source.size() - 4, "Error while reading format chunk", op.fmtBody, 20}};
        ExpectSourceCutFailures(UnderTest(op), source, RunOperation(source, op.run), cut);
    }
}
