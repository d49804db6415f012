// The destination sequence that every writing operation shares: the required
// bit and its reset to IsOpen, refusing the source as destination, creating
// the destination, re-reading and writing the headers in the order RIFF, fmt,
// data, write errors, and what stays on disk after a failure. One table holds
// every operation with the numbers of its messages, the sources that lack its
// bit, and its own cases (formats, preparations, files it writes) beside the
// common source.

#include "tests/support/FileSizeLimit.h"
#include "tests/support/WaveAssertions.h"
#include "tests/support/WaveBuilder.h"
#include "wave/WaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// A source that leaves an operation's bit unset, and how the object is made
// ready from it.
struct Refusal {
    const char* name;
    Bytes source;
    Preparation prepare;
};

// A case of an operation's own beside the common source: a source it accepts,
// how the object is made ready, the call when it differs from the common one,
// and the file it writes from that source as far as the headers go (empty:
// whatever the operation writes). The `data` header stands at `sourceDataAt`
// in the source and at `writtenDataAt` in what is written.
struct OwnCase {
    const char* name;
    Bytes source;
    Preparation prepare = OpenAnalysed;
    WaveOperation run{};
    Bytes written{};
    size_t sourceDataAt = 36;
    size_t writtenDataAt = 36;
};

// The numbers of an operation's failure points.
struct Numbers {
    int destIsSource;
    int destNotCreatable;
    int riffHeader;
    int fmtCorrupted;
    int fmtBody;
    int dataCorrupted;
    int writeError;
};

// One writing operation: the common source it runs on (`channels` and
// `rate`, see SourceFor), the bit it requires (0: none), its call, the
// numbers of its messages, where the `data` header stands in what it writes
// from the common source, the sources that lack its bit, and its own cases of
// the shared checks.
struct Operation {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint32_t bit;
    bool readsSource;
    int (*run)(WaveFile&, const std::string&);
    Numbers numbers;
    uint32_t dataHeaderAt;
    std::vector<Refusal> refusals{};
    std::vector<OwnCase> own{};
};

// A mono source at `rate`, 16-bit PCM without further chunks.
Bytes MonoAt(uint32_t rate, size_t samples = 1000) { return PcmFile(1, rate, Noise(samples, 14, 20000)); }
Bytes StereoAt(uint32_t rate) { return PcmFile(2, rate, Noise(2000, 12, 20000)); }

// A small A-law file of the kind ConvertToALaw writes: `fmt ` header at 12,
// its 18-byte body at 20, `data` header at 38, body at 46.
Bytes SmallALawFile() { return WaveBuilder().Format(6, 1, 8000, 8, 18).DataBytes(Bytes(1000, 0xD5)).Build(); }

// The file AddSpecChunk writes from SmallALawFile(): the "RAZA" chunk with
// `value` between the format and the data.
Bytes TaggedALawFile(uint32_t value)
{
    const Bytes alaw = SmallALawFile();
    Bytes raza{'R', 'A', 'Z', 'A'};
    PutU32(raza, 4);
    PutU32(raza, value);
    Bytes tagged = Concat({Slice(alaw, 0, 38), raza, Slice(alaw, 38, alaw.size())});
    SetU32(tagged, 4, GetU32(alaw, 4) + 12);
    return tagged;
}

// Opens the source, then analyses it whatever Analyse says of its format.
testing::AssertionResult OpenAndTryAnalyse(WaveFile& wave, const std::string& path)
{
    const testing::AssertionResult opened = OpenOnly(wave, path);
    int formatRead = 0;
    if (opened)
        static_cast<void>(wave.Analyse(formatRead));
    return opened;
}

// Opens the source without analysing it and sets AddSpecChunk's bit by hand,
// as the output step does.
testing::AssertionResult OpenWithSpecBit(WaveFile& wave, const std::string& path)
{
    const testing::AssertionResult opened = OpenOnly(wave, path);
    wave.allowedOps |= CanAddSpecChunk;
    return opened;
}

// Every writing operation. The numbers stand in the order of Numbers: the
// destination that is the source, the one that cannot be created, the RIFF
// header, the format header, the format body, the data header, the write error.
const std::vector<Operation>& Operations()
{
    static const std::vector<Operation> operations = {
        {.name = "ExtractChunks",
         .channels = 1,
         .rate = 8000,
         .bit = CanExtractChunks,
         .readsSource = true,
         .run = [](WaveFile& w, const std::string& d) { return w.ExtractChunks(d); },
         .numbers = {2, 3, 4, 6, 7, 9, 10},
         .dataHeaderAt = 36,
         .refusals = {{"no further chunk", PcmFile(1, 8000, Noise(10)), OpenAnalysed}}},
        {.name = "ConvertToMono",
         .channels = 2,
         .rate = 8000,
         .bit = CanConvertToMono,
         .readsSource = true,
         .run = [](WaveFile& w, const std::string& d) { return w.ConvertToMono(d); },
         .numbers = {2, 3, 4, 6, 7, 9, 10},
         .dataHeaderAt = 36,
         .refusals = {{"opened, not analysed", StereoAt(8000), OpenOnly}, {"mono", MonoAt(8000), OpenAnalysed}},
         .own = {{.name = "plain stereo at 8000 Hz", .source = StereoAt(8000)}}},
        {.name = "AdjustLevel",
         .channels = 1,
         .rate = 8000,
         .bit = CanAdjustLevel,
         .readsSource = true,
         .run = [](WaveFile& w, const std::string& d) { return w.AdjustLevel(d, 2); },
         .numbers = {2, 3, 6, 8, 9, 11, 12},
         .dataHeaderAt = 36,
         .refusals = {{"opened, not analysed", MonoAt(8000), OpenOnly}, {"stereo", StereoAt(8000), OpenAnalysed}},
         .own = {{.name = "plain mono at 8000 Hz", .source = MonoAt(8000)}}},
        {.name = "ConvertToEven",
         .channels = 1,
         .rate = 22050,
         .bit = CanConvertToEven,
         .readsSource = true,
         .run = [](WaveFile& w, const std::string& d) { return w.ConvertToEven(d); },
         .numbers = {2, 3, 5, 7, 8, 10, 13},
         .dataHeaderAt = 36,
         .refusals = {{"opened, not analysed", MonoAt(22050), OpenOnly},
                      {"mono at 16000 Hz", MonoAt(16000), OpenAnalysed},
                      {"mono at 8000 Hz", MonoAt(8000), OpenAnalysed}},
         .own = {{.name = "plain mono at 22050 Hz, several pieces", .source = MonoAt(22050, 1 + 11 * 1300)}}},
        {.name = "ConvertTo8kHz",
         .channels = 1,
         .rate = 16000,
         .bit = CanConvertTo8kHz,
         .readsSource = true,
         .run = [](WaveFile& w, const std::string& d) { return w.ConvertTo8kHz(d); },
         .numbers = {2, 3, 11, 13, 14, 16, 17},
         .dataHeaderAt = 36,
         .refusals = {{"opened, not analysed", MonoAt(16000), OpenOnly},
                      {"mono at 8000 Hz", MonoAt(8000), OpenAnalysed},
                      {"mono at 22050 Hz", MonoAt(22050), OpenAnalysed}},
         .own = {{.name = "plain mono at 16000 Hz", .source = MonoAt(16000)}}},
        {.name = "Filter",
         .channels = 1,
         .rate = 8000,
         .bit = CanFilter,
         .readsSource = true,
         .run = [](WaveFile& w, const std::string& d) { return w.Filter(d, 3200, 0, 10, 0); },
         .numbers = {2, 3, 4, 6, 7, 9, 12},
         .dataHeaderAt = 36,
         .refusals = {{"opened, not analysed", MonoAt(16000), OpenOnly},
                      {"stereo", StereoAt(16000), OpenAndTryAnalyse},
                      {"8-bit", WaveBuilder().Format(1, 1, 8000, 8).DataBytes(Bytes(100, 0x80)).Build(),
                       OpenAndTryAnalyse}},
         // The filter copies the headers unchanged.
         .own = {{.name = "pre filter at 16000 Hz",
                  .source = MonoAt(16000),
                  .run = [](WaveFile& w, const std::string& d) { return w.Filter(d, 3600, 0, 20, 0); },
                  .written = MonoAt(16000)}}},
        {.name = "Mixing",
         .channels = 1,
         .rate = 8000,
         .bit = 0,
         .readsSource = true,
         .run =
             [](WaveFile& w, const std::string& d) {
                 return w.Mixing(d, Overlay().data(), static_cast<uint32_t>(Overlay().size()), 100, 40);
             },
         .numbers = {1, 2, 3, 5, 6, 8, 9},
         .dataHeaderAt = 36,
         // Mixing copies the headers unchanged.
         .own = {{.name = "overlay after 4000 bytes",
                  .source = MonoAt(8000, 20000),
                  .run =
                      [](WaveFile& w, const std::string& d) {
                          return w.Mixing(d, Overlay().data(), static_cast<uint32_t>(Overlay().size()), 100, 4000);
                      },
                  .written = MonoAt(8000, 20000)}}},
        {.name = "ConvertToALaw",
         .channels = 1,
         .rate = 8000,
         .bit = CanConvertToALaw,
         .readsSource = true,
         .run = [](WaveFile& w, const std::string& d) { return w.ConvertToALaw(d); },
         .numbers = {2, 3, 4, 6, 7, 9, 10},
         .dataHeaderAt = 38,
         .refusals = {{"opened, not analysed", MonoAt(8000), OpenOnly},
                      {"mono at 16000 Hz", MonoAt(16000), OpenAnalysed},
                      {"stereo at 8000 Hz", StereoAt(8000), OpenAnalysed}},
         // The A-law file's 18-byte format puts its `data` header at 38.
         .own = {{.name = "plain mono at 8000 Hz",
                  .source = MonoAt(8000),
                  .written = WaveHeader(2036 - 1000 - 16 + 18, FormatBody(6, 1, 8000, 8, 18), 1000),
                  .writtenDataAt = 38}}},
        {.name = "AddSpecChunk",
         .channels = 1,
         .rate = 8000,
         .bit = CanAddSpecChunk,
         .readsSource = true,
         .run = [](WaveFile& w, const std::string& d) { return w.AddSpecChunk(d, 0x05040302); },
         .numbers = {2, 3, 4, 6, 7, 9, 10},
         .dataHeaderAt = 48,
         .refusals = {{"A-law file opened", SmallALawFile(), OpenOnly}},
         // A failure at the `data` header leaves the "RAZA" chunk written.
         .own = {{.name = "A-law file, bit set by hand",
                  .source = SmallALawFile(),
                  .prepare = OpenWithSpecBit,
                  .run = [](WaveFile& w, const std::string& d) { return w.AddSpecChunk(d, 0x01020304); },
                  .written = TaggedALawFile(0x01020304),
                  .sourceDataAt = 38,
                  .writtenDataAt = 50}}},
        {.name = "WritePcm16_8kHz_Mono",
         .channels = 1,
         .rate = 8000,
         .bit = 0,
         .readsSource = false,
         .run =
             [](WaveFile& w, const std::string& d) {
                 return w.WritePcm16_8kHz_Mono(d, Overlay().data(), static_cast<uint32_t>(Overlay().size()));
             },
         .numbers = {1, 2, 0, 0, 0, 0, 3},
         .dataHeaderAt = 0,
         .own = {{.name = "eight bytes",
                  .source = PcmFile(1, 8000, Noise(20)),
                  .run = [](WaveFile& w,
                            const std::string& d) { return w.WritePcm16_8kHz_Mono(d, Overlay().data(), 8); }}}},
    };
    return operations;
}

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

// The operation as the shared checks run it in case `c`.
OperationUnderTest Call(const Operation& op, const OwnCase& c)
{
    return {op.name, op.bit, c.run ? c.run : WaveOperation(op.run), c.prepare};
}

// The operation on the common source, then its own cases.
std::vector<OwnCase> CasesOf(const Operation& op)
{
    std::vector<OwnCase> cases = {{.name = "common source", .source = SourceFor(op)}};
    cases.insert(cases.end(), op.own.begin(), op.own.end());
    return cases;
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
    for (const Operation& op : Operations()) {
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

TEST(Destination, RefusesSourcesThatLackTheBit)
{
    for (const Operation& op : Operations()) {
        for (const Refusal& refusal : op.refusals) {
            SCOPED_TRACE(testing::Message() << op.name << ", " << refusal.name);
            ExpectIllegalCall(UnderTest(op), refusal.source, refusal.prepare);
        }
    }
}

TEST(Destination, SecondBitTestingOperationInARowFails)
{
    for (const Operation& op : Operations()) {
        if (op.bit == 0)
            continue;
        for (const OwnCase& c : CasesOf(op)) {
            SCOPED_TRACE(testing::Message() << op.name << ", " << c.name);
            ExpectSecondCallRefused(Call(op, c), c.source);
        }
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
    for (const Operation& op : Operations()) {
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
    for (const Operation& op : Operations()) {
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
    for (const Operation& op : Operations()) {
        for (const OwnCase& c : CasesOf(op)) {
            SCOPED_TRACE(c.name);
            ExpectSourceRefusedAsDestination(Call(op, c), c.source, op.numbers.destIsSource);
        }
    }
}

TEST(Destination, ReportsDestinationThatCannotBeCreated)
{
    for (const Operation& op : Operations()) {
        for (const OwnCase& c : CasesOf(op)) {
            SCOPED_TRACE(testing::Message() << op.name << ", " << c.name);
            ExpectUncreatableDestination(Call(op, c), c.source, op.numbers.destNotCreatable);
        }
    }
}

// ---- Writing -------------------------------------------------------------------------

TEST(Destination, WritesHeadersInRiffFormatDataOrder)
{
    for (const Operation& op : Operations()) {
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
    for (const Operation& op : Operations()) {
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
    SKIP_ON_WINDOWS("no device that fails every write, as /dev/full does");
    for (const Operation& op : Operations()) {
        for (const OwnCase& c : CasesOf(op)) {
            SCOPED_TRACE(testing::Message() << op.name << ", " << c.name);
            ExpectWriteError(Call(op, c), c.source, op.numbers.writeError);
        }
    }
}

TEST(Destination, ReportsWriteErrorAtEveryStageOfTheFile)
{
    SKIP_ON_WINDOWS("no limit of the size a process may write");
    // The destination may grow to `limit` bytes only; the write that crosses
    // it fails, in the RIFF header, the fmt header or body, the data header or
    // the body. What was written before stays on disk.
    for (const Operation& op : Operations()) {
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
            EXPECT_EQ(wave.lastError,
                      OperationMessage(op.name, "Error while writing destination file", op.numbers.writeError));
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
    for (const Operation& op : Operations()) {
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
    for (const Operation& op : Operations()) {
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
    for (const Operation& op : Operations()) {
        if (!op.readsSource)
            continue;
        const SourceCut cuts[] = {
            {0, "Error while reading RIFF header", op.numbers.riffHeader, 0},        // empty file
            {11, "Error while reading RIFF header", op.numbers.riffHeader, 0},       // inside the RIFF header
            {17, "Format chunk corrupted", op.numbers.fmtCorrupted, 12},             // inside the fmt header
            {30, "Error while reading format chunk", op.numbers.fmtBody, 20},        // inside the fmt body
            {39, "Data chunk corrupted", op.numbers.dataCorrupted, op.dataHeaderAt}, // inside the data header
        };
        const Bytes source = SourceFor(op);
        ExpectSourceCutFailures(UnderTest(op), source, RunOperation(source, op.run), cuts);

        // The operation's own cases, cut inside the RIFF header, the `fmt `
        // header, the format body and the `data` header.
        const HeaderReadNumbers numbers{op.numbers.riffHeader, op.numbers.fmtCorrupted, op.numbers.fmtBody,
                                        op.numbers.dataCorrupted};
        for (const OwnCase& c : op.own) {
            SCOPED_TRACE(c.name);
            const Bytes written = c.written.empty() ? RunOperation(Call(op, c), c.source) : c.written;
            ExpectSourceCutFailures(Call(op, c), c.source, written,
                                    HeaderCuts(numbers, c.sourceDataAt + 4, c.writtenDataAt));
        }
    }
}

TEST(Destination, FormatReadFailureAfterDataFirstWritesNoDataHeader)
{
    // Layout data 12..(20 + body), LIST, fmt last: the fmt body is cut short,
    // so only the RIFF header and the fmt header reach the destination.
    for (const Operation& op : Operations()) {
        if (!op.readsSource)
            continue;
        const Bytes source = SourceFor(op, true);
        const SourceCut cut[] = {{source.size() - 4, "Error while reading format chunk", op.numbers.fmtBody, 20}};
        ExpectSourceCutFailures(UnderTest(op), source, RunOperation(source, op.run), cut);
    }
}
