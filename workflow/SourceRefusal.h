#pragma once

// Why the sources page refuses a file, as the user reads it: the reason the
// check or the decoder found, as a text of the window's language below the
// page's refusal message.

#include <cstdint>
#include <string>
#include <system_error>

namespace sonaris {

// A text of the text libraries by its number (Wizard.h).
enum class TextId : int;

enum class SourceRefusal {
    None,
    // No recording that anything here reads: a text file, a picture.
    Unreadable,
    TooShort,
    // A WAVE file of a sample format or rate that the chain does not take.
    SampleFormat,
    // A sample rate that no recording has (the number goes with it).
    Rate,
    TooLong,
    // A FIFO, a device or a folder.
    NotAFile,
    CannotOpen,
    DamagedWave,
    NoSound,
    // Decoded, but the decoded copy cannot be written.
    CannotWrite,
    // The program has as many files open as the system lets it.
    TooManyFiles,
};

// The text that says `refusal` to the user; none for SourceRefusal::None.
TextId RefusalText(SourceRefusal refusal);

// What a refusal of the check means, from the wave library's message (empty
// when the file was too short) and the system's reason behind it.
SourceRefusal RefusalOfCheck(const std::string& lastError, std::error_code systemError = {});

// Why `path` cannot be a recording whatever it holds, from its kind alone
// (without opening it, which for a FIFO would wait for a writer for good):
// empty when it is a regular file, or when it cannot be looked at (then
// opening it says why).
std::string NotARecordingFile(const std::string& path);

} // namespace sonaris
