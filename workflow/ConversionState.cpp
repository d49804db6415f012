/*
 * Looks up a target's section limit and removes intermediate files.
 */
#include "ConversionState.h"

#include "TargetFacts.h"

#include "platform/Files.h"

namespace sonaris {

uint32_t MaxSelectionLength(TargetType targetType) { return FactsOf(targetType).longestSection; }

void ConversionState::DeleteTemporaryFiles() const
{
    // All omits Decoded1 and Decoded2, so decoded sources survive.
    for (const char* name : TempFile::All)
        RemoveFile(PathOf(name));
}

} // namespace sonaris
