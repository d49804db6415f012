#include "WaveLayout.h"

#include "FileHandle.h"
#include "WaveFormat.h"

#include <cstring>

namespace sonaris {

namespace {

// The wave library takes at most 15 chunks; a walk past that tells nothing new.
constexpr uint32_t kMostChunksWalked = 64;
constexpr uint32_t kUnknownLength = 0xFFFFFFFF;

bool ReadAt(FileHandle& file, uint64_t offset, void* into, size_t size)
{
    return file.Seek(offset) && file.Read(into, size) == static_cast<int64_t>(size);
}

// Whether 8 bytes at `offset` look like the header of a chunk that fits the
// file: four printable characters and a size within what follows.
bool LooksLikeChunkHeader(FileHandle& file, uint64_t offset, uint64_t fileSize)
{
    uint8_t header[8];
    if (offset + 8 > fileSize || !ReadAt(file, offset, header, sizeof header))
        return false;
    for (int i = 0; i < 4; ++i)
        if (header[i] < 0x20 || header[i] > 0x7E)
            return false;
    return ReadU32(header + 4) <= fileSize - offset - 8;
}

} // namespace

uint32_t WaveLayout::FrameBytes() const
{
    if (blockAlign > 0)
        return blockAlign;
    const uint32_t computed = static_cast<uint32_t>(channels) * ((bitsPerSample + 7u) / 8u);
    return computed > 0 ? computed : 1;
}

std::optional<WaveLayout> ReadWaveLayout(const std::string& path)
{
    FileHandle file = FileHandle::OpenForReading(path);
    return ReadWaveLayout(file);
}

std::optional<WaveLayout> ReadWaveLayout(FileHandle& file)
{
    // Only a regular file has a size to hold the headers against.
    const int64_t fileSize = file.IsOpen() ? file.Size() : -1;
    if (fileSize < 0)
        return std::nullopt;
    WaveLayout layout;
    layout.fileSize = static_cast<uint64_t>(fileSize);
    uint8_t riff[12];
    if (!ReadAt(file, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;

    for (uint64_t offset = 12; offset + 8 <= layout.fileSize && layout.chunkCount < kMostChunksWalked;) {
        uint8_t header[8];
        if (!ReadAt(file, offset, header, sizeof header))
            break;
        ++layout.chunkCount;
        const uint32_t size = ReadU32(header + 4);
        const uint64_t bodyStart = offset + 8;
        const uint64_t rest = layout.fileSize - bodyStart;
        if (std::memcmp(header, "fmt ", 4) == 0 && ++layout.formatChunks == 1) {
            layout.formatSize = size;
            uint8_t body[16];
            if (size >= sizeof body && rest >= sizeof body && ReadAt(file, bodyStart, body, sizeof body)) {
                layout.formatRead = true;
                layout.formatTag = ReadU16(body);
                layout.channels = ReadU16(body + 2);
                layout.sampleRate = ReadU32(body + 4);
                layout.blockAlign = ReadU16(body + 12);
                layout.bitsPerSample = ReadU16(body + 14);
            }
        } else if (std::memcmp(header, "data", 4) == 0 && ++layout.dataChunks == 1) {
            layout.dataHeader = offset;
            layout.dataDeclared = size;
            // A stream's writer could not know the length: the body is the
            // rest of the file. A size of 0 followed by another chunk is an
            // empty body, as stated.
            const bool unknown = size == kUnknownLength ||
                                 (size == 0 && rest > 0 && !LooksLikeChunkHeader(file, bodyStart, layout.fileSize));
            if (unknown || size > rest) {
                layout.dataHeld = rest;
                break;
            }
            layout.dataHeld = size;
        }
        // As the wave library walks: no pad byte after an odd size.
        offset = bodyStart + size;
    }
    return layout;
}

std::string LayoutFault(const WaveLayout& layout)
{
    if (layout.formatChunks > 1)
        return "it has " + std::to_string(layout.formatChunks) + " format chunks, where one belongs";
    if (layout.dataChunks > 1)
        return "it has " + std::to_string(layout.dataChunks) + " data chunks, where one belongs";
    if (layout.chunkCount > 15)
        return "it has more than 15 chunks";
    if (layout.formatChunks == 0)
        return "it has no format chunk";
    if (layout.dataChunks == 0)
        return "it has no data chunk";
    if (layout.formatSize == 0 || !layout.formatRead)
        return "its format chunk is empty or cut short";
    if (layout.dataHeld == 0)
        return "it holds no sound: its data chunk is empty";
    return {};
}

} // namespace sonaris
