// The destination sequence that every writing operation shares: the required
// bit and its reset to IsOpen, refusing the source as destination, creating
// the destination, re-reading and writing the headers in the order RIFF, fmt,
// data, write errors, and what stays on disk after a failure.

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

std::string Message(const Operation& op, const char* what, int number)
{
    return std::string(op.name) + ": " + what + " (" + std::to_string(number) + ")";
}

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

bool OpenAndAnalyse(WaveFile& wave, const std::string& path)
{
    int formatRead = 0;
    if (wave.Open(path) != 1 || wave.Analyse(formatRead) != 1) {
        ADD_FAILURE() << "cannot prepare " << path << ": " << wave.lastError;
        return false;
    }
    return true;
}

// What the operation writes from an intact source.
Bytes ReferenceOutput(const Operation& op, const Bytes& source, const TempDir& dir)
{
    WriteFile(dir / "reference-source.wav", source);
    WaveFile wave;
    if (!OpenAndAnalyse(wave, dir / "reference-source.wav"))
        return {};
    EXPECT_EQ(op.run(wave, dir / "reference.wav"), 1) << wave.lastError;
    return ReadFile(dir / "reference.wav");
}

// Lowers the largest file this process may write, so that writes beyond
// `bytes` fail (EFBIG) instead of raising SIGXFSZ, until the guard ends.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = SIG_DFL;
};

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
        TempDir dir;
        WriteFile(dir / "src.wav", SourceFor(op));
        WaveFile wave;
        ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
        wave.allowedOps = kAllBits & ~op.bit;
        EXPECT_EQ(op.run(wave, dir / "out.wav"), 0);
        EXPECT_EQ(wave.lastError, Message(op, "Illegal function call", 1));
        EXPECT_EQ(wave.allowedOps, IsOpen);
        EXPECT_FALSE(fs::exists(dir / "out.wav"));
    }
}

TEST(Destination, SecondBitTestingOperationInARowFails)
{
    for (const auto& op : kOperations) {
        if (op.bit == 0)
            continue;
        SCOPED_TRACE(op.name);
        TempDir dir;
        WriteFile(dir / "src.wav", SourceFor(op));
        WaveFile wave;
        ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
        ASSERT_EQ(op.run(wave, dir / "first.wav"), 1) << wave.lastError;
        EXPECT_EQ(wave.allowedOps, IsOpen);
        const Bytes first = ReadFile(dir / "first.wav");

        EXPECT_EQ(op.run(wave, dir / "second.wav"), 0);
        EXPECT_EQ(wave.lastError, Message(op, "Illegal function call", 1));
        EXPECT_EQ(wave.allowedOps, IsOpen);
        EXPECT_FALSE(fs::exists(dir / "second.wav"));
        // Nor does the refused call touch an existing destination.
        EXPECT_EQ(op.run(wave, dir / "first.wav"), 0);
        EXPECT_EQ(ReadFile(dir / "first.wav"), first);
    }
}

TEST(Destination, RefusedOperationStillClearsTheOtherBits)
{
    TempDir dir;
    WriteFile(dir / "src.wav", PcmFile(1, 8000, Noise(100)));
    WaveFile wave;
    ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
    ASSERT_NE(wave.allowedOps & CanConvertToALaw, 0u);
    EXPECT_EQ(wave.ConvertToMono(dir / "mono.wav"), 0);
    EXPECT_EQ(wave.lastError, "ConvertToMono: Illegal function call (1)");
    EXPECT_EQ(wave.allowedOps, IsOpen);
    EXPECT_EQ(wave.ConvertToALaw(dir / "alaw.wav"), 0);
    EXPECT_EQ(wave.lastError, "ConvertToALaw: Illegal function call (1)");
    EXPECT_FALSE(fs::exists(dir / "alaw.wav"));
}

TEST(Destination, BitSetByCallerAllowsOperation)
{
    for (const auto& op : kOperations) {
        if (op.bit == 0)
            continue;
        SCOPED_TRACE(op.name);
        TempDir dir;
        WriteFile(dir / "src.wav", SourceFor(op));
        WaveFile wave;
        ASSERT_EQ(wave.Open(dir / "src.wav"), 1);
        wave.allowedOps |= op.bit;
        EXPECT_EQ(op.run(wave, dir / "out.wav"), 1) << wave.lastError;
        EXPECT_EQ(wave.allowedOps, IsOpen);
    }
}

TEST(Destination, OperationsWithoutBitLeaveAllowedOpsAlone)
{
    for (const auto& op : kOperations) {
        if (op.bit != 0)
            continue;
        SCOPED_TRACE(op.name);
        TempDir dir;
        WriteFile(dir / "src.wav", SourceFor(op));
        WaveFile wave;
        ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
        const uint32_t bits = wave.allowedOps;
        EXPECT_EQ(op.run(wave, dir / "out.wav"), 1) << wave.lastError;
        EXPECT_EQ(wave.allowedOps, bits);
        EXPECT_EQ(op.run(wave, dir / "missing/out.wav"), 0);
        EXPECT_EQ(wave.allowedOps, bits);
    }
}

// ---- Destination that names the source ---------------------------------------------

TEST(Destination, RefusesEverySpellingOfTheSource)
{
    for (const auto& op : kOperations) {
        TempDir dir;
        const Bytes source = SourceFor(op);
        WriteFile(dir / "src.wav", source);
        fs::create_hard_link(dir / "src.wav", dir / "hard.wav");
        fs::create_symlink(dir / "src.wav", dir / "soft.wav");
        fs::create_directory(dir / "sub");
        const std::string spellings[] = {
            dir / "src.wav",
            dir / "hard.wav",
            dir / "soft.wav",
            (dir.path() / "." / "src.wav").string(),
            (dir.path() / "sub" / ".." / "src.wav").string(),
        };
        for (const auto& dest : spellings) {
            SCOPED_TRACE(testing::Message() << op.name << " into " << dest);
            WaveFile wave;
            ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
            const uint32_t bits = wave.allowedOps;
            EXPECT_EQ(op.run(wave, dest), 0);
            EXPECT_EQ(wave.lastError, Message(op, "Cannot open destination file", op.destIsSource));
            EXPECT_EQ(wave.allowedOps, op.bit != 0 ? IsOpen : bits);
            EXPECT_EQ(ReadFile(dir / "src.wav"), source);
        }
    }
}

TEST(Destination, ReportsDestinationThatCannotBeCreated)
{
    for (const auto& op : kOperations) {
        SCOPED_TRACE(op.name);
        TempDir dir;
        WriteFile(dir / "src.wav", SourceFor(op));
        WaveFile wave;
        ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
        EXPECT_EQ(op.run(wave, dir / "missing/out.wav"), 0);
        EXPECT_EQ(wave.lastError, Message(op, "Cannot open destination file", op.destNotCreatable));
        EXPECT_FALSE(fs::exists(dir / "missing"));
    }
}

// ---- Writing -------------------------------------------------------------------------

TEST(Destination, WritesHeadersInRiffFormatDataOrder)
{
    for (const auto& op : kOperations) {
        if (!op.readsSource)
            continue;
        SCOPED_TRACE(op.name);
        TempDir dir;
        const Bytes expected = ReferenceOutput(op, SourceFor(op), dir);
        WriteFile(dir / "src.wav", SourceFor(op, true));
        WaveFile wave;
        ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
        ASSERT_EQ(op.run(wave, dir / "out.wav"), 1) << wave.lastError;
        const Bytes out = ReadFile(dir / "out.wav");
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
        TempDir dir;
        const Bytes source = SourceFor(op);
        WriteFile(dir / "src.wav", source);
        WaveFile wave;
        ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
        ASSERT_EQ(op.run(wave, dir / "fresh.wav"), 1) << wave.lastError;
        ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
        WriteFile(dir / "old.wav", Bytes(100000, 0xEE));
        ASSERT_EQ(op.run(wave, dir / "old.wav"), 1) << wave.lastError;
        EXPECT_EQ(ReadFile(dir / "old.wav"), ReadFile(dir / "fresh.wav"));
    }
}

TEST(Destination, ReportsWriteErrors)
{
    for (const auto& op : kOperations) {
        SCOPED_TRACE(op.name);
        TempDir dir;
        WriteFile(dir / "src.wav", SourceFor(op));
        WaveFile wave;
        ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
        EXPECT_EQ(op.run(wave, "/dev/full"), 0);
        EXPECT_EQ(wave.lastError, Message(op, "Error while writing destination file", op.writeError));
        // The source stays usable.
        ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
        EXPECT_EQ(op.run(wave, dir / "out.wav"), 1) << wave.lastError;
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
        const Bytes source = SourceFor(op);
        Bytes reference;
        if (op.readsSource) {
            TempDir dir;
            reference = ReferenceOutput(op, source, dir);
        }
        for (const size_t limit : limits) {
            SCOPED_TRACE(testing::Message() << op.name << ", limit " << limit);
            TempDir dir;
            WriteFile(dir / "src.wav", source);
            WaveFile wave;
            ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
            int result = -1;
            {
                FileSizeLimit guard(limit);
                result = op.run(wave, dir / "out.wav");
            }
            EXPECT_EQ(result, 0);
            EXPECT_EQ(wave.lastError, Message(op, "Error while writing destination file", op.writeError));
            const Bytes out = ReadFile(dir / "out.wav");
            EXPECT_LE(out.size(), limit);
            if (op.readsSource) {
                ASSERT_LE(out.size(), reference.size());
                EXPECT_EQ(out, Bytes(reference.begin(), reference.begin() + static_cast<long>(out.size())));
            }
        }
    }
}

TEST(Destination, ClearsLastErrorOnSuccess)
{
    for (const auto& op : kOperations) {
        SCOPED_TRACE(op.name);
        TempDir dir;
        WriteFile(dir / "src.wav", SourceFor(op));
        WaveFile wave;
        ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
        wave.lastError = "stale";
        EXPECT_EQ(op.run(wave, dir / "out.wav"), 1);
        EXPECT_EQ(wave.lastError, "");
    }
}

TEST(Destination, SourceStaysOpenAndUnchanged)
{
    for (const auto& op : kOperations) {
        SCOPED_TRACE(op.name);
        TempDir dir;
        const Bytes source = SourceFor(op);
        WriteFile(dir / "src.wav", source);
        WaveFile wave;
        ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
        ASSERT_EQ(op.run(wave, dir / "first.wav"), 1) << wave.lastError;
        EXPECT_EQ(ReadFile(dir / "src.wav"), source);
        // Analysed again without a new Open, the source is good for one more
        // operation, which writes the same file.
        int formatRead = 0;
        ASSERT_EQ(wave.Analyse(formatRead), 1) << wave.lastError;
        ASSERT_EQ(op.run(wave, dir / "second.wav"), 1) << wave.lastError;
        EXPECT_EQ(ReadFile(dir / "second.wav"), ReadFile(dir / "first.wav"));
    }
}

TEST(Destination, ChainsIntoTheNextOperation)
{
    // Extract, open the result, analyse, convert to A-law on the same object.
    TempDir dir;
    WaveBuilder().Pcm(1, 8000).Chunk("LIST", Bytes(6, 'x')).Data(Noise(50)).WriteTo(dir / "src.wav");
    WaveFile wave;
    ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
    ASSERT_EQ(wave.ExtractChunks(dir / "plain.wav"), 1) << wave.lastError;
    ASSERT_TRUE(OpenAndAnalyse(wave, dir / "plain.wav"));
    EXPECT_EQ(wave.allowedOps & CanExtractChunks, 0u);
    EXPECT_EQ(wave.ConvertToALaw(dir / "alaw.wav"), 1) << wave.lastError;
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
        const uint32_t afterFormat = op.dataHeaderAt;
        const struct Cut {
            const char* where;
            size_t size;
            int number;
            const char* what;
            size_t written;
        } cuts[] = {
            {"empty file", 0, op.riffHeader, "Error while reading RIFF header", 0},
            {"inside the RIFF header", 11, op.riffHeader, "Error while reading RIFF header", 0},
            {"inside the fmt header", 17, op.fmtCorrupted, "Format chunk corrupted", 12},
            {"inside the fmt body", 30, op.fmtBody, "Error while reading format chunk", 20},
            {"inside the data header", 39, op.dataCorrupted, "Data chunk corrupted", afterFormat},
        };
        const Bytes source = SourceFor(op);
        Bytes reference;
        {
            TempDir dir;
            reference = ReferenceOutput(op, source, dir);
        }
        for (const auto& cut : cuts) {
            SCOPED_TRACE(testing::Message() << op.name << ", cut " << cut.where);
            TempDir dir;
            ASSERT_GE(reference.size(), cut.written);
            WriteFile(dir / "src.wav", source);
            WaveFile wave;
            ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
            WriteFile(dir / "src.wav", Bytes(source.begin(), source.begin() + static_cast<long>(cut.size)));
            EXPECT_EQ(op.run(wave, dir / "out.wav"), 0);
            EXPECT_EQ(wave.lastError, Message(op, cut.what, cut.number));
            ASSERT_TRUE(fs::exists(dir / "out.wav"));
            EXPECT_EQ(ReadFile(dir / "out.wav"), Bytes(reference.begin(), reference.begin() + static_cast<long>(cut.written)));
        }
    }
}

TEST(Destination, FormatReadFailureAfterDataFirstWritesNoDataHeader)
{
    // Layout data 12..(20 + body), LIST, fmt last: the fmt body is cut short,
    // so only the RIFF header and the fmt header reach the destination.
    for (const auto& op : kOperations) {
        if (!op.readsSource)
            continue;
        SCOPED_TRACE(op.name);
        TempDir dir;
        const Bytes source = SourceFor(op, true);
        const Bytes reference = ReferenceOutput(op, source, dir);
        WriteFile(dir / "src.wav", source);
        WaveFile wave;
        ASSERT_TRUE(OpenAndAnalyse(wave, dir / "src.wav"));
        WriteFile(dir / "src.wav", Bytes(source.begin(), source.end() - 4));
        EXPECT_EQ(op.run(wave, dir / "out.wav"), 0);
        EXPECT_EQ(wave.lastError, Message(op, "Error while reading format chunk", op.fmtBody));
        EXPECT_EQ(ReadFile(dir / "out.wav"), Bytes(reference.begin(), reference.begin() + 20));
    }
}
