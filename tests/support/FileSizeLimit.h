#pragma once

// A disk that fills up at a chosen byte, for write-error tests.

#include "tests/support/UnixOnly.h"

#include <cstdint>

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#endif

namespace sonaris::test {

// Lowers the largest file this process may write, so that a write beyond
// `bytes` fails with EFBIG as on a full disk (SIGXFSZ ignored meanwhile),
// until the guard ends. Windows has no such limit: a test that needs one
// skips itself there (SKIP_ON_WINDOWS) before it makes a guard.
class FileSizeLimit {
public:
#if defined(_WIN32)
    explicit FileSizeLimit(uint64_t) { ADD_FAILURE() << "no file size limit on Windows"; }
#else
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }
#endif
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

#if !defined(_WIN32)
private:
    rlimit saved_{};
    void (*savedHandler_)(int) = SIG_DFL;
#endif
};

} // namespace sonaris::test
