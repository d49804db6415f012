// Libraries loaded as DLLs (LoadLibraryExW).

#include "LibraryImage.h"
#include "SharedLibrary.h"
#include "WindowsText.h"

#include <filesystem>
#include <windows.h>

namespace sonaris {

SharedLibrary SharedLibrary::Load(const std::string& path)
{
    SharedLibrary library;
    // A bare name would make the loader search the program's, the system's
    // and the current folder; the library must come from exactly the place
    // named.
    if (path.find_first_of("/\\") == std::string::npos)
        return library;
    const std::wstring wide = WideFromUtf8(path);
    if (wide.empty())
        return library;
    // The loader maps what the headers name without asking whether the file
    // holds it: a damaged DLL would kill the program inside LoadLibrary.
    if (!LibraryFileFault(path).empty())
        return library;
    // The DLLs the library needs are looked for in its own folder first; that
    // search takes a full path with backslashes only.
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(wide), error).make_preferred();
    if (error)
        return library;
    // A missing or broken file is reported by the result, not in a message box.
    DWORD previousMode = 0;
    const bool modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode) != 0;
    library.handle_ = reinterpret_cast<void*>(LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (modeSet)
        SetThreadErrorMode(previousMode, nullptr);
    return library;
}

SharedLibrary SharedLibrary::LoadSystem(const char* name, std::string& reason)
{
    SharedLibrary library;
    // From the system's folders only, never the current one.
    const std::wstring wide = WideFromUtf8(name);
    if (!wide.empty())
        library.handle_ = reinterpret_cast<void*>(LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    // Kept in the process to its end, even once unloaded.
    HMODULE pinned = nullptr;
    if (library.handle_)
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, wide.c_str(), &pinned);
    if (!library.handle_)
        reason = std::string("cannot load ") + name;
    return library;
}

void* SharedLibrary::Find(const char* name) const
{
    if (!handle_)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void SharedLibrary::Unload()
{
    if (!handle_)
        return;
    FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

} // namespace sonaris
