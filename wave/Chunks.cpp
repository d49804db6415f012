// Operations that move data without changing samples: stripping extra
// chunks, reading a range of the body, and writing 8 kHz mono PCM.

#include "Operation.h"

#include <cstring>
#include <new>

namespace sonaris {

namespace {

constexpr auto kExtractChunks = StandardMessages("ExtractChunks", CanExtractChunks);

constexpr const char* kGetData = "GetData";

// Writes no source headers and requires no bit: only the destination checks
// and the write error apply.
constexpr auto kWritePcm = StandardMessages("WritePcm16_8kHz_Mono", 0, {.copiesHeaders = false});

} // namespace

std::vector<uint8_t> PlainWaveHeaders(const WaveFormat& format, uint32_t formatBytes, std::span<const uint8_t> chunk,
                                      uint32_t dataBytes)
{
    std::vector<uint8_t> headers(20 + formatBytes);
    uint8_t* p = headers.data();
    std::memcpy(p, "RIFF", 4);
    WriteU32(p + 4, static_cast<uint32_t>(4 + (8 + formatBytes) + chunk.size() + 8 + dataBytes));
    std::memcpy(p + 8, "WAVEfmt ", 8);
    WriteU32(p + 16, formatBytes);
    format.ToBytes(p + 20, formatBytes);
    headers.insert(headers.end(), chunk.begin(), chunk.end());
    uint8_t data[8];
    std::memcpy(data, "data", 4);
    WriteU32(data + 4, dataBytes);
    headers.insert(headers.end(), data, data + 8);
    return headers;
}

int WaveFile::ExtractChunks(const std::string& dest)
{
    const auto& m = kExtractChunks;
    if (!BeginDestination(dest, m))
        return 0;
    // The body as the file holds it, whatever its format.
    HeaderPlan plan;
    plan.dataSize = FitBody(plan, dataHeld, 1);
    if (!CopyHeaders(m, plan))
        return 0;
    return CopyBody(plan.dataSize, m) ? FinishDestination(m) : 0;
}

DataBuffer WaveFile::GetData(uint32_t from, uint32_t to)
{
    lastError.clear();
    systemError.clear();
    const bool allowed = (allowedOps & CanConvertToALaw) != 0;
    allowedOps = IsOpen;
    if (!allowed) {
        Fail(kGetData, "Illegal function call", 1);
        return {};
    }
    // The body is what the file holds of it; the whole of it is its whole
    // samples, without the odd byte of an incomplete one.
    if (from == 0 && to == 0)
        to = HeldUnits(2);
    if (from > dataHeld || to > dataHeld || to <= from || (from & 1) != 0 || (to & 1) != 0) {
        Fail(kGetData, "Illegal parameter", 2);
        return {};
    }
    if (!sourceHandle_.Seek(static_cast<uint64_t>(dataPos) + 8)) {
        Fail(kGetData, "Data chunk positioning failed", 3);
        return {};
    }
    if (!sourceHandle_.Seek(static_cast<uint64_t>(dataPos) + 8 + from)) {
        Fail(kGetData, "Data chunk positioning failed", 4);
        return {};
    }
    const uint32_t size = to - from;
    DataBuffer buffer{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]), size};
    if (!buffer) {
        Fail(kGetData, "Lack of memory", 5);
        return {};
    }
    if (sourceHandle_.Read(buffer.bytes.get(), size) != static_cast<int64_t>(size)) {
        Fail(kGetData, "Error while extracting data", 6);
        return {};
    }
    return buffer;
}

int WaveFile::WritePcm16_8kHz_Mono(const std::string& dest, const uint8_t* bytes, uint32_t length)
{
    const auto& m = kWritePcm;
    if (!BeginDestination(dest, m))
        return 0;

    const WaveFormat pcm{.formatTag = WaveFormat::kPcm,
                         .channels = 1,
                         .samplesPerSec = 8000,
                         .avgBytesPerSec = 16000,
                         .blockAlign = 2,
                         .bitsPerSample = 16,
                         .extraSize = 0};
    const std::vector<uint8_t> header = PlainWaveHeaders(pcm, 16, {}, length);
    if (!WriteDestination(header.data(), header.size(), m) || !WriteDestination(bytes, length, m))
        return 0;
    return FinishDestination(m);
}

} // namespace sonaris
