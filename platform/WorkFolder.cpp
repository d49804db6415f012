/*
 * Moving a run folder leaves its source with an empty path and lock -1.
 */
#include "WorkFolder.h"

namespace sonaris {

RunFolder::RunFolder(RunFolder&& other) noexcept
    : path_(std::exchange(other.path_, std::string())), lock_(std::exchange(other.lock_, -1))
{
}

RunFolder& RunFolder::operator=(RunFolder&& other) noexcept
{
    if (this != &other) {
        // Must come before the path and lock it needs are overwritten.
        Release();
        path_ = std::exchange(other.path_, std::string());
        lock_ = std::exchange(other.lock_, -1);
    }
    return *this;
}

} // namespace sonaris
