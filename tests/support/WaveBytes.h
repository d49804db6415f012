#pragma once

// Byte helpers for the files the wave tests expect: joining and cutting byte
// strings, patching a field, and the plain RIFF/`fmt `/`data` header.

#include "tests/support/WaveBuilder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace sonaris::test {

// The parts one after another.
inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The elements from `from` up to, not including, `to`.
template <typename T>
std::vector<T> Slice(const std::vector<T>& values, size_t from, size_t to)
{
    return std::vector<T>(values.begin() + static_cast<std::ptrdiff_t>(from),
                          values.begin() + static_cast<std::ptrdiff_t>(to));
}

// The first `count` bytes, or the whole of a shorter file.
inline Bytes Head(const Bytes& file, size_t count)
{
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(count, file.size())));
}

// Overwrites the 32-bit little-endian field at byte `at`.
inline void SetU32(Bytes& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// The RIFF header with `riffSize`, a `fmt ` chunk holding `formatBody` and a
// `data` header declaring `dataSize`: the 20 + fmtSize + 8 bytes before a body.
inline Bytes WaveHeader(uint32_t riffSize, const Bytes& formatBody, uint32_t dataSize)
{
    Bytes out{'R', 'I', 'F', 'F'};
    PutU32(out, riffSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, static_cast<uint32_t>(formatBody.size()));
    out.insert(out.end(), formatBody.begin(), formatBody.end());
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, dataSize);
    return out;
}

// The data body of a written destination: what follows the RIFF header, the
// `fmt ` chunk and the `data` header.
inline Bytes BodyOf(const Bytes& file)
{
    const size_t start = 12 + 8 + GetU32(file, 16) + 8;
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(std::min(start, file.size())), file.end());
}

} // namespace sonaris::test
