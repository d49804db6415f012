// The calls of libsndfile and libsoxr that the decoder makes, loaded with the
// libraries on the first call instead of at the program's start: a run that
// meets only WAVE files the chain takes as they are never loads them, nor
// the codec libraries they pull in (FLAC, Vorbis, Opus, MP3). Each entry
// forwards to the library's own; where a library cannot be loaded, opening
// fails with the loader's reason as the library's error text.

#include <sndfile.h>
#include <soxr.h>

#include "platform/SharedLibrary.h"

namespace {

sonaris::LibraryOnFirstUse& Sndfile()
{
    static sonaris::LibraryOnFirstUse library("libsndfile.so.1");
    return library;
}

sonaris::LibraryOnFirstUse& Soxr()
{
    static sonaris::LibraryOnFirstUse library("libsoxr.so.0");
    return library;
}

} // namespace

extern "C" {

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info)
{
    static const auto real = Sndfile().Find<decltype(&sf_open)>("sf_open");
    return real ? real(path, mode, info) : nullptr;
}

int sf_close(SNDFILE* file)
{
    static const auto real = Sndfile().Find<decltype(&sf_close)>("sf_close");
    return real ? real(file) : 0;
}

int sf_error(SNDFILE* file)
{
    static const auto real = Sndfile().Find<decltype(&sf_error)>("sf_error");
    return real ? real(file) : SF_ERR_SYSTEM;
}

const char* sf_strerror(SNDFILE* file)
{
    static const auto real = Sndfile().Find<decltype(&sf_strerror)>("sf_strerror");
    return real ? real(file) : Sndfile().Failure();
}

sf_count_t sf_readf_float(SNDFILE* file, float* frames, sf_count_t count)
{
    static const auto real = Sndfile().Find<decltype(&sf_readf_float)>("sf_readf_float");
    return real ? real(file, frames, count) : 0;
}

SNDFILE* sf_open_virtual(SF_VIRTUAL_IO* calls, int mode, SF_INFO* info, void* userData)
{
    static const auto real = Sndfile().Find<decltype(&sf_open_virtual)>("sf_open_virtual");
    return real ? real(calls, mode, info, userData) : nullptr;
}

sf_count_t sf_readf_short(SNDFILE* file, short* frames, sf_count_t count)
{
    static const auto real = Sndfile().Find<decltype(&sf_readf_short)>("sf_readf_short");
    return real ? real(file, frames, count) : 0;
}

soxr_t soxr_create(double inputRate, double outputRate, unsigned channels, soxr_error_t* error,
                   const soxr_io_spec_t* io, const soxr_quality_spec_t* quality, const soxr_runtime_spec_t* runtime)
{
    static const auto real = Soxr().Find<decltype(&soxr_create)>("soxr_create");
    if (real)
        return real(inputRate, outputRate, channels, error, io, quality, runtime);
    if (error)
        *error = Soxr().Failure();
    return nullptr;
}

soxr_error_t soxr_process(soxr_t resampler, soxr_in_t in, size_t inLength, size_t* inDone, soxr_out_t out,
                          size_t outLength, size_t* outDone)
{
    static const auto real = Soxr().Find<decltype(&soxr_process)>("soxr_process");
    return real ? real(resampler, in, inLength, inDone, out, outLength, outDone) : Soxr().Failure();
}

void soxr_delete(soxr_t resampler)
{
    static const auto real = Soxr().Find<decltype(&soxr_delete)>("soxr_delete");
    if (real)
        real(resampler);
}

// The specifications are plain values: without the library, soxr_create
// refuses whatever they hold.
soxr_io_spec_t soxr_io_spec(soxr_datatype_t input, soxr_datatype_t output)
{
    static const auto real = Soxr().Find<decltype(&soxr_io_spec)>("soxr_io_spec");
    return real ? real(input, output) : soxr_io_spec_t{};
}

soxr_quality_spec_t soxr_quality_spec(unsigned long recipe, unsigned long flags)
{
    static const auto real = Soxr().Find<decltype(&soxr_quality_spec)>("soxr_quality_spec");
    return real ? real(recipe, flags) : soxr_quality_spec_t{};
}

soxr_runtime_spec_t soxr_runtime_spec(unsigned threads)
{
    static const auto real = Soxr().Find<decltype(&soxr_runtime_spec)>("soxr_runtime_spec");
    return real ? real(threads) : soxr_runtime_spec_t{};
}

} // extern "C"
