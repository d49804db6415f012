// The calls of libebur128 that the loudness meter makes, loaded with the
// library on the first call instead of at the program's start: only
// --measure uses it. Where the library cannot be loaded, no meter starts and
// the loudness figures have no value.

#include "platform/SharedLibrary.h"

#include <ebur128.h>

namespace {

sonaris::LibraryOnFirstUse& Ebur128()
{
    static sonaris::LibraryOnFirstUse library("libebur128.so.1");
    return library;
}

} // namespace

extern "C" {

ebur128_state* ebur128_init(unsigned int channels, unsigned long samplerate, int mode)
{
    static const auto real = Ebur128().Find<decltype(&ebur128_init)>("ebur128_init");
    return real ? real(channels, samplerate, mode) : nullptr;
}

void ebur128_destroy(ebur128_state** st)
{
    static const auto real = Ebur128().Find<decltype(&ebur128_destroy)>("ebur128_destroy");
    if (real)
        real(st);
}

int ebur128_add_frames_short(ebur128_state* st, const short* src, size_t frames)
{
    static const auto real = Ebur128().Find<decltype(&ebur128_add_frames_short)>("ebur128_add_frames_short");
    return real ? real(st, src, frames) : EBUR128_ERROR_NOMEM;
}

int ebur128_loudness_global(ebur128_state* st, double* out)
{
    static const auto real = Ebur128().Find<decltype(&ebur128_loudness_global)>("ebur128_loudness_global");
    return real ? real(st, out) : EBUR128_ERROR_INVALID_MODE;
}

int ebur128_loudness_range(ebur128_state* st, double* out)
{
    static const auto real = Ebur128().Find<decltype(&ebur128_loudness_range)>("ebur128_loudness_range");
    return real ? real(st, out) : EBUR128_ERROR_INVALID_MODE;
}

int ebur128_true_peak(ebur128_state* st, unsigned int channel_number, double* out)
{
    static const auto real = Ebur128().Find<decltype(&ebur128_true_peak)>("ebur128_true_peak");
    return real ? real(st, channel_number, out) : EBUR128_ERROR_INVALID_MODE;
}

} // extern "C"
