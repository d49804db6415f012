#include "ProgramLog.h"

#include "platform/Files.h"

#include <cstdarg>
#include <vector>

namespace sonaris {

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}

ProgramLog::~ProgramLog() = default;

bool ProgramLog::Create(const std::string& path)
{
    // Emptied, then written only at its end: when a second wizard of the user
    // empties the same log while this one still writes to it, the lines of
    // both follow each other instead of overwriting each other.
    file_ = OpenedFile(CreateLogFile(path));
    return file_ != nullptr;
}

void ProgramLog::Close() { file_.reset(); }

std::string OneLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // C1 controls (U+0080 to U+009F, NEL among them) come as two bytes.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (byte >= 0x20 && byte != 0x7F && !c1) {
            line.push_back(text[i]);
            continue;
        }
        const unsigned code = c1 ? static_cast<unsigned char>(text[++i]) : byte;
        line.append(Format("\\x%02X", code));
    }
    return line;
}

void ProgramLog::Write(std::string_view prefix, std::string_view text) { WriteLine(prefix, {}, text, false); }

void ProgramLog::Error(std::string_view prefix, std::string_view text) { WriteLine(prefix, "#", text, true); }

void ProgramLog::WriteLine(std::string_view prefix, std::string_view mark, std::string_view text, bool error)
{
    if (!file_)
        return;
    const std::string oneLinePrefix = OneLine(prefix);
    const std::string oneLineText = OneLine(text);
    if (listener_)
        listener_(oneLinePrefix, oneLineText, error);
    std::string line;
    line.reserve(oneLinePrefix.size() + mark.size() + oneLineText.size() + 3);
    line.append(oneLinePrefix).append(": ").append(mark).append(oneLineText).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), file_.get());
    std::fflush(file_.get());
}

} // namespace sonaris
