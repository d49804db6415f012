// Libraries loaded through the dynamic loader (dlopen).

#include "LibraryImage.h"
#include "SharedLibrary.h"

#include <dlfcn.h>

namespace sonaris {

SharedLibrary SharedLibrary::Load(const std::string& path)
{
    SharedLibrary library;
    // A path without a slash would make the loader search the system's
    // folders; the library must come from exactly the place named.
    if (path.find('/') == std::string::npos)
        return library;
    // The loader maps what the headers name without asking whether the file
    // holds it: a damaged library would kill the program inside dlopen.
    if (!LibraryFileFault(path).empty())
        return library;
    library.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return library;
}

SharedLibrary SharedLibrary::LoadSystem(const char* name, std::string& reason)
{
    SharedLibrary library;
    // Kept in the process to its end, even once unloaded: what the library
    // still holds at the program's exit (its caches, its codecs' tables)
    // stays in place.
    library.handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library.handle_) {
        const char* why = dlerror();
        reason = why ? why : std::string("cannot load ") + name;
    }
    return library;
}

void* SharedLibrary::Find(const char* name) const
{
    if (!handle_)
        return nullptr;
    return dlsym(handle_, name);
}

void SharedLibrary::Unload()
{
    if (!handle_)
        return;
    dlclose(handle_);
    handle_ = nullptr;
}

} // namespace sonaris
