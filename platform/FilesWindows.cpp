// Windows names files in UTF-16: the wide-character calls of the C library
// and of the system.

#include "Files.h"
#include "WindowsText.h"

// First, as the headers after it build on its declarations.
#include <windows.h>

#include <shellapi.h>

namespace sonaris {

std::FILE* OpenFile(const std::string& path, const char* mode)
{
    const std::wstring widePath = WideFromUtf8(path);
    if (widePath.empty())
        return nullptr;
    return _wfopen(widePath.c_str(), WideFromUtf8(mode).c_str());
}

std::FILE* CreateLogFile(const std::string& path)
{
    // Emptied, then opened again for appending.
    std::FILE* file = OpenFile(path, "w");
    if (!file)
        return nullptr;
    std::fclose(file);
    return OpenFile(path, "a");
}

bool ReplaceWithCopy(const std::string& from, const std::string& to)
{
    const std::wstring source = WideFromUtf8(from);
    const std::wstring target = WideFromUtf8(to);
    return !source.empty() && !target.empty() && CopyFileW(source.c_str(), target.c_str(), FALSE) != 0;
}

// The command line as the system keeps it, split by the system's rule.
std::vector<std::string> ProgramArguments(int, char**)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

} // namespace sonaris
