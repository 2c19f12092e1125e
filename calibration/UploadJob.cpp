#include "calibration/UploadJob.h"

#include <chrono>

namespace merlow::calibration {

UploadJob::UploadJob(const QByteArray& message, const UploadTiming& timing) : message_(message), timing_(timing) {}

UploadExchangeResult UploadJob::Run(link::ISerialPort& port, const std::function<void(qsizetype)>& sent,
                                    const std::function<void(const UploadExchangeResult&)>& finished) {
    const UploadExchangeResult result = SendUpload(
        port, message_, timing_, [this](int ms) { Pause(ms); },
        [&](qsizetype bytes) {
            if (bytes == 0 && !Begin())
                return false;
            sent(bytes);
            return true;
        });
    finished(result);
    return result;
}

// Only the wait before the first byte can end early: once begun, nothing
// calls the job off and every pause is served in full.
void UploadJob::Pause(int milliseconds) {
    std::unique_lock lock(mutex_);
    calledOffSignal_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return calledOff_; });
}

bool UploadJob::Begin() {
    std::lock_guard lock(mutex_);
    begun_ = !calledOff_;
    return begun_;
}

bool UploadJob::CallOff() {
    {
        std::lock_guard lock(mutex_);
        if (begun_)
            return false;
        calledOff_ = true;
    }
    calledOffSignal_.notify_all();
    return true;
}

} // namespace merlow::calibration
