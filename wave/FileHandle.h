#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace sonaris {

// A read-only view of part of a regular file in memory, so that a caller can
// read it in place instead of copying it out. Where the system offers no
// view (a pipe, a FIFO, a device, or a system whose views this code does not
// use), the view is not Mapped and the caller reads the file instead. A part
// of the view that cannot be read any more (the file was cut short under it,
// or the disk failed) reads as zeros and marks the view Damaged, so that the
// caller reports a read error as reading would have.
class FileView {
public:
    FileView() = default;
    ~FileView();
    FileView(FileView&& other) noexcept;
    FileView& operator=(FileView&& other) noexcept;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    bool Mapped() const { return data_ != nullptr; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // Whether some part of the view could not be read since it was made.
    bool Damaged() const;
    // Takes the bytes before `end`, which the caller is done with, out of
    // the process's memory (the system may still cache them), so that a
    // view read from front to back holds little memory at any time. A view
    // read again from the front is dropped again as it goes.
    void Drop(size_t end);

private:
    friend class FileHandle;
    void Release();

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    // What the system mapped: from a page boundary at or before data_.
    void* base_ = nullptr;
    size_t length_ = 0;
    // Bytes from base_ already dropped.
    size_t dropped_ = 0;
    // The entry of this view among those a fault is looked up in.
    int slot_ = -1;
};

// A move-only handle on an open file, with 64-bit offsets so that sources
// beyond 2 GiB can be walked. The destructor closes quietly; Close() reports
// whether the system accepted the close (a late write error shows up there).
// Paths are UTF-8 on every system. The system calls live in
// FileHandleUnix.cpp (a file descriptor) and FileHandleWindows.cpp (a file
// HANDLE of the wide-character API).
class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    static FileHandle OpenForReading(const std::string& path);
    // Opens for writing in byte mode, creating the file with read and write
    // permission when it is missing. The file is not truncated here, so that the
    // caller can first make sure it is not writing over its own source.
    static FileHandle OpenForWriting(const std::string& path);

    bool IsOpen() const { return native_ != kClosed; }

    // Reads until `size` bytes have arrived, the file ends or an error occurs.
    // Returns the number of bytes read, or -1 when an error came before any byte.
    int64_t Read(void* buffer, size_t size);
    // Writes all `size` bytes; false on any error or short write.
    bool Write(const void* buffer, size_t size);
    bool Seek(uint64_t offset);
    // The length of a regular file (a disk file on Windows); -1 for a device,
    // a pipe or when the system cannot tell.
    int64_t Size() const;
    // Cuts a regular file to length 0; other kinds of file are left as they are.
    bool Truncate();
    // True when both handles refer to the same file (device and inode).
    bool SameFileAs(const FileHandle& other) const;
    // A view of `size` bytes from `offset`; not Mapped unless this is a
    // regular file that holds them and the system maps it.
    FileView View(uint64_t offset, size_t size) const;
    bool Close();

    // The system's reason for the failure of the call just made on this
    // thread (errno, or GetLastError on Windows), as "No space left on device"
    // would name it; read it before any other system call.
    static std::error_code LastSystemError();

private:
    // The system's own handle: a file descriptor, or a Windows HANDLE. Both
    // systems use -1 for "none" (INVALID_HANDLE_VALUE on Windows).
    using Native = std::intptr_t;
    static constexpr Native kClosed = -1;

    explicit FileHandle(Native native) : native_(native) { }
    // Closes a handle of the system; true when the system accepted it.
    static bool CloseNative(Native native);

    Native native_ = kClosed;
};

} // namespace sonaris
