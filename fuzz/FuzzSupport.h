#pragma once

// What the fuzz targets share: an in-memory source file, a scratch folder for
// destinations, and checks that stop the run (so that the fuzzer keeps the
// input) when the library breaks one of its promises.

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// What libFuzzer (or the replay driver, ReplayMain.cpp) calls with each input;
// every target defines it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace sonaris::fuzz {

using Bytes = std::vector<uint8_t>;

// Stops the process with a message; libFuzzer (and the replay driver) then
// report the input as a crash.
[[noreturn]] inline void Broken(const char* file, int line, const std::string& what)
{
    std::fprintf(stderr, "\n%s:%d: broken promise: %s\n", file, line, what.c_str());
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition, what)                                                                                    \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::sonaris::fuzz::Broken(__FILE__, __LINE__, std::string(#condition) + " -- " + (what));                    \
    } while (false)

inline bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// A library message: "Operation: what failed (n)" with n a decimal number.
inline bool IsMessageOf(const std::string& message, std::string_view operation)
{
    if (!StartsWith(message, std::string(operation) + ": ") || message.size() < operation.size() + 6 ||
        message.back() != ')')
        return false;
    const size_t open = message.rfind(" (");
    if (open == std::string::npos || open <= operation.size() + 2 || open + 3 > message.size())
        return false;
    for (size_t i = open + 2; i + 1 < message.size(); ++i)
        if (message[i] < '0' || message[i] > '9')
            return false;
    return true;
}

// A file that lives in memory only (memfd), reachable by a path through
// /proc/self/fd, so that Open sees an ordinary regular file without any disk
// traffic. One per process, rewritten for every input.
class MemorySource {
public:
    MemorySource()
    {
        fd_ = memfd_create("sonaris-fuzz-source", MFD_CLOEXEC);
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemorySource() { close(fd_); }
    MemorySource(const MemorySource&) = delete;
    MemorySource& operator=(const MemorySource&) = delete;

    void Fill(const uint8_t* data, size_t size)
    {
        if (ftruncate(fd_, 0) != 0 || (size > 0 && pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size))) {
            std::perror("memfd write");
            std::abort();
        }
    }

    Bytes Contents() const
    {
        struct stat info { };
        if (fstat(fd_, &info) != 0)
            std::abort();
        Bytes bytes(static_cast<size_t>(info.st_size));
        if (!bytes.empty() && pread(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            std::abort();
        return bytes;
    }

    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// A folder of its own under the system's temporary folder for the
// destinations of one fuzzing process; removed when the process exits
// normally.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sonaris-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline Bytes ReadWhole(const std::string& path)
{
    Bytes bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    uint8_t chunk[16384];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

inline uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t U32At(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace sonaris::fuzz
