/*
 * Translates the ways a source file can fail into one SourceRefusal, and that into the number of a
 * text for the user. RefusalOfCheck works from the wave library's message after an attempt to
 * open, while NotARecordingFile looks at the kind of path beforehand.
 */
#include "SourceRefusal.h"
#include "Wizard.h"

#include "platform/Files.h"

#include <filesystem>

namespace sonaris {

TextId RefusalText(SourceRefusal refusal)
{
    switch (refusal) {
    case SourceRefusal::None: break;
    case SourceRefusal::Unreadable: return TextId{10530};
    case SourceRefusal::TooShort: return TextId{10531};
    case SourceRefusal::SampleFormat: return TextId{10532};
    case SourceRefusal::Rate: return TextId{10533};
    case SourceRefusal::TooLong: return TextId{10534};
    case SourceRefusal::NotAFile: return TextId{10535};
    case SourceRefusal::CannotOpen: return TextId{10536};
    case SourceRefusal::DamagedWave: return TextId{10537};
    case SourceRefusal::NoSound: return TextId{10538};
    case SourceRefusal::CannotWrite: return TextId{10539};
    case SourceRefusal::TooManyFiles: return TextId{10540};
    }
    // Reached for None and for a value outside the enumeration.
    return TextId{0};
}

SourceRefusal RefusalOfCheck(const std::string& error, std::error_code systemError)
{
    // Tested before the messages, because running out of file handles would otherwise be reported
    // as whatever message the failed open left.
    if (systemError == std::errc::too_many_files_open || systemError == std::errc::too_many_files_open_in_system)
        return SourceRefusal::TooManyFiles;
    // The messages of the wave library: "Operation: what failed (n)".
    if (error.empty())
        return SourceRefusal::TooShort;
    // The messages are compared whole, number included. If the library words one differently, the
    // file falls through to DamagedWave.
    if (error == "Open: Cannot open file (2)")
        return SourceRefusal::CannotOpen;
    if (error == "Open: Illegal RIFF header format (3)")
        return SourceRefusal::Unreadable;
    if (error == "Analyse: Format is not supported (5)")
        return SourceRefusal::SampleFormat;
    return SourceRefusal::DamagedWave;
}

std::string NotARecordingFile(const std::string& path)
{
    std::error_code error;
    // Follows symbolic links, so a link to a folder is judged as a folder.
    const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(path), error);
    if (error)
        return {};
    switch (status.type()) {
    case std::filesystem::file_type::regular:
    case std::filesystem::file_type::not_found: return {};
    case std::filesystem::file_type::fifo: return "not a file but a FIFO (named pipe): a recording must be a file";
    case std::filesystem::file_type::directory: return "not a file but a folder: a recording must be a file";
    case std::filesystem::file_type::socket: return "not a file but a socket: a recording must be a file";
    // Takes block and character devices, and any other kind not named above.
    default: return "not a file but a device: a recording must be a file";
    }
}

} // namespace sonaris
