// Sizes at the edge of 32 bits: a data size of 0xFFFFFFFF on a small file,
// and sparse sources of more than 4 GiB (made with ftruncate, so they cost no
// disk), whose destinations go into a pipe instead of onto the disk.

#include "FaultSupport.h"
#include "wave/ALaw.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>

using namespace sonaris;
using namespace sonaris::test;

namespace {

constexpr uint32_t kMaxSize = 0xFFFFFFFF;

// The declared size and the bytes present of the `data` chunk of a written file.
struct DataChunk {
    bool found = false;
    uint32_t declared = 0;
    size_t present = 0;
};

DataChunk FindData(const Bytes& file)
{
    DataChunk chunk;
    for (uint64_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = GetU32(file, static_cast<size_t>(at) + 4);
        if (std::equal(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4, "data")) {
            chunk.found = true;
            chunk.declared = size;
            chunk.present = static_cast<size_t>(std::min<uint64_t>(size, file.size() - at - 8));
            return chunk;
        }
        at += 8 + uint64_t{size};
    }
    return chunk;
}

struct HugeDataCase {
    const char* operation;
    size_t present; // body bytes written, and stated
};

TEST(LargeSource, DataSizeOfFourGiBOnASmallFileIsReadAsFarAsTheFileGoes)
{
    // 2000 frames present, 0xFFFFFFFF bytes declared, as a stream's WAVE
    // says. Every operation reads the body the file holds and states in its
    // header exactly the body it writes.
    const HugeDataCase cases[] = {
        {"ExtractChunks", 4000},
        {"ConvertToMono", 4000},
        {"AdjustLevel", 4000},
        {"ConvertToEven", 24 * ((4000 - 2) / 22)}, // whole groups of 11 samples after the first
        {"ConvertTo8kHz", 666},
        {"Filter", 4000},
        {"Mixing", 4000},
        {"ConvertToALaw", 2000},
        {"AddSpecChunk", 4000},
    };
    for (const HugeDataCase& c : cases) {
        const auto& ops = WritingOperations();
        const auto op =
            std::find_if(ops.begin(), ops.end(), [&](const auto& o) { return c.operation == std::string(o.name); });
        ASSERT_NE(op, ops.end());
        SCOPED_TRACE(op->name);
        const Bytes source = WaveBuilder()
                                 .Pcm(op->channels, op->rate)
                                 .Chunk("LIST", Bytes(6, 'L'))
                                 .DataBytes(SampleBytes(Noise(2000 * op->channels, 4, 20000)), kMaxSize)
                                 .Build();
        const TempPaths p;
        WriteFile(p.src, source);
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, p.src));
        EXPECT_EQ(wave.GetDataSize(), kMaxSize);
        EXPECT_EQ(op->run(wave, p.dst), 1) << wave.lastError;
        EXPECT_EQ(ReadFile(p.src), source);
        const Bytes out = ReadFile(p.dst);
        const DataChunk data = FindData(out);
        ASSERT_TRUE(data.found);
        EXPECT_EQ(data.declared, c.present);
        EXPECT_EQ(data.present, c.present);
        EXPECT_TRUE(StatesItsLength(out));
    }
}

TEST(LargeSource, GetDataOnAFourGiBDataSizeGivesWhatIsThere)
{
    const Bytes body = SampleBytes(Noise(2000, 9));
    const TempPaths p;
    WaveBuilder().Pcm(1, 8000).DataBytes(body, kMaxSize).WriteTo(p.src);
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    const DataBuffer whole = wave.GetData(0, 0);
    ASSERT_TRUE(whole) << wave.lastError;
    EXPECT_EQ(Bytes(whole.data(), whole.data() + whole.size), body);
    // A range beyond what the file holds is outside the body.
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    EXPECT_FALSE(wave.GetData(0, 4002));
    EXPECT_EQ(wave.lastError, "GetData: Illegal parameter (2)");

    int formatRead = 0;
    ASSERT_EQ(wave.Analyse(formatRead), 1);
    const DataBuffer part = wave.GetData(100, 4000);
    ASSERT_TRUE(part) << wave.lastError;
    EXPECT_EQ(Bytes(part.data(), part.data() + part.size), Slice(body, 100, 4000));
}

// A sparse file: the 44-byte header of a mono PCM file at `rate` whose data
// chunk declares `dataSize` bytes, a body of zeros except `head` at its start
// and `tail` at its end, and after the body a further chunk that starts
// beyond every 32-bit offset.
class SparseSource {
public:
    SparseSource(const std::string& path, uint32_t rate, uint32_t dataSize, const Bytes& head, const Bytes& tail)
        : path_(path), dataSize_(dataSize)
    {
        Bytes header = WaveHeader(kMaxSize, FormatBody(1, 1, rate, 16), dataSize);
        header.insert(header.end(), head.begin(), head.end());
        WriteFile(path, header);
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0)
            throw std::runtime_error("cannot open " + path);
        const uint64_t end = 44 + uint64_t{dataSize};
        bool written = ::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(end - tail.size())) ==
                       static_cast<ssize_t>(tail.size());
        const uint8_t list[12] = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'x', 'x', 'x', 'x'};
        written = written && ::pwrite(fd, list, sizeof list, static_cast<off_t>(end)) == sizeof list;
        written = ::close(fd) == 0 && written;
        if (!written)
            throw std::runtime_error("cannot write " + path);
    }

    uint64_t size() const { return 44 + uint64_t{dataSize_} + 12; }

private:
    std::string path_;
    uint32_t dataSize_;
};

// The pipe of PipeSink gets no reader after a failure; a write into it must
// fail rather than end the test program.
class IgnoreBrokenPipes {
public:
    IgnoreBrokenPipes() : saved_(std::signal(SIGPIPE, SIG_IGN)) { }
    ~IgnoreBrokenPipes() { std::signal(SIGPIPE, saved_); }
    IgnoreBrokenPipes(const IgnoreBrokenPipes&) = delete;
    IgnoreBrokenPipes& operator=(const IgnoreBrokenPipes&) = delete;

private:
    void (*saved_)(int);
};

TEST(LargeSource, SparseSourceBeyondFourGiBOpensAndConvertsToALaw)
{
    const IgnoreBrokenPipes guard;
    const TempPaths p;
    const std::vector<int16_t> first = Noise(16, 21);
    const std::vector<int16_t> last = Noise(16, 22);
    // 0xFFFFFFFF bytes of data: an odd size, so the last byte is half a sample.
    Bytes tail = SampleBytes(last);
    tail.push_back(0x55);
    const SparseSource sparse(p.src, 8000, kMaxSize, SampleBytes(first), tail);
    ASSERT_GT(std::filesystem::file_size(p.src), uint64_t{1} << 32);

    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    EXPECT_EQ(wave.dataSize, kMaxSize);
    // The chunk after the body starts beyond any 32-bit offset: not walked.
    EXPECT_EQ(wave.otherChunksCount, 0u);
    EXPECT_EQ(wave.chunkDirectory[2].offset, 0u);

    // The last whole samples, read from beyond 4 GiB.
    const uint32_t to = kMaxSize - 1;
    const DataBuffer end = wave.GetData(to - 32, to);
    ASSERT_TRUE(end) << wave.lastError;
    EXPECT_EQ(Bytes(end.data(), end.data() + end.size), SampleBytes(last));

    int formatRead = 0;
    ASSERT_EQ(wave.Analyse(formatRead), 1);
    PipeSink sink;
    ASSERT_EQ(wave.ConvertToALaw(sink.path()), 1) << wave.lastError;
    sink.Finish();
    // RIFF header, 18-byte fmt chunk, data header, one byte per whole sample.
    EXPECT_EQ(sink.count(), 12 + 26 + 8 + uint64_t{kMaxSize / 2});
    ASSERT_EQ(sink.head().size(), PipeSink::Kept);
    EXPECT_EQ(GetU32(sink.head(), 42), kMaxSize / 2);
    Bytes expectedTail(PipeSink::Kept - last.size(), EncodeALaw(0));
    for (int16_t s : last)
        expectedTail.push_back(EncodeALaw(s));
    EXPECT_EQ(sink.tail(), expectedTail);
}

TEST(LargeSource, SparseSourceBeyondFourGiBAtFortyFourKilohertzWritesAConsistentHeaderOrFails)
{
    // 24 output bytes per 22 input bytes: the body of 4 GiB − 1 would become
    // more than 4 GiB, which no 32-bit data size can state. The operation
    // must either refuse, or write a data size that is the body it writes.
    const IgnoreBrokenPipes guard;
    const TempPaths p;
    const SparseSource sparse(p.src, 44100, kMaxSize, SampleBytes(Noise(16, 23)), SampleBytes(Noise(16, 24)));
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, p.src));
    ASSERT_NE(wave.allowedOps & CanConvertToEven, 0u);
    PipeSink sink;
    const int result = wave.ConvertToEven(sink.path());
    sink.Finish();
    if (result == 0) {
        EXPECT_TRUE(wave.lastError.starts_with("ConvertToEven: ")) << wave.lastError;
        return;
    }
    ASSERT_GE(sink.count(), 44u);
    EXPECT_EQ(uint64_t{GetU32(sink.head(), 40)}, sink.count() - 44)
        << "the data size field does not state the body written";
}

} // namespace
