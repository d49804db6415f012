#pragma once

// How a set of recordings is named into an output folder, for the converter's
// folders and the window's list alike: each output is the recording's name
// with the target's extension, and a set whose outputs would clash is refused
// before any work.

#include "ConversionState.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sonaris {

// Whether a file in a folder is taken as a recording: by its extension.
bool LooksLikeRecording(const std::filesystem::path& file);

// The recordings of a folder, sorted by name; hidden files are left out.
// `error` is set when the folder cannot be read.
std::vector<std::filesystem::path> RecordingsIn(const std::filesystem::path& folder, std::string& error);

// The output of `recording` in `folder`: its name without its extension,
// followed by the target's extension.
std::string OutputPathIn(const std::string& folder, const std::string& recording, TargetType target);

// A recording with the output it is to be written to; `partner` is the
// recording mixed in as channel 2, if any.
struct NamedOutput {
    std::string recording;
    std::string output;
    std::string partner;
};

// Why a set cannot be written as named: the index of the first output that
// clashes and the converter's message for it.
struct OutputClash {
    enum class Kind { SameOutput, ReplacesRecording };
    size_t index = 0;
    Kind kind = Kind::SameOutput;
    // With SameOutput: the earlier recording with that output.
    size_t other = 0;
    std::string message;
};

// The first clash in order: two recordings that would give the same output,
// or an output that would replace its own recording (or its partner).
std::optional<OutputClash> FindOutputClash(const std::vector<NamedOutput>& outputs);

} // namespace sonaris
