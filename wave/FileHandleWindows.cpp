// File calls of Windows, on a HANDLE of the wide-character API, so that paths
// with any character (UTF-8 here, UTF-16 for the system) name the right file.

#include "FileHandle.h"

#include <windows.h>

namespace sonaris {

namespace {

// The most one ReadFile or WriteFile call is asked to move (they count in a DWORD).
constexpr DWORD kChunkLimit = 0x40000000u;

// Files stay open to others as they do on other systems: a source may be read
// and replaced while an operation holds it, and the check against writing
// over one's own source compares the files themselves.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE Handle(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

std::intptr_t ToNative(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// UTF-16 of a UTF-8 path; empty when it is not valid UTF-8, which no file is
// then opened under.
std::wstring WidePath(const std::string& path)
{
    if (path.empty())
        return {};
    const int size = static_cast<int>(path.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), length);
    return wide;
}

HANDLE Open(const std::string& path, DWORD access, DWORD disposition)
{
    const std::wstring wide = WidePath(path);
    if (wide.empty())
        return INVALID_HANDLE_VALUE;
    return CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

bool FileHandle::CloseNative(Native native) { return CloseHandle(Handle(native)) != 0; }

FileHandle FileHandle::OpenForReading(const std::string& path)
{
    return FileHandle(ToNative(Open(path, GENERIC_READ, OPEN_EXISTING)));
}

FileHandle FileHandle::OpenForWriting(const std::string& path)
{
    // Reading the attributes as well lets SameFileAs identify the file.
    return FileHandle(ToNative(Open(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, OPEN_ALWAYS)));
}

int64_t FileHandle::Read(void* buffer, size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    size_t bytesRead = 0;
    while (bytesRead < size) {
        const size_t left = size - bytesRead;
        const DWORD ask = left > kChunkLimit ? kChunkLimit : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!ReadFile(Handle(native_), bytes + bytesRead, ask, &got, nullptr)) {
            // The writer of a pipe has gone: that is the pipe's end.
            if (GetLastError() == ERROR_BROKEN_PIPE)
                break;
            return bytesRead > 0 ? static_cast<int64_t>(bytesRead) : -1;
        }
        if (got == 0)
            break;
        bytesRead += got;
    }
    return static_cast<int64_t>(bytesRead);
}

bool FileHandle::Write(const void* buffer, size_t size)
{
    const auto* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        const DWORD ask = size > kChunkLimit ? kChunkLimit : static_cast<DWORD>(size);
        DWORD put = 0;
        if (!WriteFile(Handle(native_), bytes, ask, &put, nullptr) || put == 0)
            return false;
        bytes += put;
        size -= put;
    }
    return true;
}

bool FileHandle::Seek(uint64_t offset)
{
    if (offset > static_cast<uint64_t>(INT64_MAX))
        return false;
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(Handle(native_), position, nullptr, FILE_BEGIN) != 0;
}

int64_t FileHandle::Size() const
{
    LARGE_INTEGER size{};
    if (GetFileType(Handle(native_)) != FILE_TYPE_DISK || !GetFileSizeEx(Handle(native_), &size))
        return -1;
    return static_cast<int64_t>(size.QuadPart);
}

std::error_code FileHandle::LastSystemError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

bool FileHandle::Truncate()
{
    // A device or a pipe has no length to cut; writing to it is all there is.
    if (GetFileType(Handle(native_)) != FILE_TYPE_DISK)
        return true;
    // The end of the file is set at the file pointer; the pointer is put back
    // afterwards, as cutting a file leaves the position alone elsewhere.
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(Handle(native_), zero, &position, FILE_CURRENT) ||
        !SetFilePointerEx(Handle(native_), zero, nullptr, FILE_BEGIN))
        return false;
    const bool cut = SetEndOfFile(Handle(native_)) != 0;
    return SetFilePointerEx(Handle(native_), position, nullptr, FILE_BEGIN) != 0 && cut;
}

// The volume's serial number and the file's index on it identify a file.
bool FileHandle::SameFileAs(const FileHandle& other) const
{
    BY_HANDLE_FILE_INFORMATION mine{};
    BY_HANDLE_FILE_INFORMATION theirs{};
    if (!IsOpen() || !other.IsOpen() || !GetFileInformationByHandle(Handle(native_), &mine) ||
        !GetFileInformationByHandle(Handle(other.native_), &theirs))
        return false;
    return mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber && mine.nFileIndexHigh == theirs.nFileIndexHigh &&
           mine.nFileIndexLow == theirs.nFileIndexLow;
}

} // namespace sonaris
