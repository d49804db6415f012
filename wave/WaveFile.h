#pragma once

#include "FileHandle.h"
#include "PcmBody.h"
#include "WaveFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace sonaris {

// Bits of WaveFile::allowedOps: which one operation an analysed source is
// ready for. A type of their own, so that the bit IsOpen is not a loose
// number beside every IsOpen() of the file handles.
enum AllowedOp : uint32_t {
    IsOpen = 0x0001,
    CanExtractChunks = 0x0002,
    CanConvertToMono = 0x0004,
    CanAdjustLevel = 0x0008,
    CanConvertTo8kHz = 0x0010,
    CanConvertToEven = 0x0020,
    CanConvertToALaw = 0x0040,
    CanFilter = 0x0080,
    CanAddSpecChunk = 0x0100,
};

// Every loop over sample data moves at most this many bytes at a time.
inline constexpr size_t BlockSize = 15360;
// The work buffers are a little longer than a block, so that an incomplete
// sample at the end of a block can be completed with zero bytes in place.
inline constexpr size_t WorkBufferSize = BlockSize + 8;
inline constexpr size_t MaxChunks = 16;

struct ChunkEntry {
    std::array<char, 4> id{};
    uint32_t offset = 0; // file offset of the chunk's 8-byte header
    uint32_t size = 0;   // body size from the header
};

// A memory copy of a range of a data body, owned by the caller.
struct DataBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;
    explicit operator bool() const { return bytes != nullptr; }
    const uint8_t* data() const { return bytes.get(); }
};

// The headers of a WAVE file in its plain layout: the RIFF header, the
// format chunk with the first `formatBytes` bytes (16 or 18) of `format`,
// `chunk` (a whole chunk, header and body) after it, and the header of a data
// chunk of `dataBytes` bytes. The RIFF size counts exactly these chunks.
std::vector<uint8_t> PlainWaveHeaders(const WaveFormat& format, uint32_t formatBytes, std::span<const uint8_t> chunk,
                                      uint32_t dataBytes);

// One RIFF/WAVE source opened for reading, and the file-to-file operations on
// its audio. Every operation returns 1 on success and 0 on failure and leaves
// the reason in lastError ("Operation: what failed (n)"); nothing throws.
// An operation that tests a bit of allowedOps leaves only IsOpen behind, so the
// file it writes must be opened and analysed again before the next step.
class WaveFile : public PcmBody {
public:
    WaveFile();
    ~WaveFile() override;
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // A result of 0 means the step failed and lastError says why, so every
    // caller must look at it.
    [[nodiscard]] int Open(const std::string& path);
    // Opens a file whose data chunk runs to the end of the file (its stated
    // size 0, 0xFFFFFFFF or beyond what the file holds: written to a pipe, or
    // left by a recorder that died) as if it stated `bodyBytes`, at most what
    // the file holds after the chunk's header: the chunks before it as Open
    // reads them, none after it.
    [[nodiscard]] int OpenToEnd(const std::string& path, uint32_t bodyBytes);
    // Open or OpenToEnd (with `bodyToEnd`) of `path` already open as `file`,
    // which the source then keeps: a file that has been looked at is not
    // opened again.
    [[nodiscard]] int OpenFrom(FileHandle file, const std::string& path,
                               std::optional<uint32_t> bodyToEnd = std::nullopt);
    [[nodiscard]] int Analyse(int& formatRead);
    void Close();
    uint32_t GetDataSize() const { return dataSize; }

    [[nodiscard]] int ExtractChunks(const std::string& dest);
    [[nodiscard]] DataBuffer GetData(uint32_t from, uint32_t to);
    [[nodiscard]] int WritePcm16_8kHz_Mono(const std::string& dest, const uint8_t* bytes, uint32_t length);

    [[nodiscard]] int ConvertToMono(const std::string& dest);
    [[nodiscard]] int AdjustLevel(const std::string& dest, int levelIndex);
    [[nodiscard]] int ConvertToEven(const std::string& dest);
    [[nodiscard]] int ConvertTo8kHz(const std::string& dest);
    [[nodiscard]] int Filter(const std::string& dest, uint32_t f1, uint32_t f2, uint32_t order, int window);
    // `overlay` holds `overlayLen` bytes of 16-bit little-endian samples.
    [[nodiscard]] int Mixing(const std::string& dest, const uint8_t* overlay, uint32_t overlayLen, uint32_t reduction,
                             uint32_t delay);
    [[nodiscard]] int ConvertToALaw(const std::string& dest);

    // The data body of an open file, for a caller that processes it itself:
    // RewindBody goes to the start of the body; ReadBody then reads up to
    // `size` bytes of what the file holds of it (dataHeld) and returns how
    // many it read, fewer only at the end of the body or on a read error.
    [[nodiscard]] bool RewindBody() override;
    size_t ReadBody(uint8_t* bytes, size_t size) override;
    // What the file holds of the body (dataHeld bytes) in memory, to be read
    // in place; not Mapped where the system gives no view of it (a pipe, a
    // device), and the caller then reads it with ReadBody.
    FileView ViewBody() const override;
    const WaveFormat& BodyFormat() const override { return format; }
    uint32_t BodyBytes() const override { return dataHeld; }
    uint32_t FormatChunkBytes() const override { return fmtSize; }
    [[nodiscard]] int AddSpecChunk(const std::string& dest, uint32_t value);

    std::string fileName;
    std::string lastError;
    // The system's reason behind the last failure to open the source or to
    // create, write or close a destination ("No space left on device"), for
    // callers that tell a user what happened; empty otherwise.
    std::error_code systemError;
    uint32_t allowedOps = 0;
    WaveFormat format;
    uint32_t riffSize = 0;
    uint32_t fmtPos = 0;
    uint32_t dataPos = 0;
    uint32_t fmtSize = 0;
    uint32_t dataSize = 0;
    // The bytes of the data body that the file holds: dataSize, or less when
    // the file ends first (a recorder that died, a stream whose length was
    // not known, 0xFFFFFFFF). The operations read and state this body, never
    // more; dataSize keeps the header's value.
    uint32_t dataHeld = 0;
    uint32_t otherChunksSize = 0;
    uint32_t otherChunksCount = 0;
    std::array<ChunkEntry, MaxChunks> chunkDirectory{};

    // What one writing operation calls its failures: its name, the bit it
    // requires, and the numbers of the failure points that the shared
    // destination sequence reports on its behalf.
    struct OperationMessages {
        const char* name;
        uint32_t requiredBit; // 0: the operation tests no bit
        int illegalCall;
        int destIsSource;
        int destNotCreatable;
        int riffHeader;
        int fmtPositioning;
        int fmtCorrupted;
        int fmtBody;
        int dataPositioning;
        int dataCorrupted;
        int writeError;
        int readError; // the body ended before what the headers state
    };

    // How one operation changes the headers it copies. Unset fields are copied;
    // the RIFF size always counts exactly the chunks written.
    struct HeaderPlan {
        // Applied to the first min(fmtSize, 18) bytes of the format body as read.
        void (*editFormat)(WaveFormat&) = nullptr;
        // The format chunk is written as exactly 18 bytes (size field 18),
        // whatever its length in the source.
        bool formatOf18Bytes = false;
        // A whole chunk (header and body) written between `fmt ` and `data`.
        std::span<const uint8_t> chunkAfterFormat;
        // The body the operation writes: the size of the `data` chunk.
        uint32_t dataSize = 0;
    };

private:
    [[nodiscard]] int OpenSource(FileHandle file, const std::string& path, std::optional<uint32_t> bodyToEnd);
    void Reset();
    int Fail(const char* operation, const char* what, int number);
    int Fail(const OperationMessages& m, const char* what, int number) { return Fail(m.name, what, number); }

    // The destination sequence shared by every writing operation:
    // BeginDestination tests the required bit, refuses a destination that is
    // the source and opens it; CopyHeaders reads the source headers again and
    // writes each one, changed by the plan, right after reading it. Then the
    // body is pumped through the operation's kernel and FinishDestination
    // closes the file. Every failure closes the destination and keeps what was
    // written.
    [[nodiscard]] bool BeginDestination(const std::string& dest, const OperationMessages& m);
    // The two halves of BeginDestination, for an operation that refuses its
    // own arguments in between: before the destination is touched, so that a
    // refused call leaves an existing file as it was.
    [[nodiscard]] bool TakeRequiredBit(const OperationMessages& m);
    [[nodiscard]] bool OpenDestination(const std::string& dest, const OperationMessages& m);
    [[nodiscard]] bool CopyHeaders(const OperationMessages& m, const HeaderPlan& plan);
    // The RIFF size of a destination with the plan's headers and a body of
    // `bodyBytes` bytes: everything after the size field.
    uint64_t RiffSizeOf(const HeaderPlan& plan, uint64_t bodyBytes) const;
    // The held body in whole units of `unit` bytes (a sample, a frame).
    uint32_t HeldUnits(uint32_t unit) const { return dataHeld - dataHeld % unit; }
    // At most `bytes`, in whole units, such that a destination with the plan's
    // headers and a body of that length still states its RIFF size in 32 bits.
    uint32_t FitBody(const HeaderPlan& plan, uint32_t bytes, uint32_t unit) const;
    [[nodiscard]] bool WriteDestination(const void* bytes, size_t size, const OperationMessages& m);
    [[nodiscard]] int FinishDestination(const OperationMessages& m);
    int AbandonDestination();
    bool IsSource(const std::string& dest, const FileHandle& candidate) const;

    // Positions the source at the start of the data body.
    [[nodiscard]] bool SeekBody();
    // Reads the next block of the data body, at most `limit` bytes and never
    // beyond dataHeld; 0 at the end or on an error. The four bytes after the
    // block are zeroed, so an incomplete sample reads its missing bytes as 0.
    size_t ReadBodyBlock(size_t limit);
    // Moves `bytes` bytes of the body through `kernel` block by block and
    // writes what the kernel returns. The kernel is called with the block in
    // readBuffer and returns the bytes to write. A body that ends first (the
    // file changed under the object) fails with the read error.
    template <typename Kernel>
    [[nodiscard]] bool PumpBody(uint64_t bytes, size_t blockLimit, const OperationMessages& m, Kernel&& kernel);
    // Copies `bytes` bytes of the body unchanged.
    [[nodiscard]] bool CopyBody(uint64_t bytes, const OperationMessages& m);
    // Keeps the system's reason for the failure just seen.
    void NoteSystemError();

    int16_t* ReadSamples() { return readBuffer_.get(); }
    int16_t* WriteSamples() { return writeBuffer_.get(); }
    uint8_t* ReadBytes() { return reinterpret_cast<uint8_t*>(readBuffer_.get()); }
    uint8_t* WriteBytes() { return reinterpret_cast<uint8_t*>(writeBuffer_.get()); }

    FileHandle sourceHandle_;
    FileHandle destHandle_;
    uint32_t bodyLeft_ = 0;
    // Held as 16-bit samples so that sample loops need no casts; headers use
    // the same storage byte by byte.
    std::unique_ptr<int16_t[]> readBuffer_;
    std::unique_ptr<int16_t[]> writeBuffer_;
};

} // namespace sonaris
