/*
 * The call interface between the program and its coder libraries.
 *
 * A coder library exports one entry, called with a command and a record of
 * 280 bytes:
 *   command 0 (information): the library fills the information record; the
 *     program reads the 32-bit fields at offsets 44, 48, 60 and 72.
 *   command 5 (encode): the program hands over a parameter record made of two
 *     paths and the information fields the library asked for; the library
 *     encodes the input file into the output file. The paths are
 *     zero-terminated UTF-8 on every system (on Windows a library opens
 *     them through the wide-character calls).
 * The result is 0 on success; any other value is a failure code that the
 * program logs.
 *
 * Record offsets. The address fields are 32 bits wide in a 32-bit process and
 * pointer-wide in a 64-bit one; later fields then move to keep their natural
 * alignment:
 *
 *                       32-bit   64-bit
 *   coder 1 parameters
 *     sampleRate           0        0    (information field 44)
 *     inputPath            4        8
 *     outputPath           8       16
 *     packing             12       24    (information field 72)
 *     bitRate             16       28    (information field 48)
 *   coder 2 parameters
 *     sampleRate           0        0    (information field 44)
 *     bitsPerSample        4        4    (information field 48)
 *     inputPath            8        8
 *     outputPath          12       16
 *     channels            16       24    (information field 60)
 *
 * The information record holds no address, so its offsets are the same in
 * both.
 */
#ifndef SONARIS_CODER_RECORD_H
#define SONARIS_CODER_RECORD_H

#include "platform/LibraryExport.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CODER_RECORD_SIZE 280
#define CODER_COMMAND_INFORMATION 0
#define CODER_COMMAND_ENCODE 5

/* Failure codes of our coder libraries. */
#define CODER_UNKNOWN_COMMAND 1
#define CODER_BAD_PARAMETERS 2
#define CODER_INPUT_REFUSED 3
#define CODER_OUTPUT_FAILED 4
#define CODER_CODEC_FAILED 5

/* Coder 1 packs its codes into 16-bit words, the first code of a word in its
 * most significant bits; the information field 72 gives the codes per word. */

typedef struct CoderInformation {
    uint8_t reserved0[44];
    uint32_t field44;
    uint32_t field48;
    uint8_t reserved1[8];
    uint32_t field60;
    uint8_t reserved2[8];
    uint32_t field72;
} CoderInformation;

typedef struct Coder1Parameters {
    uint32_t sampleRate;
    const char* inputPath;
    const char* outputPath;
    uint32_t packing;
    uint32_t bitRate;
} Coder1Parameters;

typedef struct Coder2Parameters {
    uint32_t sampleRate;
    uint32_t bitsPerSample;
    const char* inputPath;
    const char* outputPath;
    uint32_t channels;
} Coder2Parameters;

typedef union CoderRecord {
    uint8_t bytes[CODER_RECORD_SIZE];
    CoderInformation information;
    Coder1Parameters coder1;
    Coder2Parameters coder2;
} CoderRecord;

#if defined(_WIN32) && !defined(_WIN64)
#define CODER_CALL __cdecl
#else
#define CODER_CALL
#endif

typedef int32_t(CODER_CALL* CoderEntry)(int32_t command, CoderRecord* record);

#define CODER_EXPORT SONARIS_LIBRARY_EXPORT

#ifdef __cplusplus
}

static_assert(sizeof(CoderRecord) == CODER_RECORD_SIZE, "a coder record is 280 bytes");
static_assert(offsetof(CoderInformation, field44) == 44 && offsetof(CoderInformation, field48) == 48 &&
                  offsetof(CoderInformation, field60) == 60 && offsetof(CoderInformation, field72) == 72,
              "information fields at their offsets");
static_assert(offsetof(Coder1Parameters, inputPath) == sizeof(void*) &&
                  offsetof(Coder1Parameters, outputPath) == 2 * sizeof(void*) &&
                  offsetof(Coder1Parameters, packing) == 3 * sizeof(void*) &&
                  offsetof(Coder1Parameters, bitRate) == 3 * sizeof(void*) + 4,
              "coder 1 parameters at the documented offsets");
static_assert(offsetof(Coder2Parameters, inputPath) == 8 &&
                  offsetof(Coder2Parameters, outputPath) == 8 + sizeof(void*) &&
                  offsetof(Coder2Parameters, channels) == 8 + 2 * sizeof(void*),
              "coder 2 parameters at the documented offsets");
#endif

#endif
