#pragma once

// Files named by UTF-8 paths, on every system. The program keeps its paths in
// UTF-8; on Windows the narrow C and C++ calls (fopen, std::remove, a
// std::filesystem::path made from a char string) read a path in the ANSI code
// page instead, which names another file, or none, once it holds a character
// such as "é" or "ß". Everything that opens, tests or removes a file by name
// outside the wave library's own handle goes through here. The calls that
// differ between systems live in FilesUnix.cpp and FilesWindows.cpp.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sonaris {

// The std::filesystem path of a UTF-8 path, and the UTF-8 of a path.
std::filesystem::path PathFromUtf8(const std::string& path);
std::string Utf8FromPath(const std::filesystem::path& path);

// std::fopen for a UTF-8 path, with fopen's modes.
std::FILE* OpenFile(const std::string& path, const char* mode);

// A stream of the C library that closes itself when it goes. Close it with
// CloseFile where a late write error matters.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenedFile = std::unique_ptr<std::FILE, FileCloser>;

// OpenFile's stream, self-closing.
inline OpenedFile OpenStream(const std::string& path, const char* mode) { return OpenedFile(OpenFile(path, mode)); }

// Closes `file`; true when the system took the last of its bytes.
inline bool CloseFile(OpenedFile& file) { return file && std::fclose(file.release()) == 0; }

// Removes a file; true when there is none under `path` afterwards.
bool RemoveFile(const std::string& path);

// Copies the file `from` to `to`, replacing a file there; true when the copy
// is whole. (std::filesystem::copy_file cannot be used on Windows: the C++
// library there takes every two files of one drive for the same file and
// refuses to copy over an existing one.)
bool ReplaceWithCopy(const std::string& from, const std::string& to);

// The program's arguments in UTF-8, without the program's own name. On
// Windows they come from the wide command line, as main's narrow argv holds
// them in the ANSI code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace sonaris
