/*
 * Passes ownership of a loaded library between objects, and delays a system library's loading
 * until an entry is first asked for.
 */
#include "SharedLibrary.h"

#include <utility>

namespace sonaris {

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) { }

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    if (this != &other) {
        // Without this the handle held so far would be overwritten and never released.
        Unload();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void* LibraryOnFirstUse::FindEntry(const char* symbol)
{
    // A failed load also counts as done: later calls don't retry and get null.
    std::call_once(loaded_, [this] { library_ = SharedLibrary::LoadSystem(name_, failure_); });
    return library_.Find(symbol);
}

const char* LibraryOnFirstUse::Failure() const
{
    return failure_.empty() ? "a library lacks an entry it needs" : failure_.c_str();
}

} // namespace sonaris
