#pragma once

// Reading the input of a coder: the samples of a 16-bit mono PCM WAVE at
// 8000 Hz, the only form the coders accept.

#include "wave/WaveFile.h"

namespace sonaris {

// The whole data body of `path`, or an empty buffer when the file is not
// 16-bit mono PCM at 8000 Hz or cannot be read.
inline DataBuffer ReadCoderInput(const char* path)
{
    WaveFile input;
    int formatRead = 0;
    if (!path || !input.Open(path) || !input.Analyse(formatRead) || !(input.allowedOps & CanConvertToALaw))
        return {};
    return input.GetData(0, 0);
}

} // namespace sonaris
