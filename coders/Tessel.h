#pragma once

// The Tessel codec of coder 1: ITU-T G.726 ADPCM, its codes packed into
// 16-bit words, the first code of a word in the most significant bits. A last
// word that is not full is padded with zero codes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonaris {

inline constexpr uint32_t TesselSampleRate = 8000;
inline constexpr uint32_t TesselDefaultBitRate = 32000;

// Bits per code at a G.726 bit rate (16000 to 40000), and codes per word.
inline constexpr uint32_t TesselCodeBits(uint32_t bitRate) { return bitRate / TesselSampleRate; }
inline constexpr uint32_t TesselCodesPerWord(uint32_t bitRate) { return 16 / TesselCodeBits(bitRate); }
bool TesselSupports(uint32_t bitRate);

// Encodes samples into packed words; false when the codec cannot start.
bool TesselEncode(const int16_t* samples, size_t count, uint32_t bitRate, std::vector<uint16_t>& words);
// Decodes packed words; every word gives TesselCodesPerWord samples.
bool TesselDecode(const uint16_t* words, size_t count, uint32_t bitRate, std::vector<int16_t>& samples);

} // namespace sonaris
