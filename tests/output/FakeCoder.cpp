// Coder libraries that fail in one chosen way, for the failure paths of the
// output generation. FAKE_MODE selects the way; FAKE_ENTRY the exported name.
//
// Every fake also appends one line per call to "fake_calls.txt" in the folder
// it was loaded from (the program directory of the test), so that a test can
// tell which calls were made and what the parameter record held.

#include "coders/CoderRecord.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstring>
#include <vector>

#define FAKE_INFO_FAILS 1
#define FAKE_ENCODE_FAILS 2
#define FAKE_WRITES_16KHZ 3
#define FAKE_WRITES_TEXT 4
#define FAKE_RECORDS 5
#ifndef FAKE_TEXT
#define FAKE_TEXT ""
#endif
#define FAKE_QUOTE(x) #x
#define FAKE_NAME(x) FAKE_QUOTE(x)
#define FAKE_ENTRY_NAME FAKE_NAME(FAKE_ENTRY)

// Information fields of FAKE_RECORDS: distinct, so that the parameter record
// shows which one went where.
#define FAKE_FIELD44 4400
#define FAKE_FIELD48 4800
#define FAKE_FIELD60 6000
#define FAKE_FIELD72 7200

extern "C" CODER_EXPORT int32_t CODER_CALL FAKE_ENTRY(int32_t command, CoderRecord* record);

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

// Appends `line` to fake_calls.txt next to this library's file. Plain C
// strings only: a C++ library that brings its own copy of a unique symbol
// (std::to_string has one) could not be unloaded, and the tests check that the
// library is unloaded.
void RecordCall(const char* line)
{
#if defined(_WIN32)
    HMODULE self = nullptr;
    char file[4096];
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&FAKE_ENTRY), &self) ||
        GetModuleFileNameA(self, file, sizeof file) == 0)
        return;
    const char* slash = std::strrchr(file, '\\');
#else
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&FAKE_ENTRY), &info) || !info.dli_fname)
        return;
    const char* file = info.dli_fname;
    const char* slash = std::strrchr(file, '/');
#endif
    char path[4096];
    const int folder = slash ? static_cast<int>(slash - file + 1) : 0;
    std::snprintf(path, sizeof path, "%.*sfake_calls.txt", folder, file);
    if (std::FILE* calls = std::fopen(path, "a")) {
        std::fprintf(calls, "%s\n", line);
        std::fclose(calls);
    }
}

const char* Text(const char* path) { return path ? path : "(null)"; }

// Records the parameter record as this library's entry reads it.
void RecordParameters(const CoderRecord& record)
{
    char line[8192];
    if (std::strcmp(FAKE_ENTRY_NAME, "Coder_1") == 0) {
        const Coder1Parameters& p = record.coder1;
        std::snprintf(line, sizeof line, "sampleRate %u, input %s, output %s, packing %u, bitRate %u", p.sampleRate,
                      Text(p.inputPath), Text(p.outputPath), p.packing, p.bitRate);
    } else {
        const Coder2Parameters& p = record.coder2;
        std::snprintf(line, sizeof line, "sampleRate %u, bitsPerSample %u, input %s, output %s, channels %u",
                      p.sampleRate, p.bitsPerSample, Text(p.inputPath), Text(p.outputPath), p.channels);
    }
    RecordCall(line);
}

// Copies a file byte for byte; false when either end fails.
bool CopyBytes(const char* from, const char* to)
{
    std::FILE* in = from ? std::fopen(from, "rb") : nullptr;
    std::FILE* out = to ? std::fopen(to, "wb") : nullptr;
    bool copied = in && out;
    char buffer[4096];
    for (size_t got; copied && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        copied = std::fwrite(buffer, 1, got, out) == got;
    if (in)
        std::fclose(in);
    if (out)
        copied = std::fclose(out) == 0 && copied;
    return copied;
}

} // namespace

extern "C" CODER_EXPORT int32_t CODER_CALL FAKE_ENTRY(int32_t command, CoderRecord* record)
{
    if (command == CODER_COMMAND_INFORMATION) {
        RecordCall("information");
        std::memset(record, 0, sizeof *record);
        if (FAKE_MODE == FAKE_RECORDS) {
            record->information.field44 = FAKE_FIELD44;
            record->information.field48 = FAKE_FIELD48;
            record->information.field60 = FAKE_FIELD60;
            record->information.field72 = FAKE_FIELD72;
        }
        return FAKE_MODE == FAKE_INFO_FAILS ? -7 : 0;
    }
    RecordCall(command == CODER_COMMAND_ENCODE ? "encode" : "other command");
    if (command != CODER_COMMAND_ENCODE)
        return CODER_UNKNOWN_COMMAND;
    switch (FAKE_MODE) {
    case FAKE_ENCODE_FAILS: return -3;
    case FAKE_WRITES_16KHZ: WriteWave16k(record->coder2.outputPath); return 0;
    case FAKE_WRITES_TEXT: {
        // The numbers the output generation turns into words, as text.
        std::FILE* out = std::fopen(record->coder1.outputPath, "w");
        if (!out)
            return CODER_OUTPUT_FAILED;
        std::fputs(FAKE_TEXT, out);
        std::fclose(out);
        return 0;
    }
    case FAKE_RECORDS: {
        RecordParameters(*record);
        // Coder 1 answers with three numbers, coder 2 with its input unchanged.
        if (std::strcmp(FAKE_ENTRY_NAME, "Coder_1") == 0) {
            std::FILE* out = std::fopen(record->coder1.outputPath, "w");
            if (!out)
                return CODER_OUTPUT_FAILED;
            std::fputs("1 2 3\n", out);
            return std::fclose(out) == 0 ? 0 : CODER_OUTPUT_FAILED;
        }
        return CopyBytes(record->coder2.inputPath, record->coder2.outputPath) ? 0 : CODER_OUTPUT_FAILED;
    }
    default:
        // Succeeds without writing anything.
        return 0;
    }
}
