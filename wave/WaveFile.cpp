/*
 * Opens a RIFF/WAVE file, finds its format and data chunks, decides from the format which
 * operations may run, and supplies the steps for writing a changed copy. The calls build on each
 * other: opening records chunk positions and sizes, Analyse reads the format and grants operation
 * bits, BeginDestination spends a bit and opens the output, CopyHeaders writes everything ahead of
 * the samples, the body functions deliver the source's samples, and FinishDestination closes the
 * result. Both handles, the work buffers and bodyLeft_ are shared by these steps, so the file
 * position one step leaves matters to the next. Failures put a numbered message in lastError and
 * come back as 0 or false.
 */
#include "WaveFile.h"

#include "Rate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace sonaris {

namespace {

// The array reference of five chars admits only four-letter literals with their terminator;
// `bytes` must have four readable bytes.
bool HasId(const uint8_t* bytes, const char (&id)[5]) { return std::memcmp(bytes, id, 4) == 0; }

} // namespace

// A failed allocation leaves a null buffer instead of throwing; OpenSource checks for it and
// reports error 1.
WaveFile::WaveFile()
{
    Reset();
    readBuffer_.reset(new (std::nothrow) int16_t[WorkBufferSize / 2]);
    writeBuffer_.reset(new (std::nothrow) int16_t[WorkBufferSize / 2]);
}

WaveFile::~WaveFile() = default;

// Forgets what is known of the source but leaves the handles and buffers alone, so callers close
// the handles themselves.
void WaveFile::Reset()
{
    fileName.clear();
    lastError.clear();
    systemError.clear();
    allowedOps = 0;
    format = WaveFormat{};
    riffSize = 0;
    fmtPos = 0;
    dataPos = 0;
    fmtSize = 0;
    dataSize = 0;
    dataHeld = 0;
    otherChunksSize = 0;
    otherChunksCount = 0;
    chunkDirectory = {};
    bodyLeft_ = 0;
}

void WaveFile::Close()
{
    sourceHandle_.Close();
    destHandle_.Close();
    Reset();
}

// Builds text such as "Open: Cannot open file (2)", cut to 159 characters. The constant 0 lets a
// caller return the failure in one statement, as an int or as false.
int WaveFile::Fail(const char* operation, const char* what, int number)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s: %s (%d)", operation, what, number);
    lastError = text;
    return 0;
}

// The file open before is closed before the path is opened again: a file
// removed meanwhile is gone then, also where the system keeps the name of a
// removed file while it is open.
int WaveFile::Open(const std::string& path)
{
    sourceHandle_.Close();
    return OpenSource(FileHandle::OpenForReading(path), path, std::nullopt);
}

// Here `bodyBytes` takes the place of the size stated in the data chunk, and the chunk walk stops
// at that chunk.
int WaveFile::OpenToEnd(const std::string& path, uint32_t bodyBytes)
{
    sourceHandle_.Close();
    return OpenSource(FileHandle::OpenForReading(path), path, bodyBytes);
}

// A file that cannot seek back to its start is replaced by a closed handle, so OpenSource reports
// it like a file that did not open.
int WaveFile::OpenFrom(FileHandle file, const std::string& path, std::optional<uint32_t> bodyToEnd)
{
    // Read from its start, wherever it was read before.
    if (file.IsOpen() && !file.Seek(0))
        file = FileHandle();
    return OpenSource(std::move(file), path, bodyToEnd);
}

// Shared by all ways of opening. On success only IsOpen is granted; on a failure past the memory
// check the source ends up closed and allowedOps stays 0.
int WaveFile::OpenSource(FileHandle file, const std::string& path, std::optional<uint32_t> bodyToEnd)
{
    constexpr const char* op = "Open";
    if (!readBuffer_ || !writeBuffer_)
        return Fail(op, "Lack of memory", 1);

    sourceHandle_.Close();
    Reset();
    // Set after Reset, which clears it. IsSource later compares destinations with this name.
    fileName = path;

    sourceHandle_ = std::move(file);
    if (!sourceHandle_.IsOpen()) {
        NoteSystemError();
        return Fail(op, "Cannot open file", 2);
    }

    uint8_t header[12];
    if (sourceHandle_.Read(header, sizeof header) != 12 || !HasId(header, "RIFF") || !HasId(header + 8, "WAVE")) {
        sourceHandle_.Close();
        return Fail(op, "Illegal RIFF header format", 3);
    }
    riffSize = ReadU32(header + 4);

    // Walk the chunks. Positions are kept in 64 bits so that a size near
    // 0xFFFFFFFF cannot wrap around to an earlier offset; a position that no
    // 32-bit offset can name lies past the end of any valid file.
    uint64_t position = 12;
    bool fmtSeen = false;
    bool dataSeen = false;
    for (size_t count = 0;; ++count) {
        // Running past the range ends the walk without an error; whether both needed chunks were
        // found is checked after the loop.
        if (position > UINT32_MAX || !sourceHandle_.Seek(position))
            break;
        uint8_t chunk[8];
        const int64_t got = sourceHandle_.Read(chunk, sizeof chunk);
        // Nothing or a single leftover byte counts as the regular end of the file; a header cut
        // off after two to seven bytes is an error.
        if (got == 0 || got == 1)
            break;
        if (got != 8) {
            Fail(op, "Unexpected EOF", 4);
            break;
        }
        const auto offset = static_cast<uint32_t>(position);
        const uint32_t size = ReadU32(chunk + 4);
        ChunkEntry& entry = chunkDirectory[count];
        std::memcpy(entry.id.data(), chunk, 4);
        entry.offset = offset;
        entry.size = size;
        // Checked after the entry is stored: filling the last directory slot is already the error,
        // which keeps `count` inside the array on every pass.
        if (count + 1 == MaxChunks) {
            Fail(op, "Too many chunks", 8);
            break;
        }
        if (HasId(chunk, "fmt ")) {
            if (fmtSeen) {
                Fail(op, "Secondary format chunk detected", 5);
                break;
            }
            fmtSeen = true;
            fmtPos = offset;
            fmtSize = size;
        } else if (HasId(chunk, "data")) {
            if (dataSeen) {
                Fail(op, "Secondary data chunk detected", 6);
                break;
            }
            dataSeen = true;
            dataPos = offset;
            dataSize = size;
            // The body runs to the end: no chunk header follows it.
            if (bodyToEnd) {
                dataSize = *bodyToEnd;
                break;
            }
        } else {
            otherChunksSize += size;
            otherChunksCount += 1;
        }
        // The next header follows the 8 header bytes and the body: a format chunk of 16 bytes at
        // 12 puts it at 12 + 8 + 16 = 36.
        position += 8 + static_cast<uint64_t>(size);
    }

    // What the file holds of the body: a regular file's length says it; of
    // anything else the header is all there is to go by.
    const int64_t fileLength = sourceHandle_.Size();
    // Added in 64 bits, since dataPos may lie within 8 of the 32-bit limit.
    const uint64_t bodyAt = uint64_t{dataPos} + 8;
    dataHeld = dataSize;
    if (dataPos != 0 && fileLength >= 0) {
        const auto length = static_cast<uint64_t>(fileLength);
        // With the data chunk at 36 the body starts at 44; if the header states 1000 bytes and the
        // file is 544 long, 500 are held. A file ending before the body gives 0 rather than a
        // wrapped difference.
        dataHeld = static_cast<uint32_t>(std::min<uint64_t>(dataSize, length > bodyAt ? length - bodyAt : 0));
    }

    // Position 0 can mean "not found" because the walk starts at 12. These checks also run after a
    // failed walk, and their message then replaces the earlier one.
    if (fmtPos == 0 || dataPos == 0)
        Fail(op, "Chunk positioning failed", 7);
    else if (dataSize == 0 || fmtSize == 0)
        Fail(op, "Empty data or format chunk", 8);

    if (!lastError.empty()) {
        sourceHandle_.Close();
        return 0;
    }
    allowedOps = IsOpen;
    return 1;
}

// Reads the format chunk and turns it into operation bits. An unsupported format still returns 0,
// but with formatRead set to 1 and the file still open for operations that do not depend on the
// format.
int WaveFile::Analyse(int& formatRead)
{
    constexpr const char* op = "Analyse";
    lastError.clear();
    systemError.clear();
    formatRead = 0;
    if (!(allowedOps & IsOpen)) {
        allowedOps = 0;
        return Fail(op, "Illegal function call", 1);
    }
    // Cleared first, so that a failed read below leaves no permission at all, not even IsOpen; the
    // file must then be opened again before another Analyse.
    allowedOps = 0;

    if (!sourceHandle_.Seek(static_cast<uint64_t>(fmtPos) + 8))
        return Fail(op, "lseek failed", 2);
    // The chunk is read into the work buffer in one go, so its size is limited before the read.
    if (fmtSize >= BlockSize)
        return Fail(op, "Format chunk too long", 3);
    if (sourceHandle_.Read(ReadBytes(), fmtSize) != static_cast<int64_t>(fmtSize))
        return Fail(op, "Format chunk corrupted", 4);

    format = WaveFormat::FromBytes(ReadBytes(), fmtSize);
    formatRead = 1;

    const bool supported =
        format.formatTag == WaveFormat::kPcm && format.bitsPerSample == 16 && IsAcceptedRate(format.samplesPerSec);
    if (supported && format.channels == 2) {
        allowedOps |= CanConvertToMono;
    } else if (supported && format.channels == 1) {
        allowedOps |= CanAdjustLevel | CanFilter | CanAddSpecChunk;
        // Exactly one conversion is granted by rate: a mono file at 8000 gets A-law, and only
        // other rates reach the two tests below.
        if (format.samplesPerSec == 8000)
            allowedOps |= CanConvertToALaw;
        else if (IsEvenRate(format.samplesPerSec))
            allowedOps |= CanConvertToEven;
        else
            allowedOps |= CanConvertTo8kHz;
    }
    if (otherChunksCount > 0)
        allowedOps |= CanExtractChunks;
    allowedOps |= IsOpen;

    if (!supported)
        return Fail(op, "Format is not supported", 5);
    return 1;
}

// ---- The destination sequence ---------------------------------------------

bool WaveFile::IsSource(const std::string& dest, const FileHandle& candidate) const
{
    // Needs no handle, so OpenDestination can ask this before it opens anything.
    if (dest == fileName)
        return true;
    // Another spelling of the same path (a link, "./", a different case on a
    // case-insensitive disk) must not make the operation truncate its source.
    return candidate.IsOpen() && sourceHandle_.IsOpen() && candidate.SameFileAs(sourceHandle_);
}

// The permission is spent before the destination is opened, so a destination that fails to open
// uses it up too.
bool WaveFile::BeginDestination(const std::string& dest, const OperationMessages& m)
{
    return TakeRequiredBit(m) && OpenDestination(dest, m);
}

bool WaveFile::TakeRequiredBit(const OperationMessages& m)
{
    lastError.clear();
    systemError.clear();
    if (m.requiredBit == 0)
        return true;
    // Read before allowedOps falls back to IsOpen: each permission serves one operation, and
    // Analyse must grant it anew. Operations with requiredBit 0 leave the bits as they are.
    const bool allowed = (allowedOps & m.requiredBit) != 0;
    allowedOps = IsOpen;
    return allowed || Fail(m, "Illegal function call", m.illegalCall) != 0;
}

// The order protects the source: names are compared before opening, file identity after it, and
// only then is the file truncated. destHandle_ is taken over once all of this has succeeded.
bool WaveFile::OpenDestination(const std::string& dest, const OperationMessages& m)
{
    if (IsSource(dest, FileHandle{}))
        return Fail(m, "Cannot open destination file", m.destIsSource);

    FileHandle handle = FileHandle::OpenForWriting(dest);
    if (!handle.IsOpen()) {
        NoteSystemError();
        return Fail(m, "Cannot open destination file", m.destNotCreatable);
    }
    if (IsSource(dest, handle))
        return Fail(m, "Cannot open destination file", m.destIsSource);
    if (!handle.Truncate()) {
        NoteSystemError();
        return Fail(m, "Cannot open destination file", m.destNotCreatable);
    }
    destHandle_ = std::move(handle);
    return true;
}

bool WaveFile::WriteDestination(const void* bytes, size_t size, const OperationMessages& m)
{
    if (destHandle_.Write(bytes, size))
        return true;
    // Noted before the handle is closed, as closing may change the system's last error.
    NoteSystemError();
    AbandonDestination();
    return Fail(m, "Error while writing destination file", m.writeError);
}

// Closing can bring out a write error that the writes did not show, so success is reported only
// after it.
int WaveFile::FinishDestination(const OperationMessages& m)
{
    if (!destHandle_.Close()) {
        NoteSystemError();
        return Fail(m, "Error while writing destination file", m.writeError);
    }
    return 1;
}

void WaveFile::NoteSystemError()
{
    const std::error_code error = FileHandle::LastSystemError();
    // A zero code does not erase an error noted earlier.
    if (error.value() != 0)
        systemError = error;
}

// Counts what follows the RIFF size field. A 16-byte format chunk and no extra chunk give 4 + 24 +
// 0 + 8 = 36 plus the body.
uint64_t WaveFile::RiffSizeOf(const HeaderPlan& plan, uint64_t bodyBytes) const
{
    const uint64_t formatBytes = plan.formatOf18Bytes ? WaveFormat::kSize : fmtSize;
    // "WAVE", the format chunk, the chunk after it, the data chunk.
    return 4 + (8 + formatBytes) + plan.chunkAfterFormat.size() + (8 + bodyBytes);
}

// Limits a body so that the RIFF size still fits 32 bits, then rounds down to whole units; `unit`
// must not be 0. With 36 bytes of headers the room is 4294967259, so a larger body in units of 2
// becomes 4294967258.
uint32_t WaveFile::FitBody(const HeaderPlan& plan, uint32_t bytes, uint32_t unit) const
{
    const uint64_t headers = RiffSizeOf(plan, 0);
    const uint64_t room = headers < UINT32_MAX ? UINT32_MAX - headers : 0;
    const auto fitted = static_cast<uint32_t>(std::min<uint64_t>(bytes, room));
    return fitted - fitted % unit;
}

// Closes the output without looking at the result, because the caller is already reporting a
// failure.
int WaveFile::AbandonDestination()
{
    destHandle_.Close();
    return 0;
}

// Writes RIFF header, format chunk, optional extra chunk and data header in that order. It leaves
// the source just past its data header with bodyLeft_ set, so the body can be read next without a
// seek. Failures close the destination.
bool WaveFile::CopyHeaders(const OperationMessages& m, const HeaderPlan& plan)
{
    auto fail = [&](const char* what, int number) {
        AbandonDestination();
        return Fail(m, what, number) != 0;
    };

    // The sizes the destination states are those of what it will hold, not
    // the source's: a source's size fields may say more than its file holds.
    uint8_t riff[12];
    if (!sourceHandle_.Seek(0) || sourceHandle_.Read(riff, sizeof riff) != 12)
        return fail("Error while reading RIFF header", m.riffHeader);
    // The narrowing keeps the value only while the total fits 32 bits, which holds for a
    // plan.dataSize limited by FitBody.
    WriteU32(riff + 4, static_cast<uint32_t>(RiffSizeOf(plan, plan.dataSize)));
    if (!WriteDestination(riff, sizeof riff, m))
        return false;

    if (!sourceHandle_.Seek(fmtPos))
        return fail("Format chunk positioning failed", m.fmtPositioning);
    // A header that is no longer the one Open found means the file changed
    // under the object: writing on would give a wrong header or foreign bytes.
    uint8_t fmtHeader[8];
    if (sourceHandle_.Read(fmtHeader, sizeof fmtHeader) != 8 || !HasId(fmtHeader, "fmt ") ||
        ReadU32(fmtHeader + 4) != fmtSize)
        return fail("Format chunk corrupted", m.fmtCorrupted);
    // Changed only after the size was compared with the one Open found.
    if (plan.formatOf18Bytes)
        WriteU32(fmtHeader + 4, WaveFormat::kSize);
    if (!WriteDestination(fmtHeader, sizeof fmtHeader, m))
        return false;

    // The body is read with the size Open found. An operation that requires no
    // bit may meet a body longer than the work buffer, so it moves in pieces.
    uint8_t* body = ReadBytes();
    uint32_t formatLeft = fmtSize;
    bool firstPiece = true;
    do {
        const auto piece = static_cast<uint32_t>(std::min<uint64_t>(formatLeft, BlockSize));
        if (sourceHandle_.Read(body, piece) != static_cast<int64_t>(piece))
            return fail("Error while reading format chunk", m.fmtBody);
        formatLeft -= piece;
        size_t writeSize = piece;
        if (plan.formatOf18Bytes)
            writeSize = firstPiece ? WaveFormat::kSize : 0; // bytes beyond the first 18 are dropped
        // The fields lie at the start of the chunk, so only the first piece is edited. A 16-byte
        // source chunk is parsed from 16 bytes and put back as 18 under formatOf18Bytes, otherwise
        // as 16, in step with the size written above.
        if (firstPiece && plan.editFormat) {
            const size_t edited = plan.formatOf18Bytes ? WaveFormat::kSize : std::min<size_t>(piece, WaveFormat::kSize);
            WaveFormat f = WaveFormat::FromBytes(body, std::min<size_t>(piece, WaveFormat::kSize));
            plan.editFormat(f);
            f.ToBytes(body, edited);
        }
        if (writeSize > 0 && !WriteDestination(body, writeSize, m))
            return false;
        firstPiece = false;
    } while (formatLeft > 0);

    if (!plan.chunkAfterFormat.empty() &&
        !WriteDestination(plan.chunkAfterFormat.data(), plan.chunkAfterFormat.size(), m))
        return false;

    if (!sourceHandle_.Seek(dataPos))
        return fail("Data chunk positioning failed", m.dataPositioning);
    uint8_t dataHeader[8];
    if (sourceHandle_.Read(dataHeader, sizeof dataHeader) != 8 || !HasId(dataHeader, "data") ||
        ReadU32(dataHeader + 4) != dataSize)
        return fail("Data chunk corrupted", m.dataCorrupted);
    WriteU32(dataHeader + 4, plan.dataSize);
    if (!WriteDestination(dataHeader, sizeof dataHeader, m))
        return false;

    // Counts what the file holds rather than what the header states, so reading stops at the real
    // end.
    bodyLeft_ = dataHeld;
    return true;
}

// Position and bodyLeft_ are set together; the read functions rely on the two agreeing.
bool WaveFile::SeekBody()
{
    bodyLeft_ = dataHeld;
    return sourceHandle_.Seek(static_cast<uint64_t>(dataPos) + 8);
}

bool WaveFile::RewindBody() { return sourceHandle_.IsOpen() && SeekBody(); }

FileView WaveFile::ViewBody() const { return sourceHandle_.View(static_cast<uint64_t>(dataPos) + 8, dataHeld); }

// Repeats short reads until `size` bytes are there. A smaller result means the body ended or a
// read failed; the two are not told apart.
size_t WaveFile::ReadBody(uint8_t* bytes, size_t size)
{
    size_t got = 0;
    while (got < size && bodyLeft_ > 0) {
        const int64_t read = sourceHandle_.Read(bytes + got, std::min<size_t>(size - got, bodyLeft_));
        if (read <= 0)
            break;
        got += static_cast<size_t>(read);
        bodyLeft_ -= static_cast<uint32_t>(read);
    }
    return got;
}

// Makes a single read into the work buffer, so a block may come back shorter than asked. 0 stands
// for the end of the body, a failed read or a limit of 0.
size_t WaveFile::ReadBodyBlock(size_t limit)
{
    const size_t want = std::min<size_t>({limit, BlockSize, bodyLeft_});
    if (want == 0)
        return 0;
    const int64_t got = sourceHandle_.Read(ReadBytes(), want);
    if (got <= 0)
        return 0;
    const auto size = static_cast<size_t>(got);
    // Clears the four bytes behind the block, which could otherwise still hold data of an earlier,
    // longer one.
    std::memset(ReadBytes() + size, 0, 4);
    bodyLeft_ -= static_cast<uint32_t>(size);
    return size;
}

} // namespace sonaris
