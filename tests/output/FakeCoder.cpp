// Coder libraries that fail in one chosen way, for the failure paths of the
// output generation. FAKE_MODE selects the way; FAKE_ENTRY the exported name.

#include "coders/CoderRecord.h"

#include <cstdio>
#include <cstring>
#include <vector>

#define FAKE_INFO_FAILS 1
#define FAKE_ENCODE_FAILS 2
#define FAKE_WRITES_16KHZ 3
#define FAKE_WRITES_TEXT 4
#ifndef FAKE_TEXT
#define FAKE_TEXT ""
#endif

namespace {

void WriteWave16k(const char* path)
{
    // One second of silence at 16000 Hz: a valid WAVE that is not 8 kHz.
    const uint32_t dataSize = 32000;
    uint8_t header[44] = {'R', 'I', 'F', 'F'};
    auto put32 = [&](int at, uint32_t v) { std::memcpy(header + at, &v, 4); };
    auto put16 = [&](int at, uint16_t v) { std::memcpy(header + at, &v, 2); };
    put32(4, dataSize + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 16000);
    put32(28, 32000);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(header + 36, "data", 4);
    put32(40, dataSize);
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return;
    std::fwrite(header, 1, sizeof header, out);
    std::vector<uint8_t> silence(dataSize, 0);
    std::fwrite(silence.data(), 1, silence.size(), out);
    std::fclose(out);
}

} // namespace

extern "C" CODER_EXPORT int32_t CODER_CALL FAKE_ENTRY(int32_t command, CoderRecord* record)
{
    if (command == CODER_COMMAND_INFORMATION) {
        std::memset(record, 0, sizeof *record);
        return FAKE_MODE == FAKE_INFO_FAILS ? -7 : 0;
    }
    if (command != CODER_COMMAND_ENCODE)
        return CODER_UNKNOWN_COMMAND;
    switch (FAKE_MODE) {
    case FAKE_ENCODE_FAILS:
        return -3;
    case FAKE_WRITES_16KHZ:
        WriteWave16k(record->coder2.outputPath);
        return 0;
    case FAKE_WRITES_TEXT: {
        // The numbers the output generation turns into words, as text.
        std::FILE* out = std::fopen(record->coder1.outputPath, "w");
        if (!out)
            return CODER_OUTPUT_FAILED;
        std::fputs(FAKE_TEXT, out);
        std::fclose(out);
        return 0;
    }
    default:
        return 0;
    }
}
