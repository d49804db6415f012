#pragma once

#include <string>

namespace sonaris {

// A library loaded at run time by its full path; unloaded when the object
// goes away or Unload() is called.
class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary() { Unload(); }
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library at `path`; an empty object when it cannot be loaded.
    static SharedLibrary Load(const std::string& path);

    bool IsLoaded() const { return handle_ != nullptr; }
    // The address of the exported entry `name`, or null.
    void* Find(const char* name) const;
    void Unload();

private:
    void* handle_ = nullptr;
};

} // namespace sonaris
