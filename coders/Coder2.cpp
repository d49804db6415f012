// coder_2: the PPCM16 codec. Reads a 16-bit mono PCM WAVE at 8000 Hz and
// writes its samples as a canonical 44-byte-header WAVE of the same format.

#include "CoderEntry.h"
#include "CoderInput.h"
#include "CoderRecord.h"
#include "wave/WaveFile.h"

#include <cstring>

using namespace sonaris;

namespace {

constexpr uint32_t kSampleRate = 8000;
constexpr uint32_t kBitsPerSample = 16;
constexpr uint32_t kChannels = 1;

int32_t Information(CoderRecord* record)
{
    std::memset(record, 0, sizeof *record);
    record->information.field44 = kSampleRate;
    record->information.field48 = kBitsPerSample;
    record->information.field60 = kChannels;
    return 0;
}

int32_t Encode(const Coder2Parameters& p)
{
    if (p.sampleRate != kSampleRate || p.bitsPerSample != kBitsPerSample || p.channels != kChannels || !p.outputPath)
        return CODER_BAD_PARAMETERS;
    const DataBuffer data = ReadCoderInput(p.inputPath);
    if (!data)
        return CODER_INPUT_REFUSED;
    // The same writer that cuts selections: 8 kHz mono 16-bit, 44-byte header.
    WaveFile writer;
    return writer.WritePcm16_8kHz_Mono(p.outputPath, data.data(), data.size) ? 0 : CODER_OUTPUT_FAILED;
}

} // namespace

extern "C" CODER_EXPORT int32_t CODER_CALL Coder_2(int32_t command, CoderRecord* record)
{
    if (!record)
        return CODER_BAD_PARAMETERS;
    switch (command) {
    case CODER_COMMAND_INFORMATION: return Information(record);
    case CODER_COMMAND_ENCODE: return Encode(record->coder2);
    default: return CODER_UNKNOWN_COMMAND;
    }
}
