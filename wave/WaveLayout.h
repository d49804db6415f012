#pragma once

// What the headers of a RIFF/WAVE file say, read without trusting them: every
// size is held against what the file really holds, so that a file written to
// a pipe (data size 0 or 0xFFFFFFFF) or left by a recorder that died (a data
// size larger than the file) is told apart from a damaged one, and a file
// that the wave library refuses can be described in words.

#include "FileHandle.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sonaris {

struct WaveLayout {
    uint64_t fileSize = 0;
    // Chunk headers walked, and how many of them were format or data chunks.
    uint32_t chunkCount = 0;
    uint32_t formatChunks = 0;
    uint32_t dataChunks = 0;

    // The first format chunk, when its first 16 bytes are in the file.
    bool formatRead = false;
    uint32_t formatSize = 0;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;

    // The first data chunk: the offset of its 8-byte header, the size that
    // header states, and the bytes of its body that the file holds. A stated
    // size of 0 or 0xFFFFFFFF, and one beyond the end of the file, make the
    // body run to the end of the file.
    uint64_t dataHeader = 0;
    uint32_t dataDeclared = 0;
    uint64_t dataHeld = 0;

    bool HasData() const { return dataChunks > 0; }
    // Whether the data body is to be taken as ending at the end of the file,
    // because its stated size is not what the file holds.
    bool DataRunsToEnd() const { return HasData() && dataHeld != dataDeclared; }
    // Bytes of one frame: the block alignment, or channels × sample width
    // when that is 0; at least 1.
    uint32_t FrameBytes() const;
    // The held body in whole frames.
    uint64_t WholeFramesHeld() const { return dataHeld - dataHeld % FrameBytes(); }
};

// The layout of a RIFF/WAVE file; nothing when the file cannot be read or
// does not begin as one ("RIFF" … "WAVE").
std::optional<WaveLayout> ReadWaveLayout(const std::string& path);
// The same of a file open for reading, read where the layout lies.
std::optional<WaveLayout> ReadWaveLayout(FileHandle& file);

// What is wrong with a layout that the wave library would refuse to open, in
// words for a user ("it has two format chunks"); empty when nothing is.
std::string LayoutFault(const WaveLayout& layout);

} // namespace sonaris
