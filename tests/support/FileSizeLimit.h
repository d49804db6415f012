#pragma once

// A disk that fills up at a chosen byte, for write-error tests.

#include <csignal>
#include <sys/resource.h>

namespace sonaris::test {

// Lowers the largest file this process may write, so that a write beyond
// `bytes` fails with EFBIG as on a full disk (SIGXFSZ ignored meanwhile),
// until the guard ends.
class FileSizeLimit {
public:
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
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = SIG_DFL;
};

} // namespace sonaris::test
