// The program file of an ELF system: its path from /proc, its version from
// the section that the version stamp puts into it.

#include "ProgramVersion.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace sonaris {

std::string ProgramFilePath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no closing zero, so the length bounds the string. A result that fills the
    // buffer may have been cut short and counts as unknown.
    return length > 0 && static_cast<size_t>(length) < sizeof path ? std::string(path, static_cast<size_t>(length))
                                                                   : std::string();
}

namespace {

// Reads `size` bytes at `offset`; false when the file is shorter.
bool ReadAt(std::ifstream& in, uint64_t offset, void* buffer, size_t size)
{
    // A short read leaves the stream in a failed state, in which later reads would fail too. The
    // section loop goes on after such a read, so the state is cleared first.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
    return static_cast<size_t>(in.gcount()) == size;
}

// Puts a little-endian number of up to 8 bytes together whatever the machine's own byte order:
// 0x34 0x12 gives 0x1234.
uint64_t Field(const uint8_t* p, size_t size)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= static_cast<uint64_t>(p[i]) << (8 * i);
    return value;
}

} // namespace

// Finds the version section among the section headers of a little-endian
// ELF file, 32 or 64 bits.
std::optional<ProductVersion> ReadProductVersion(const std::string& programFile)
{
    std::ifstream in(programFile, std::ios::binary);
    uint8_t ident[64];
    constexpr uint8_t kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
    if (!in || !ReadAt(in, 0, ident, sizeof ident) || std::memcmp(ident, kElfMagic, sizeof kElfMagic) != 0 ||
        ident[5] != 1)
        return std::nullopt;
    // Byte 4 tells 64-bit files (2) from 32-bit ones, whose header fields are narrower and sit at
    // other offsets.
    const bool wide = ident[4] == 2;
    const uint64_t sectionTable = wide ? Field(ident + 40, 8) : Field(ident + 32, 4);
    const size_t entrySize = Field(ident + (wide ? 58 : 46), 2);
    const size_t count = Field(ident + (wide ? 60 : 48), 2);
    const size_t namesIndex = Field(ident + (wide ? 62 : 50), 2);
    // An entry has to be at least as long as the header that `section` reads.
    if (entrySize < (wide ? 64u : 40u) || count == 0 || namesIndex >= count)
        return std::nullopt;

    auto section = [&](size_t index, uint64_t& nameOffset, uint64_t& offset, uint64_t& size) {
        uint8_t header[64];
        if (!ReadAt(in, sectionTable + index * entrySize, header, wide ? 64 : 40))
            return false;
        nameOffset = Field(header, 4);
        offset = wide ? Field(header + 24, 8) : Field(header + 16, 4);
        size = wide ? Field(header + 32, 8) : Field(header + 20, 4);
        return true;
    };

    uint64_t ignored = 0;
    uint64_t namesOffset = 0;
    uint64_t namesSize = 0;
    // The size comes from the file, so it is limited to 16 MiB before memory is set aside for it.
    if (!section(namesIndex, ignored, namesOffset, namesSize) || namesSize > (1u << 24))
        return std::nullopt;
    // The extra zero ends the last name even if the table does not, so strcmp stops inside the
    // buffer for any offset below namesSize.
    std::vector<char> names(namesSize + 1, '\0');
    if (!ReadAt(in, namesOffset, names.data(), namesSize))
        return std::nullopt;

    for (size_t i = 0; i < count; ++i) {
        uint64_t nameOffset = 0;
        uint64_t offset = 0;
        uint64_t size = 0;
        // One unreadable header or bad name offset skips that section, not the whole search.
        if (!section(i, nameOffset, offset, size) || nameOffset >= namesSize)
            continue;
        if (std::strcmp(names.data() + nameOffset, VersionStampSection) != 0 || size < sizeof(VersionStamp))
            continue;
        uint8_t stamp[sizeof(VersionStamp)];
        // A section with the right name but the wrong marker ends the search without a version.
        if (!ReadAt(in, offset, stamp, sizeof stamp) || std::memcmp(stamp, VersionStampMarker, 8) != 0)
            return std::nullopt;
        ProductVersion version{};
        // The numbers follow the 8-byte marker: n = 2 reads bytes 12 and 13.
        for (size_t n = 0; n < version.size(); ++n)
            version[n] = static_cast<uint16_t>(Field(stamp + 8 + 2 * n, 2));
        return version;
    }
    return std::nullopt;
}

} // namespace sonaris
