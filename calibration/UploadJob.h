#pragma once
// One calibration upload as a job for the serial worker: it runs on the
// worker's thread with the upload's own pacing, tells how many bytes have
// gone, and can be called off only while no byte has gone. Shared between
// the thread that runs it and the window that watches it.

#include "calibration/Upload.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace merlow::calibration {

class UploadJob {
public:
    UploadJob(const QByteArray& message, const UploadTiming& timing);

    qsizetype Size() const { return message_.size(); }
    const UploadTiming& Timing() const { return timing_; }

    // On the worker's thread: the whole exchange. `sent` hears 0 when the
    // settle pause is over, then the count after every byte; `finished`
    // hears the outcome, last. Both are called on the worker's thread.
    // Returns the outcome as well.
    UploadExchangeResult Run(link::ISerialPort& port, const std::function<void(qsizetype)>& sent,
                             const std::function<void(const UploadExchangeResult&)>& finished);

    // From any thread: calls the upload off if its first byte has not gone,
    // cutting the settle pause short. False once the bytes are on their way.
    bool CallOff();

private:
    void Pause(int milliseconds);
    bool Begin();

    const QByteArray message_;
    const UploadTiming timing_;
    std::mutex mutex_;
    std::condition_variable calledOffSignal_;
    bool calledOff_ = false;
    bool begun_ = false;
};

} // namespace merlow::calibration
