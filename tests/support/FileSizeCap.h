#pragma once
// A full disk for one scope: writes past `bytes` in any file fail with EFBIG
// instead of raising SIGXFSZ, as they would with ENOSPC on a full disk.

#include <csignal>
#include <sys/resource.h>

class ScopedFileSizeCap {
public:
    explicit ScopedFileSizeCap(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit cap = saved_;
        cap.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~ScopedFileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    ScopedFileSizeCap(const ScopedFileSizeCap&) = delete;
    ScopedFileSizeCap& operator=(const ScopedFileSizeCap&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int);
};
