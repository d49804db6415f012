// The calls of spandsp that the Tessel codec makes, loaded with the library
// on the first call instead of at the program's start: only the KOR target
// and the reading of KOR files use it, and spandsp pulls in a dozen image
// libraries for its fax support. Where the library cannot be loaded, no
// codec starts, as for a bit rate it does not take.

#include "platform/SharedLibrary.h"

#include <spandsp.h>

namespace {

sonaris::LibraryOnFirstUse& Spandsp()
{
    static sonaris::LibraryOnFirstUse library("libspandsp.so.2");
    return library;
}

} // namespace

extern "C" {

g726_state_t* g726_init(g726_state_t* s, int bit_rate, int ext_coding, int packing)
{
    static const auto real = Spandsp().Find<decltype(&g726_init)>("g726_init");
    return real ? real(s, bit_rate, ext_coding, packing) : nullptr;
}

int g726_free(g726_state_t* s)
{
    static const auto real = Spandsp().Find<decltype(&g726_free)>("g726_free");
    return real ? real(s) : -1;
}

int g726_decode(g726_state_t* s, int16_t amp[], const uint8_t g726_data[], int g726_bytes)
{
    static const auto real = Spandsp().Find<decltype(&g726_decode)>("g726_decode");
    return real ? real(s, amp, g726_data, g726_bytes) : 0;
}

int g726_encode(g726_state_t* s, uint8_t g726_data[], const int16_t amp[], int len)
{
    static const auto real = Spandsp().Find<decltype(&g726_encode)>("g726_encode");
    return real ? real(s, g726_data, amp, len) : 0;
}

} // extern "C"
