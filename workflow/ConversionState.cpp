/*
 * Sets each target's longest selection, such as 2880000 bytes or 180 seconds at 16000 bytes a
 * second, and deletes temporary files except the decoded sources.
 */
#include "ConversionState.h"

#include "platform/Files.h"

namespace sonaris {

uint32_t MaxSelectionLength(TargetType targetType)
{
    switch (targetType) {
    case TargetType::Moh: return 1360000;
    case TargetType::Kor:
    case TargetType::KorHq: return 2880000;
    case TargetType::Lun: return 19200000;
    case TargetType::None: return 0;
    }
    return 0;
}

void ConversionState::DeleteTemporaryFiles() const
{
    for (const char* name : TempFile::All)
        RemoveFile(PathOf(name));
}

} // namespace sonaris
