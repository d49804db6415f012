#pragma once

#include "SourceRefusal.h"

#include <cstdint>
#include <string>

namespace sonaris {

// Reads recordings that the chain does not take as they are (MP3, FLAC, Ogg,
// AIFF, WAVE files of other sample formats or rates) into a 16-bit PCM WAVE
// file that it takes. The wizard works without one: it then checks every
// chosen file as it is.
class RecordingDecoder {
public:
    struct Result {
        bool ok = false;
        // The recording as it was, and the decoded file.
        uint32_t sourceRate = 0;
        uint32_t sourceChannels = 0;
        uint32_t rate = 0;
        uint32_t channels = 0;
        // Why it cannot be read, when the decoder knows: the kind for the
        // user, the decoder's own words for the log, and the rate of a
        // recording refused for its rate.
        SourceRefusal refusal = SourceRefusal::None;
        std::string error;
        uint64_t refusedRate = 0;
    };

    virtual ~RecordingDecoder() = default;
    // Whether the chain takes `path` as it is, so that it needs no decoding.
    virtual bool TakesAsIs(const std::string& path) = 0;
    // Decodes `path` into `destination`; not ok when nothing can read it.
    virtual Result Decode(const std::string& path, const std::string& destination) = 0;
};

} // namespace sonaris
