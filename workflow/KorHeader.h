#pragma once

// The 200 bytes in front of every KOR and KOR_HQ file, in one place for the
// output generation that writes them and for sonaris-wave that reads them:
//
//   0 … 5     year − 2000, month, day, weekday (0 Sunday), hour, minute
//   36 … 43   the codec identifier: seven characters and a zero byte
//   190 … 199 the magic "KOR!?\xA7$%&="
//
// All other bytes are zero. The coder's output follows the header.

#include "platform/SystemInfo.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace sonaris {

// The codec identifiers of the two coders.
inline constexpr const char* KorCodecTessel = "TESS_52";
inline constexpr const char* KorCodecPpcm16 = "PPCM_16";

struct KorFileHeader {
    static constexpr size_t Size = 200;
    static constexpr size_t CodecOffset = 36;
    static constexpr size_t CodecSize = 8;
    static constexpr size_t MagicOffset = 190;
    static constexpr std::array<uint8_t, 10> Magic = {0x4B, 0x4F, 0x52, 0x21, 0x3F, 0xA7, 0x24, 0x25, 0x26, 0x3D};
    // The first bytes of the magic, "KOR!?", tell a KOR file even when the
    // rest of the magic is damaged.
    static constexpr size_t MarkSize = 5;

    std::array<uint8_t, Size> bytes{};

    static KorFileHeader At(const LocalTime& time)
    {
        KorFileHeader header;
        header.bytes[0] = static_cast<uint8_t>(time.year - 2000);
        header.bytes[1] = static_cast<uint8_t>(time.month);
        header.bytes[2] = static_cast<uint8_t>(time.day);
        header.bytes[3] = static_cast<uint8_t>(time.weekday);
        header.bytes[4] = static_cast<uint8_t>(time.hour);
        header.bytes[5] = static_cast<uint8_t>(time.minute);
        std::copy(Magic.begin(), Magic.end(), header.bytes.begin() + MagicOffset);
        return header;
    }

    // Seven characters and a zero byte.
    void SetCodec(const char* identifier)
    {
        std::memset(bytes.data() + CodecOffset, 0, CodecSize);
        std::memcpy(bytes.data() + CodecOffset, identifier, std::min<size_t>(std::strlen(identifier), CodecSize - 1));
    }
};

// Reading a file that may be a KOR file: `file` holds its first `size` bytes.
inline bool IsKorFile(const uint8_t* file, size_t size)
{
    return size >= KorFileHeader::Size &&
           std::memcmp(file + KorFileHeader::MagicOffset, KorFileHeader::Magic.data(), KorFileHeader::MarkSize) == 0;
}

// The whole magic in place; `header` holds at least the header's bytes.
inline bool HasKorMagic(const uint8_t* header)
{
    return std::memcmp(header + KorFileHeader::MagicOffset, KorFileHeader::Magic.data(), KorFileHeader::Magic.size()) ==
           0;
}

// The codec identifier up to its zero byte, at most CodecSize characters.
inline std::string KorCodec(const uint8_t* header)
{
    const char* codec = reinterpret_cast<const char*>(header + KorFileHeader::CodecOffset);
    return std::string(codec, std::find(codec, codec + KorFileHeader::CodecSize, '\0'));
}

} // namespace sonaris
