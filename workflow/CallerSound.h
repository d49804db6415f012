#pragma once

// What the caller hears: the announcement file that Ready would write for the
// target, made in memory from the mix, and decoded again by the decoder that
// sonaris-wave decode uses, as the telephone system plays it.

#include "OutputGeneration.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonaris {

// The caller's sound that the player panel plays, in the working folder.
inline constexpr const char* CallerFile = "_temp_caller.wav";

// The whole file at `path` (UTF-8) in `bytes`; false when it cannot be read.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes);

// The samples of an announcement file held in `file`: the A-law body of an
// MOH or LUN file expanded by G.711, the Tessel words of a KOR file decoded,
// or the 16-bit samples of a KOR_HQ file. False, with the reason in `why`,
// for any other file.
bool DecodeAnnouncement(const std::vector<uint8_t>& file, std::vector<int16_t>& samples, std::string& why);

// The same for the payload alone: `codec` is the KOR header's codec, or
// empty for the body of an A-law WAVE file.
bool DecodeAnnouncementPayload(const std::string& codec, const uint8_t* payload, size_t size,
                               std::vector<int16_t>& samples, std::string& why);

struct CallerSound {
    // The bytes of the announcement file, as Ready writes them.
    std::vector<uint8_t> file;
    // What the telephone system plays of it.
    std::vector<int16_t> samples;
    // Why it could not be made; empty when it was.
    std::string failure;
};

// Encodes the 8 kHz 16-bit mono WAVE file `mix` for `target` as Ready does:
// A-law in memory (with the version chunk for MOH), or through the target's
// coder library, whose own file and the KOR file go to `workDir` (ending in a
// separator) and are removed again; then decodes it. The output file is not
// touched. `wave` is a WAVE object the coder route may use.
CallerSound MakeCallerSound(TargetType target, const std::string& mix, const std::string& workDir,
                            const std::string& coderDir, const OutputEnvironment& environment, WaveFile& wave);

// The band of a telephone line, 300 to 3400 Hz, at 8000 Hz: a linear-phase
// band-pass whose delay is taken out, so that the result lines up with the
// input sample for sample and has its length.
std::vector<int16_t> TelephoneBand(const std::vector<int16_t>& samples);

} // namespace sonaris
