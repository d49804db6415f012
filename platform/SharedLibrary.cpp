/*
 * Moving hands the library handle over, leaving the source empty.
 */
#include "SharedLibrary.h"

#include <utility>

namespace sonaris {

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) { }

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    if (this != &other) {
        // The library held so far would otherwise stay loaded.
        Unload();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

} // namespace sonaris
