#pragma once
// The radio's frequency, read every so often on a thread of its own so that
// a radio that is slow or gone never holds up the window. A radio that does
// not answer is said and tried again, each time a little later (up to half
// a minute), and rejoined when it answers again. Stopping returns at once.

#include "radio/RigUrl.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace merlow {
class DetachedRun;
}

namespace merlow::radio {

class RadioWorker : public QObject {
    Q_OBJECT
public:
    explicit RadioWorker(QObject* parent = nullptr);
    ~RadioWorker() override;

    void Start(const RigUrl& url, std::chrono::milliseconds interval);
    void Stop();
    bool Running() const { return run_ != nullptr; }
    // Has the radio stop transmitting before its next reading, at once
    // where the radio is not being asked something.
    void Unkey();

    struct Shared; // with the radio's thread

signals:
    void FrequencyRead(double hz);
    void NotAnswering(const QString& why);
    void UnkeyDone(bool done, const QString& why);

private:
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<DetachedRun> run_;
};

} // namespace merlow::radio
