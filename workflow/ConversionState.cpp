#include "ConversionState.h"

#include <cstdio>

namespace sonaris {

uint32_t MaxSelectionLength(uint32_t targetType)
{
    switch (targetType) {
    case TargetMoh: return 1360000;
    case TargetKor:
    case TargetKorHq: return 2880000;
    case TargetLun: return 19200000;
    default: return 0;
    }
}

void ConversionState::DeleteTemporaryFiles() const
{
    for (const char* name : TempFile::All)
        std::remove(PathOf(name).c_str());
}

} // namespace sonaris
