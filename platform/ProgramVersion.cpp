/*
 * Packs the four version numbers of a program file into one 32-bit value.
 */
#include "ProgramVersion.h"

namespace sonaris {

uint32_t VersionValue(const std::optional<ProductVersion>& version)
{
    if (!version)
        return 0;
    uint32_t value = 0;
    for (size_t i = 0; i < version->size(); ++i)
        value |= static_cast<uint32_t>((*version)[i] & 0xFF) << (8 * i);
    return value;
}

uint32_t ProgramVersionValue() { return VersionValue(ReadProductVersion(ProgramFilePath())); }

} // namespace sonaris
