#pragma once

// What a conversion engine gives back: success with the announcement's
// length, or a failure with its kind, the library's message (as the log
// states it) and the text for the user, which the front end that ran the
// conversion words through its ConversionWording.

#include "Job.h"
#include "SelectionRules.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonaris {

enum class FailureKind {
    None,
    // The target could not be chosen in the wizard's first step.
    TargetRefused,
    // The log could not be created in the folder `file`.
    NoLog,
    // A recording was refused by the source check.
    SourceRefused,
    // A recording's preparation failed.
    PreparationFailed,
    // A section or the delay is not taken (see `refusal`).
    Refused,
    // Cutting the sections failed.
    CutFailed,
    // Setting a level or mixing failed.
    LevelFailed,
    // The output could not be made or written; `file` is the file written
    // when the system's reason is the message.
    OutputFailed,
};

struct ConversionOutcome {
    bool ok = false;
    FailureKind kind = FailureKind::None;
    // The recording a failure concerns: 1 or 2, 0 for none in particular.
    int channel = 0;
    // The library's message of the failure as the log states it; empty when
    // the conversion stopped without one.
    std::string libraryMessage;
    // The file or folder a failure names, where it names one.
    std::string file;
    // Why a choice is not taken, for a kind of Refused.
    std::optional<Refusal> refusal;
    // The failure for the user, in the words of the front end.
    std::string text;
    // Length of the written announcement, bytes of 8 kHz 16-bit mono data.
    uint32_t lengthBytes = 0;
    // Channel 2 running past channel 1's end, which the user is told.
    std::optional<CutOff> cutOff;
    // Lines for the user about choices the wizard took differently from
    // how they read, in the words of the front end.
    std::vector<std::string> notices;
};

// How a front end words what the engines report: the converter in English,
// the window from its text library.
class ConversionWording {
public:
    virtual ~ConversionWording() = default;
    // The text of a failed conversion of `job`.
    virtual std::string Failure(const ConversionOutcome& failed, const Job& job) const = 0;
    // The line that tells the user that channel 2 is cut off.
    virtual std::string Notice(const CutOff& cutOff) const = 0;
};

// The two engines that convert a job: in memory (ConvertInMemory), or
// through the wizard's chain of intermediate files (DriveWizard).
enum class ConversionEngine { InMemory, FileChain };

// The stages of a conversion, as the engines report their progress.
enum class Stage { Decoding1, Decoding2, Preparing1, Preparing2, Cutting, Mixing, Writing };

// Reports the stage, how far it is (0 … 1) and what runs.
using StageProgress = std::function<void(Stage stage, double within, std::string_view doing)>;

// The name of a preparation phase, from the status text the wizard shows
// while it runs (10113 + phase number, 10126 for the cut); empty for other
// status texts.
std::string_view PhaseName(int statusText);

} // namespace sonaris
