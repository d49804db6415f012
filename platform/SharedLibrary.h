#pragma once

#include <mutex>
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
    // Loads a library of the system by the name the loader knows it by
    // ("libsndfile.so.1"), from the system's folders, to stay in the process
    // to its end; an empty object when it cannot be loaded, with the
    // loader's reason in `reason`.
    static SharedLibrary LoadSystem(const char* name, std::string& reason);

    bool IsLoaded() const { return handle_ != nullptr; }
    // The address of the exported entry `name`, or null.
    void* Find(const char* name) const;
    void Unload();

private:
    void* handle_ = nullptr;
};

// A library of the system loaded on the first call of one of its entries
// instead of at the program's start, so that a run that calls none of them
// loads neither it nor the libraries it pulls in. Kept loaded to the end.
// Safe to use from several threads.
class LibraryOnFirstUse {
public:
    explicit LibraryOnFirstUse(const char* name) : name_(name) { }

    // The library's entry `symbol`, the library loaded on the first call;
    // null when either is missing, with the reason in Failure().
    template <typename Function>
    Function Find(const char* symbol)
    {
        return reinterpret_cast<Function>(FindEntry(symbol));
    }
    // Why the library or one of its entries is missing.
    const char* Failure() const;

private:
    void* FindEntry(const char* symbol);

    const char* name_;
    std::once_flag loaded_;
    SharedLibrary library_;
    std::string failure_;
};

} // namespace sonaris
