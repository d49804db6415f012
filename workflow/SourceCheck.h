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

// What the check found in a file, without logging it.
struct SourceVerdict {
    bool accepted = false;
    // 1 when the format chunk was read, also when the format is then refused.
    int formatRead = 0;
    // 0 when the check stopped before it looked at the length.
    uint32_t dataSize = 0;
    // As the format chunk gives it.
    WaveFormat format;
    // Why the file is refused: the reader's message, or TooShortMessage.
    std::string reason;
    // The same, as the kind the window words.
    SourceRefusal refusal = SourceRefusal::None;
};

// The check of CheckSource on `wave`, which it leaves open on an accepted
// file and closed on a refused one.
SourceVerdict TestSource(WaveFile& wave, const std::string& path);

// The length rule of the check: at least one whole second of one channel.
bool LongEnough(const WaveFormat& format, uint32_t dataSize);

// The message of the check for a file that is readable but too short.
inline constexpr const char* TooShortMessage = "PCM16 check failed, too short";

} // namespace sonaris
