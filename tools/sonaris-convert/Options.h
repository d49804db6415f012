#pragma once

// The command line of sonaris-convert, parsed into the settings of its jobs.

#include "workflow/Job.h"

#include <string>
#include <vector>

namespace sonaris::convert {

struct Options {
    enum class Action { Convert, Help, Version };
    Action action = Action::Convert;

    // Target, channel settings (without sources), delay and reduction,
    // shared by every job of the run.
    Job settings;
    // Recordings or folders of recordings, as given.
    std::vector<std::string> sources;
    // The output file, or the output folder of a batch.
    std::string output;
    // Files converted at the same time; 0 stands for one per processor.
    unsigned jobs = 1;
    bool keepWork = false;
    bool quiet = false;
    // Where the private working folders go; empty for $TMPDIR or /tmp.
    std::string workRoot;
};

struct ParsedOptions {
    Options options;
    // Why the command line was refused; empty when it was not.
    std::string error;
    bool ok() const { return error.empty(); }
};

// Parses the arguments after the program name. Options and sources may come
// in any order; "--" ends the options. An option's value follows it as the
// next argument or after "=" ("--level=-20", "-l -20", "-l-20"); short
// flags may be joined ("-qk").
ParsedOptions ParseOptions(const std::vector<std::string>& args);

std::string HelpText();

} // namespace sonaris::convert
