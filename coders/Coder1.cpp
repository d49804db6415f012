// coder_1: the Tessel codec (G.726 ADPCM, 32 kbit/s by default). Reads a
// 16-bit mono PCM WAVE at 8000 Hz and writes the packed code words as text,
// one signed decimal number per line.

#include "CoderEntry.h"
#include "CoderInput.h"
#include "CoderRecord.h"
#include "Tessel.h"
#include "platform/Files.h"
#include "wave/WaveFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

using namespace sonaris;

namespace {

int32_t Information(CoderRecord* record)
{
    // Clearing the whole record first makes the fields not set below, such as field60, read as
    // zero.
    std::memset(record, 0, sizeof *record);
    record->information.field44 = TesselSampleRate;
    record->information.field48 = TesselDefaultBitRate;
    // At the default rate: 32000 / 8000 = 4 bits per code, so 16 / 4 = 4 codes per word.
    record->information.field72 = TesselCodesPerWord(TesselDefaultBitRate);
    return 0;
}

int32_t Encode(const Coder1Parameters& p)
{
    // TesselSupports has to come before TesselCodesPerWord: a rate under 8000 gives 0 bits per
    // code, and the division by it would crash.
    if (p.sampleRate != TesselSampleRate || !TesselSupports(p.bitRate) || p.packing != TesselCodesPerWord(p.bitRate) ||
        !p.outputPath)
        return CODER_BAD_PARAMETERS;

    const DataBuffer data = ReadCoderInput(p.inputPath);
    if (!data)
        return CODER_INPUT_REFUSED;
    // An odd last byte is dropped by the halving.
    std::vector<int16_t> samples(data.size / 2);
    std::memcpy(samples.data(), data.data(), samples.size() * 2);

    std::vector<uint16_t> words;
    if (!TesselEncode(samples.data(), samples.size(), p.bitRate, words))
        return CODER_CODEC_FAILED;

    std::FILE* out = OpenFile(p.outputPath, "w");
    if (!out)
        return CODER_OUTPUT_FAILED;
    bool written = true;
    // Words print as signed, so 0xFFFF becomes -1. One failed line keeps the result false to the
    // end.
    for (uint16_t word : words)
        written = std::fprintf(out, "%d\n", static_cast<int16_t>(word)) > 0 && written;
    // Buffered text may reach the disk only at fclose, so its result counts too. It is called
    // first, which closes the file even after a failed write.
    written = std::fclose(out) == 0 && written;
    return written ? 0 : CODER_OUTPUT_FAILED;
}

} // namespace

extern "C" CODER_EXPORT int32_t CODER_CALL Coder_1(int32_t command, CoderRecord* record)
{
    if (!record)
        return CODER_BAD_PARAMETERS;
    switch (command) {
    case CODER_COMMAND_INFORMATION: return Information(record);
    case CODER_COMMAND_ENCODE: return Encode(record->coder1);
    default: return CODER_UNKNOWN_COMMAND;
    }
}
