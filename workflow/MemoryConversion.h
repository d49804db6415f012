#pragma once

// One conversion without the wizard's intermediate files: the same choices,
// checks, messages and output bytes as DriveWizard, with the recordings
// prepared in memory and only the sections kept. A coder of the KOR targets
// still reads the mix from a file, its one input.

#include "ConversionOutcome.h"
#include "Job.h"
#include "OutputGeneration.h"
#include "wave/Level.h"
#include "wave/PcmBody.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace sonaris {

// The memory the sections of both recordings may take together before
// channel 1 is read again from its recording instead of held: the sections
// of two 20-minute LUN recordings would take 38 MB.
inline constexpr size_t DefaultSectionMemory = 20'000'000;

// A recording that reaches the engine as a body its caller opened, instead
// of by its path: a decoded recording, or a WAVE file taken to the end of the
// file. A caller that read the body whole already (a decoder finding its
// length) gives the level of that reading, and the body is then read once
// more instead of twice.
struct GivenRecording {
    PcmBody* body = nullptr;
    std::optional<LevelMeasure> inputLevel;
};
using GivenRecordings = std::array<const GivenRecording*, 2>;

// Runs `job` as DriveWizard does, on the same arguments; `workDir` (ending in
// a separator) gets the coder's files of a KOR target. Holds the recordings'
// sections in memory up to `sectionMemory` bytes. A recording in `given`
// is read from its body, and its path only names it. Nothing when a recording is
// one that only the file chain converts with the same bytes (a body within a
// few dozen bytes of 4 GiB); then no work was done.
std::optional<ConversionOutcome> ConvertInMemory(const std::string& workDir, const Job& job, const std::string& source1,
                                                 const std::string& source2, const std::string& outputFile,
                                                 const OutputEnvironment& environment, const ConversionWording& wording,
                                                 size_t sectionMemory = DefaultSectionMemory,
                                                 const StageProgress& progress = {}, GivenRecordings given = {});

} // namespace sonaris
