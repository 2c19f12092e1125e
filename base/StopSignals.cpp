/*
 * Carries signals out of the handler through a pipe: the handler writes the signal's number as one
 * byte, and Take reads it back in ordinary code, called by the owner or by a socket notifier on
 * the event loop. The write end is global because a handler is given no object. EndBySignal stands
 * apart, for use once cleaning up is done.
 */
#include "base/StopSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace merlow {

namespace {

std::atomic<int> signalPipe{-1}; // the write end, for the handler

void OnSignal(int sig) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const unsigned char c = static_cast<unsigned char>(sig);
    if (const int fd = signalPipe.load(); fd >= 0)
        [[maybe_unused]] const ssize_t n = write(fd, &c, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(const std::vector<int>& taken, std::function<void(int)> onSignal) {
    if (pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0)
        return; // the signals keep their default action
    // Stored before any handler is installed, so the first signal already finds the pipe.
    signalPipe.store(pipe_[1]);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int sig : taken) {
        // A signal ignored by whoever started us (nohup, a background job)
        // stays ignored.
        struct sigaction before {};
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &action, nullptr);
        signals_.push_back(sig);
    }
    if (!onSignal)
        return;
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this, onSignal = std::move(onSignal)] {
        // One activation may stand for several bytes; the loop ends when the non-blocking read
        // finds the pipe empty and Take gives 0.
        while (const int sig = Take())
            onSignal(sig);
    });
}

StopSignals::~StopSignals() {
    // Handlers go first and the notifier before the descriptors, so nothing still watches the pipe
    // when it is closed.
    for (const int sig : signals_)
        std::signal(sig, SIG_DFL);
    delete notifier_;
    signalPipe.store(-1);
    for (const int fd : pipe_)
        if (fd >= 0)
            close(fd);
}

int StopSignals::Take() {
    unsigned char c = 0;
    return pipe_[0] >= 0 && read(pipe_[0], &c, 1) == 1 ? c : 0;
}

void EndBySignal(int sig) {
    if (sig == 0)
        return;
    std::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    // A blocked signal would only stay pending after raise, and the process would carry on.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(sig);
}

} // namespace merlow
