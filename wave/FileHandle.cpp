/*
 * Hands over and ends the ownership of an open file or a view of one. A move leaves the source
 * with the values of a new, empty object, so that one object at a time holds the resource.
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
    // Marked closed before the system call, so that after a failed close the destructor does not
    // close the same handle value again.
    return CloseNative(std::exchange(native_, kClosed));
}

FileView::~FileView() { Release(); }

FileView::FileView(FileView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      base_(std::exchange(other.base_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      dropped_(std::exchange(other.dropped_, 0)),
      slot_(std::exchange(other.slot_, -1))
{
}

FileView& FileView::operator=(FileView&& other) noexcept
{
    if (this != &other) {
        // The old view goes first, while the fields that describe it still hold its values.
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        base_ = std::exchange(other.base_, nullptr);
        length_ = std::exchange(other.length_, 0);
        dropped_ = std::exchange(other.dropped_, 0);
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

} // namespace sonaris
