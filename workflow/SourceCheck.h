#pragma once

#include "SourceRefusal.h"
#include "Wizard.h"

#include <string>

namespace sonaris {

// Tests a chosen source file: it must open, be 16-bit PCM at an accepted
// rate, and hold at least one second of one channel. An accepted file stays
// open and analysed in the state's `wave`; a refused one is closed. Both
// outcomes are logged. `refusal`, when given, learns why a file was refused.
bool CheckSource(Wizard& wizard, const std::string& path, SourceRefusal* refusal = nullptr);

// The length rule of the check: at least one whole second of one channel.
bool LongEnough(const WaveFormat& format, uint32_t dataSize);

// The message of the check for a file that is readable but too short.
inline constexpr const char* TooShortMessage = "PCM16 check failed, too short";

} // namespace sonaris
