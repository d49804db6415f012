#pragma once

// Helpers of the fault tests: the writing operations with the sources that
// get their bits, a lowered file size limit that stands for a full disk, and
// a pipe that takes a destination in without any disk space.

#include "tests/support/FileSizeLimit.h"
#include "tests/support/WaveAssertions.h"
#include "tests/support/WaveBuilder.h"
#include "wave/WaveFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace sonaris::test {

// One writing operation and the source format that Analyse grants its bit to.
struct FaultOperation {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint32_t bit; // 0: the operation tests no bit
    int (*run)(WaveFile&, const std::string&);
    // Numbers of its messages: destination names the source, `fmt ` header
    // and `data` header not as read before.
    int destIsSource;
    int fmtCorrupted;
    int dataCorrupted;
};

// The second signal of Mixing.
inline const Bytes& FaultOverlay()
{
    static const Bytes overlay = SampleBytes(Noise(300, 17, 4000));
    return overlay;
}

inline const std::vector<FaultOperation>& WritingOperations()
{
    static const std::vector<FaultOperation> operations = {
        {"ExtractChunks", 1, 8000, CanExtractChunks,
         [](WaveFile& w, const std::string& d) { return w.ExtractChunks(d); }, 2, 6, 9},
        {"ConvertToMono", 2, 8000, CanConvertToMono,
         [](WaveFile& w, const std::string& d) { return w.ConvertToMono(d); }, 2, 6, 9},
        {"AdjustLevel", 1, 8000, CanAdjustLevel, [](WaveFile& w, const std::string& d) { return w.AdjustLevel(d, 2); },
         2, 8, 11},
        {"ConvertToEven", 1, 44100, CanConvertToEven,
         [](WaveFile& w, const std::string& d) { return w.ConvertToEven(d); }, 2, 7, 10},
        {"ConvertTo8kHz", 1, 48000, CanConvertTo8kHz,
         [](WaveFile& w, const std::string& d) { return w.ConvertTo8kHz(d); }, 2, 13, 16},
        {"Filter", 1, 8000, CanFilter, [](WaveFile& w, const std::string& d) { return w.Filter(d, 3600, 0, 20, 0); }, 2,
         6, 9},
        {"Mixing", 1, 8000, 0,
         [](WaveFile& w, const std::string& d) {
             return w.Mixing(d, FaultOverlay().data(), static_cast<uint32_t>(FaultOverlay().size()), 60, 1000);
         },
         1, 5, 8},
        {"ConvertToALaw", 1, 8000, CanConvertToALaw,
         [](WaveFile& w, const std::string& d) { return w.ConvertToALaw(d); }, 2, 6, 9},
        {"AddSpecChunk", 1, 8000, CanAddSpecChunk,
         [](WaveFile& w, const std::string& d) { return w.AddSpecChunk(d, 0x01020304); }, 2, 6, 9},
    };
    return operations;
}

// A source for `op`: its format, a further chunk so that ExtractChunks has
// work, and `frames` frames of loud noise over several blocks. The body comes
// last, at FaultBodyOffset, so that cutting the file anywhere in the body
// leaves every chunk header in place.
inline constexpr size_t FaultBodyOffset = 12 + 8 + 16 + 8 + 6 + 8;

inline Bytes FaultSource(const FaultOperation& op, size_t frames = 20000, uint32_t seed = 0)
{
    return WaveBuilder()
        .Pcm(op.channels, op.rate)
        .Chunk("LIST", Bytes(6, 'L'))
        .Data(Noise(frames * op.channels, op.rate + op.channels + seed, 20000))
        .Build();
}

// A pipe whose writing end has a path (/proc/self/fd/N) that an operation can
// take as its destination. A thread reads everything that arrives and keeps
// the count, the first bytes and the last bytes: a destination of gigabytes
// costs no disk.
class PipeSink {
public:
    static constexpr size_t Kept = 64;

    PipeSink()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2");
        readEnd_ = fds[0];
        writeEnd_ = fds[1];
        // A larger pipe lets the operation write many blocks per wake-up of
        // the reader; without it the pipe, not the operation, sets the pace.
        fcntl(writeEnd_, F_SETPIPE_SZ, 1 << 20);
        reader_ = std::thread([this] { Drain(); });
    }
    ~PipeSink()
    {
        Finish();
        close(readEnd_);
    }
    PipeSink(const PipeSink&) = delete;
    PipeSink& operator=(const PipeSink&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(writeEnd_); }

    // Closes our writing end and waits for the reader to see the end of the
    // data (the operation has closed its own end by then).
    void Finish()
    {
        if (writeEnd_ >= 0) {
            close(writeEnd_);
            writeEnd_ = -1;
        }
        if (reader_.joinable())
            reader_.join();
    }

    uint64_t count() const { return count_; }
    const Bytes& head() const { return head_; }
    const Bytes& tail() const { return tail_; }

private:
    void Drain()
    {
        std::vector<uint8_t> block(1 << 20);
        for (;;) {
            const ssize_t got = read(readEnd_, block.data(), block.size());
            if (got <= 0)
                break;
            const auto n = static_cast<size_t>(got);
            count_ += n;
            if (head_.size() < Kept)
                head_.insert(head_.end(), block.begin(),
                             block.begin() + static_cast<long>(std::min(n, Kept - head_.size())));
            tail_.insert(tail_.end(), block.begin(), block.begin() + static_cast<long>(n));
            if (tail_.size() > Kept)
                tail_.erase(tail_.begin(), tail_.end() - static_cast<long>(Kept));
        }
    }

    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::thread reader_;
    uint64_t count_ = 0;
    Bytes head_;
    Bytes tail_;
};

} // namespace sonaris::test
