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
    file_ = OpenStream(path, "w");
    if (file_)
        file_ = OpenStream(path, "a");
    return file_ != nullptr;
}

void ProgramLog::Close() { file_.reset(); }

void ProgramLog::Write(std::string_view prefix, std::string_view text) { WriteLine(prefix, {}, text, false); }

void ProgramLog::Error(std::string_view prefix, std::string_view text) { WriteLine(prefix, "#", text, true); }

void ProgramLog::WriteLine(std::string_view prefix, std::string_view mark, std::string_view text, bool error)
{
    if (!file_)
        return;
    if (listener_)
        listener_(prefix, text, error);
    std::string line;
    line.reserve(prefix.size() + mark.size() + text.size() + 3);
    line.append(prefix).append(": ").append(mark).append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), file_.get());
    std::fflush(file_.get());
}

} // namespace sonaris
