/*
 * Decides whether a chosen recording is taken, and reports the outcome. CheckSource runs
 * TestSource on the wizard's own wave object and turns the returned verdict into log lines and, on
 * a refusal, the caller's reason. TestSource fills the verdict without logging.
 */
#include "SourceCheck.h"

namespace sonaris {

bool LongEnough(const WaveFormat& f, uint32_t dataSize)
{
    // Whole seconds of one channel; 64 bits so that the product cannot overflow.
    const uint64_t seconds =
        f.samplesPerSec == 0 || f.bitsPerSample == 0 ? 0 : uint64_t{dataSize} * 8 / f.samplesPerSec / f.bitsPerSample;
    // Both divisions round down: at 8000 Hz and 16 bit, 16000 bytes give 128000 / 8000 / 16 = 1,
    // but 15999 bytes give 0.
    return seconds >= 1;
}

SourceVerdict TestSource(WaveFile& wave, const std::string& path)
{
    SourceVerdict verdict;
    verdict.accepted = wave.Open(path) && wave.Analyse(verdict.formatRead);
    if (verdict.accepted) {
        verdict.dataSize = wave.GetDataSize();
        verdict.accepted = LongEnough(wave.format, verdict.dataSize);
    }
    verdict.format = wave.format;
    if (!verdict.accepted) {
        // An empty lastError here means the file opened and analysed well, so only the length rule
        // can have failed. Both errors are read before Close().
        verdict.reason = wave.lastError.empty() ? std::string(TooShortMessage) : wave.lastError;
        verdict.refusal = RefusalOfCheck(wave.lastError, wave.systemError);
        wave.Close();
    }
    return verdict;
}

bool CheckSource(Wizard& wizard, const std::string& path, SourceRefusal* refusal)
{
    WaveFile& wave = wizard.state.wave;
    ProgramLog& log = wizard.log();
    const SourceVerdict verdict = TestSource(wave, path);
    const WaveFormat& f = verdict.format;
    if (verdict.accepted) {
        log.Write("Step2", Format("PCM16 check passed, %d Hz, %d channel(s)", static_cast<int>(f.samplesPerSec),
                                  static_cast<int>(f.channels)));
        return true;
    }

    if (refusal)
        *refusal = verdict.refusal;
    log.Error("Step2", verdict.reason);
    // Without a format chunk there are no figures to log.
    if (verdict.formatRead == 1)
        log.Write("Step2", Format("Format: %d, %d bit, %d Hz, %d channel(s), bytes: %d", static_cast<int>(f.formatTag),
                                  static_cast<int>(f.bitsPerSample), static_cast<int>(f.samplesPerSec),
                                  static_cast<int>(f.channels), static_cast<int>(verdict.dataSize)));
    return false;
}

} // namespace sonaris
