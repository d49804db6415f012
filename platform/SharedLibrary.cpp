#include "SharedLibrary.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sonaris {

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    if (this != &other) {
        Unload();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

SharedLibrary SharedLibrary::Load(const std::string& path)
{
    SharedLibrary library;
#ifdef _WIN32
    library.handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
#else
    // A path without a slash would make the loader search the system's
    // folders; the library must come from exactly the place named.
    if (path.find('/') == std::string::npos)
        return library;
    library.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    return library;
}

void* SharedLibrary::Find(const char* name) const
{
    if (!handle_)
        return nullptr;
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

void SharedLibrary::Unload()
{
    if (!handle_)
        return;
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
    handle_ = nullptr;
}

} // namespace sonaris
