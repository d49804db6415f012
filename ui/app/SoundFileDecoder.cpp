/*
 * Fits the shared decoding code to the interface the wizard expects. TakesAsIs passes its question
 * straight on, while Decode runs the preparation and sorts its answer into three cases: refused,
 * nothing decoded, or decoded with the old and new formats.
 */
#include "SoundFileDecoder.h"

#include "decode/SourceDecoder.h"

namespace sonaris {

namespace {

// Other has no counterpart on the wizard's side and is folded into Unreadable. The switch has no
// default, so a compiler can warn when a new enumerator is left out; the return after it covers
// values outside the enumeration.
SourceRefusal RefusalOf(DecodeRefusal refusal)
{
    switch (refusal) {
    case DecodeRefusal::None: return SourceRefusal::None;
    case DecodeRefusal::Unreadable:
    case DecodeRefusal::Other: return SourceRefusal::Unreadable;
    case DecodeRefusal::CannotOpen: return SourceRefusal::CannotOpen;
    case DecodeRefusal::DamagedWave: return SourceRefusal::DamagedWave;
    case DecodeRefusal::Rate: return SourceRefusal::Rate;
    case DecodeRefusal::TooLong: return SourceRefusal::TooLong;
    case DecodeRefusal::NoSound: return SourceRefusal::NoSound;
    case DecodeRefusal::CannotWrite: return SourceRefusal::CannotWrite;
    case DecodeRefusal::TooManyFiles: return SourceRefusal::TooManyFiles;
    }
    return SourceRefusal::Unreadable;
}

} // namespace

bool SoundFileDecoder::TakesAsIs(const std::string& path) { return ChainTakesAsIs(path); }

RecordingDecoder::Result SoundFileDecoder::Decode(const std::string& path, const std::string& destination)
{
    const DecodedSource decoded = PrepareRecording(path, destination);
    if (!decoded.ok()) {
        Result refused;
        refused.error = decoded.error;
        refused.refusal = RefusalOf(decoded.refusal);
        if (decoded.refusal == DecodeRefusal::Rate)
            refused.refusedRate = decoded.sourceRate;
        return refused;
    }
    // The preparation succeeded without decoding, so neither an error nor a refusal is set here.
    if (!decoded.decoded)
        return {};
    Result result;
    result.ok = true;
    result.sourceRate = decoded.sourceRate;
    result.sourceChannels = decoded.sourceChannels;
    // A stereo source that was resampled and mixed down reports ResampleRate and 1 channel here,
    // while sourceChannels stays 2.
    result.rate = decoded.resampled ? ResampleRate : decoded.sourceRate;
    result.channels = decoded.mixedDown ? 1 : decoded.sourceChannels;
    return result;
}

} // namespace sonaris
