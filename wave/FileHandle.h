#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace sonaris {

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
