// The Tessel functions for a build without spandsp, the G.726 codec behind
// them (there is no Windows build of it here). The codec never starts, so
// every caller reports that, as it would for any codec failure.

#include "Tessel.h"

namespace sonaris {

// Without the codec no bit rate can be coded.
bool TesselSupports(uint32_t) { return false; }

bool TesselEncode(const int16_t*, size_t, uint32_t, std::vector<uint16_t>&) { return false; }

bool TesselDecode(const uint16_t*, size_t, uint32_t, std::vector<int16_t>&) { return false; }

} // namespace sonaris
