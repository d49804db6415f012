#pragma once

// One job from the recording to the finished output file: a private working
// folder, decoding where the chain needs it, the wizard's run, and the
// output renamed into place when it is complete.

#include "Phases.h"

#include "workflow/Job.h"
#include "workflow/MemoryConversion.h"
#include "workflow/OutputGeneration.h"

#include <string>
#include <vector>

namespace sonaris::convert {

struct RunSettings {
    // The folder that the working folders go into (see WorkRoot).
    std::string workRoot;
    // The engine that converts. A recording that only the file chain
    // converts with the same bytes (one near 4 GiB) takes the file chain
    // whichever is chosen.
    ConversionEngine engine = ConversionEngine::InMemory;
    // Keep the working folder after a success too, and whole after a
    // failure.
    bool keepWork = false;
    // What the sections of the recordings may take in memory together (see
    // ConvertInMemory).
    size_t sectionMemory = DefaultSectionMemory;
    // The coder folder, the version for MOH files and the clock for KOR
    // headers.
    OutputEnvironment environment;
};

struct JobResult {
    bool ok = false;
    // Why the job failed, one line.
    std::string error;
    // Lines for the user about what was done with the recordings or the
    // choices (a streamed WAVE file taken to its end, channel 2 cut off),
    // each to be shown after the file's name.
    std::vector<std::string> notices;
    // The working folder, when it was kept: after a failure with the log
    // alone, with keepWork with the intermediate files too.
    std::string workFolder;
    bool intermediatesKept = false;
    // Length of the announcement, bytes of 8 kHz 16-bit mono data.
    uint32_t lengthBytes = 0;
    // The files that went into the chain: the recordings themselves, or
    // their decoded copies in the working folder.
    std::string chainSource1;
    std::string chainSource2;
    bool decoded1 = false;
    bool decoded2 = false;
};

// Runs `job`. The output, the coder library and the recordings' rates are
// looked at before any work. Never leaves a partial file under the output's
// name, and writes none when a recording changed while it ran. The
// conversion runs in the engine of the settings; the working folder stays
// after a failure with the log alone (when the wizard's chain got to write
// one), with keepWork whole, as after a success.
JobResult RunJob(const Job& job, const RunSettings& settings, const JobProgress& progress = {});

} // namespace sonaris::convert
