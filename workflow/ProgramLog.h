#pragma once

#include "platform/Files.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sonaris {

// printf-style formatting into a std::string, for the fixed log and message
// formats of the program.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The plain-text program log: one line per entry, "Prefix: text", flushed at
// once so that the file tells how far the program came even after a crash.
// An error entry has a "#" right after the colon and the blank.
class ProgramLog {
public:
    ProgramLog() = default;
    ~ProgramLog();
    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;

    // Creates the log file anew; false when it cannot be created.
    bool Create(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    void Close();

    void Write(std::string_view prefix, std::string_view text);
    void Error(std::string_view prefix, std::string_view text);

    // Hears every entry as it is written: its prefix, its text (an error's
    // without the "#" that marks it in the file) and whether it is an error,
    // so that a caller learns why a job failed without reading the file.
    using Listener = std::function<void(std::string_view prefix, std::string_view text, bool error)>;
    void SetListener(Listener listener) { listener_ = std::move(listener); }

private:
    void WriteLine(std::string_view prefix, std::string_view mark, std::string_view text, bool error);

    OpenedFile file_;
    Listener listener_;
};

} // namespace sonaris
