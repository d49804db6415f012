#include "SourceCheck.h"

namespace sonaris {

bool LongEnough(const WaveFormat& f, uint32_t dataSize)
{
    // Whole seconds of one channel; 64 bits so that the product cannot overflow.
    const uint64_t seconds =
        f.samplesPerSec == 0 || f.bitsPerSample == 0 ? 0 : uint64_t{dataSize} * 8 / f.samplesPerSec / f.bitsPerSample;
    return seconds >= 1;
}

bool CheckSource(Wizard& wizard, const std::string& path, SourceRefusal* refusal)
{
    WaveFile& wave = wizard.state.wave;
    ProgramLog& log = wizard.log();
    int formatRead = 0;
    uint32_t dataSize = 0;

    bool accepted = wave.Open(path) && wave.Analyse(formatRead);
    if (accepted) {
        dataSize = wave.GetDataSize();
        accepted = LongEnough(wave.format, dataSize);
    }

    const WaveFormat& f = wave.format;
    if (accepted) {
        log.Write("Step2", Format("PCM16 check passed, %d Hz, %d channel(s)", static_cast<int>(f.samplesPerSec),
                                  static_cast<int>(f.channels)));
        return true;
    }

    if (refusal)
        *refusal = RefusalOfCheck(wave.lastError, wave.systemError);
    if (!wave.lastError.empty())
        log.Error("Step2", wave.lastError);
    else
        log.Error("Step2", TooShortMessage);
    if (formatRead == 1)
        log.Write("Step2", Format("Format: %d, %d bit, %d Hz, %d channel(s), bytes: %d", static_cast<int>(f.formatTag),
                                  static_cast<int>(f.bitsPerSample), static_cast<int>(f.samplesPerSec),
                                  static_cast<int>(f.channels), static_cast<int>(dataSize)));
    wave.Close();
    return false;
}

} // namespace sonaris
