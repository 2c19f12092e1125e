#pragma once
// One calibration upload as a job for the serial worker: it runs on the
// worker's thread with the upload's own pacing, reports the bytes sent, and
// can be called off only while no byte has gone.

#include "calibration/UUpload.h"

#include <QObject>

#include <condition_variable>
#include <mutex>

namespace merlow {

class UploadJob : public QObject {
    Q_OBJECT
public:
    UploadJob(const QByteArray& message, const UploadTiming& timing, QObject* parent = nullptr);

    qsizetype Size() const { return message_.size(); }
    const UploadTiming& Timing() const { return timing_; }

    // On the worker's thread: the whole exchange. Signals reach the job's
    // own thread queued.
    void Run(ISerialPort& port);

    // From any thread: calls the upload off if its first byte has not gone,
    // cutting the settle pause short. False once the bytes are on their way.
    bool CallOff();

signals:
    // 0 when the settle pause is over, then after every byte.
    void Sent(qsizetype bytes);
    void Finished(const merlow::UploadExchangeResult& result);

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

} // namespace merlow
