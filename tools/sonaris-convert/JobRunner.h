#pragma once

// One job from the recording to the finished output file: a private working
// folder, decoding where the chain needs it, the wizard's run, and the
// output renamed into place when it is complete.

#include "Phases.h"

#include "workflow/Job.h"
#include "workflow/MemoryConversion.h"
#include "workflow/OutputGeneration.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sonaris::convert {

class OutputFile;
class WorkFolder;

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
    // Leave the output's temporary file to CommitOutput instead of waiting
    // for the disk in the job: a batch lets the disk catch up while the next
    // recordings convert.
    bool deferCommit = false;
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
    // The files that went into the chain: the recordings themselves (read
    // through their decoders when decoded1 or decoded2 says so), or copies
    // in the working folder (decoded for the file chain, read once from a
    // FIFO).
    std::string chainSource1;
    std::string chainSource2;
    bool decoded1 = false;
    bool decoded2 = false;
    // The folder the output was renamed in (empty for a device or a FIFO),
    // whose renames are not on disk until it is synced.
    std::string outputFolder;
    // With deferCommit: the written output, which CommitOutput puts on disk
    // and in place. Until then the job is not finished.
    std::shared_ptr<OutputFile> pendingOutput;
    // The speech levels reached, for recordings that were given one.
    std::optional<ConversionOutcome::SpeechLevelReached> speech1;
    std::optional<ConversionOutcome::SpeechLevelReached> speech2;
};

// Runs `job`. The output, the coder library and the recordings' rates are
// looked at before any work. Never leaves a partial file under the output's
// name, and writes none when a recording changed while it ran. The
// conversion runs in the engine of the settings; the working folder stays
// after a failure with the log alone (when the wizard's chain got to write
// one), with keepWork whole, as after a success.
//
// `spare`, when given, is a worker's working folder for its jobs in memory,
// one after another: the job borrows it (making it if there is none yet)
// instead of making its own, and hands it back emptied, unless it keeps it.
JobResult RunJob(const Job& job, const RunSettings& settings, const JobProgress& progress = {},
                 WorkFolder* spare = nullptr);

// Finishes a job whose output RunJob left pending: waits until its file is on
// disk and renames it to the output. A failure leaves the output as it was
// and makes the job a failure.
void CommitOutput(JobResult& result);

} // namespace sonaris::convert
