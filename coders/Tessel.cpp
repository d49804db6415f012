/*
 * Converts between 16-bit samples and packed G.726 code words through spandsp. Both directions use
 * an intermediate array with one code per byte, and both share the same word layout. Every call
 * opens a fresh codec, so adaptive state never carries over from one call to the next and a signal
 * has to be passed whole.
 */
#include "Tessel.h"

extern "C" {
#include <spandsp.h>
}

#include <memory>

namespace sonaris {

namespace {

struct G726Deleter {
    void operator()(g726_state_t* state) const { g726_free(state); }
};
using G726 = std::unique_ptr<g726_state_t, G726Deleter>;

G726 OpenCodec(uint32_t bitRate)
{
    // The null state makes spandsp allocate one, which G726Deleter frees. Without packing, each
    // code comes in its own byte.
    return G726(g726_init(nullptr, static_cast<int>(bitRate), G726_ENCODING_LINEAR, G726_PACKING_NONE));
}

} // namespace

bool TesselSupports(uint32_t bitRate)
{
    // These give 2, 3, 4 and 5 bits per code.
    return bitRate == 16000 || bitRate == 24000 || bitRate == 32000 || bitRate == 40000;
}

bool TesselEncode(const int16_t* samples, size_t count, uint32_t bitRate, std::vector<uint16_t>& words)
{
    if (!TesselSupports(bitRate))
        return false;
    G726 codec = OpenCodec(bitRate);
    if (!codec)
        return false;
    const uint32_t bits = TesselCodeBits(bitRate);
    const uint32_t perWord = TesselCodesPerWord(bitRate);
    // One code per byte from the codec, then packed here.
    std::vector<uint8_t> codes(count);
    size_t done = 0;
    while (done < count) {
        // The codec takes an int length, so long input goes in pieces of at most 1,048,576
        // samples. The state runs on between them, so the split does not change the codes.
        const int piece = static_cast<int>(std::min<size_t>(count - done, 1 << 20));
        g726_encode(codec.get(), codes.data() + done, samples + done, piece);
        done += static_cast<size_t>(piece);
    }
    // Rounded up, and zeroed because the loop below ORs codes in; unused places stay zero.
    words.assign((count + perWord - 1) / perWord, 0);
    for (size_t i = 0; i < count; ++i) {
        // At 4 bits the shifts are 12, 8, 4, 0. At 3 bits they are 13, 10, 7, 4, 1, leaving the
        // lowest bit unused.
        const uint32_t shift = 16 - bits * (static_cast<uint32_t>(i % perWord) + 1);
        words[i / perWord] = static_cast<uint16_t>(words[i / perWord] | ((codes[i] & ((1u << bits) - 1)) << shift));
    }
    return true;
}

bool TesselDecode(const uint16_t* words, size_t count, uint32_t bitRate, std::vector<int16_t>& samples)
{
    if (!TesselSupports(bitRate))
        return false;
    G726 codec = OpenCodec(bitRate);
    if (!codec)
        return false;
    const uint32_t bits = TesselCodeBits(bitRate);
    const uint32_t perWord = TesselCodesPerWord(bitRate);
    // Padding is decoded as well: 5 samples at 32000 bit/s fill 2 words and come back as 8.
    std::vector<uint8_t> codes(count * perWord);
    for (size_t i = 0; i < codes.size(); ++i) {
        const uint32_t shift = 16 - bits * (static_cast<uint32_t>(i % perWord) + 1);
        codes[i] = static_cast<uint8_t>((words[i / perWord] >> shift) & ((1u << bits) - 1));
    }
    samples.assign(codes.size(), 0);
    size_t done = 0;
    while (done < codes.size()) {
        const int piece = static_cast<int>(std::min<size_t>(codes.size() - done, 1 << 20));
        g726_decode(codec.get(), samples.data() + done, codes.data() + done, piece);
        done += static_cast<size_t>(piece);
    }
    return true;
}

} // namespace sonaris
