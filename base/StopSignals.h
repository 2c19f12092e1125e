#pragma once
// The signals that ask a program to end (SIGINT, SIGTERM, SIGHUP) turned into
// a call on the thread that owns the event loop, so that the program ends by
// its usual road: the event loop returns and every destructor runs (a port
// gives up its exclusive use, a part file is removed). A signal that killed
// at once would leave those behind.

#include <functional>
#include <vector>

class QSocketNotifier;

namespace merlow {

class StopSignals {
public:
    // From now on each signal of `taken` is caught instead of ending the program
    // (one ignored when the program started stays ignored).
    // With `onSignal`, it is called with the signal's number on the calling
    // thread once its event loop runs; without, the owner asks Take(). One
    // at a time in a program.
    explicit StopSignals(const std::vector<int>& taken, std::function<void(int)> onSignal = {});
    // Gives the signals their default action again.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The next signal taken and not yet handed out, 0 for none; never blocks.
    int Take();

private:
    std::vector<int> signals_; // those taken over
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

// Ends the process by `sig` with its default action, so that its parent sees
// it ended by that signal, as it would have without our cleaning up first.
// Nothing for 0.
void EndBySignal(int sig);

} // namespace merlow
