#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sonaris {

// The product version x.y.z.w of a program file.
using ProductVersion = std::array<uint16_t, 4>;

// How the version is stored in a program file: a section of its own (on
// Windows the version resource does this job) holding a marker and the four
// numbers, little-endian.
struct VersionStamp {
    char marker[8];
    uint16_t numbers[4];
};
inline constexpr char VersionStampMarker[8] = {'S', 'O', 'N', 'A', 'R', 'I', 'S', 'V'};
inline constexpr const char* VersionStampSection = ".sonaris_version";

// Full path of the running program's own file; empty when unknown.
std::string ProgramFilePath();

// The product version stored in `programFile`, or nothing when the file
// carries none or cannot be read.
std::optional<ProductVersion> ReadProductVersion(const std::string& programFile);

// The version of the running program as four bytes in file order (the low 8
// bits of each number), the first in the lowest byte; 0 without a version.
uint32_t ProgramVersionValue();
uint32_t VersionValue(const std::optional<ProductVersion>& version);

} // namespace sonaris
