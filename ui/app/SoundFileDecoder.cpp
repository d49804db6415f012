/*
 * Passes the wizard's requests on to the decoding chain and turns what PrepareRecording reports
 * into a Result.
 */
#include "SoundFileDecoder.h"

#include "decode/SourceDecoder.h"

namespace sonaris {

bool SoundFileDecoder::TakesAsIs(const std::string& path) { return ChainTakesAsIs(path); }

RecordingDecoder::Result SoundFileDecoder::Decode(const std::string& path, const std::string& destination)
{
    const DecodedSource decoded = PrepareRecording(path, destination);
    if (!decoded.ok() || !decoded.decoded)
        return {};
    Result result;
    result.ok = true;
    result.sourceRate = decoded.sourceRate;
    result.sourceChannels = decoded.sourceChannels;
    // Describes the written file: ResampleRate and one channel apply only where those steps ran,
    // otherwise the source's own values carry over.
    result.rate = decoded.resampled ? ResampleRate : decoded.sourceRate;
    result.channels = decoded.mixedDown ? 1 : decoded.sourceChannels;
    return result;
}

} // namespace sonaris
