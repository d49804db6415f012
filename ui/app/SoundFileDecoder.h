#pragma once

#include "workflow/RecordingDecoder.h"

namespace sonaris {

// The wizard's decoder of other formats: the one sonaris-convert uses
// (libsndfile, and libsoxr for rates the chain has no way from), so that a
// recording gives the same file through the window as on the command line.
class SoundFileDecoder final : public RecordingDecoder {
public:
    bool TakesAsIs(const std::string& path) override;
    Result Decode(const std::string& path, const std::string& destination) override;
};

} // namespace sonaris
