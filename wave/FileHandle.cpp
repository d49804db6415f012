/*
 * Keeps one owner per native handle: moves leave the source at kClosed, so no handle is closed
 * twice.
 */
#include "FileHandle.h"

#include <utility>

namespace sonaris {

FileHandle::~FileHandle()
{
    if (native_ != kClosed)
        CloseNative(native_);
}

FileHandle::FileHandle(FileHandle&& other) noexcept : native_(std::exchange(other.native_, kClosed)) { }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        if (native_ != kClosed)
            CloseNative(native_);
        native_ = std::exchange(other.native_, kClosed);
    }
    return *this;
}

bool FileHandle::Close()
{
    if (native_ == kClosed)
        return true;
    // Marked closed before the call, so the destructor won't retry even a failed close.
    return CloseNative(std::exchange(native_, kClosed));
}

} // namespace sonaris
