#pragma once

// One conversion without the wizard's intermediate files: the same choices,
// checks, messages and output bytes as DriveWizard, with the recordings
// prepared in memory and only the sections kept. A coder of the KOR targets
// still reads the mix from a file, its one input.

#include "ConversionOutcome.h"
#include "Job.h"
#include "OutputGeneration.h"

#include <cstddef>
#include <optional>
#include <string>

namespace sonaris {

// The memory the sections of both recordings may take together before
// channel 1 is read again from its recording instead of held: the sections
// of two 20-minute LUN recordings would take 38 MB.
inline constexpr size_t DefaultSectionMemory = 20'000'000;

// Runs `job` as DriveWizard does, on the same arguments; `workDir` (ending in
// a separator) gets the coder's files of a KOR target. Holds the recordings'
// sections in memory up to `sectionMemory` bytes. Nothing when a recording is
// one that only the file chain converts with the same bytes (one near 4 GiB);
// then no work was done.
std::optional<ConversionOutcome> ConvertInMemory(const std::string& workDir, const Job& job, const std::string& source1,
                                                 const std::string& source2, const std::string& outputFile,
                                                 const OutputEnvironment& environment, const ConversionWording& wording,
                                                 size_t sectionMemory = DefaultSectionMemory,
                                                 const StageProgress& progress = {});

} // namespace sonaris
