#pragma once
// Publishes the readings to an MQTT broker from a thread of its own, so a
// broker that is down, slow or refuses the login never holds up the display
// or the polls: taking a reading only puts it in a slot of one, where the
// newest wins, and the client's thread sends what is in the slot at the set
// rate. PREFIX/reading carries each reading sent (QoS 0); PREFIX/status the
// link status text on every change (retained, QoS 1), and "offline" once the
// program goes: said by the client on a clean stop, by the broker (the will)
// otherwise. A lost broker is tried again after 1 s, doubling to 60 s.

#include "base/DetachedRun.h"
#include "publish/BrokerUrl.h"
#include "readings/Reading.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace merlow::publish {

enum class BrokerState {
    Off,          // not publishing
    Connecting,   // trying to reach the broker
    Connected,    // publishing
    Unreachable,  // no broker there (Reason says why); tried again later
    LoginRefused, // the broker turned the login down; tried again later
};

struct BrokerStatus {
    BrokerState State = BrokerState::Off;
    QString Reason; // Unreachable and LoginRefused: why, in the system's or the broker's words
    QString Where;  // host:port

    bool operator==(const BrokerStatus&) const = default;
};

// One line for the status bar and for merlowctl's standard error.
QString BrokerStatusText(const BrokerStatus& status);

class BrokerClient : public QObject {
    Q_OBJECT
public:
    explicit BrokerClient(QObject* parent = nullptr);
    ~BrokerClient() override; // stops as Stop does

    // Starts publishing (after a stop if running). `password` is used for
    // the login and forgotten by this object. `ratePerSecond` is clamped to
    // 1..60.
    void Start(const BrokerUrl& url, const QString& password, int ratePerSecond);
    // A clean stop: "offline" on the status topic, then a disconnect, done by
    // the client's thread on its own; returns at once, and nothing more is
    // reported from that thread.
    void Stop();
    // A program about to end lets the stopped clients say "offline" and
    // disconnect through DetachedRun::LetFinish.
    bool Running() const { return core_ != nullptr; }

    // Every live reading, with its alarm as the one SWR alarm of its source
    // sees it; returns at once. Polls that found too few bytes to read are no
    // reading and are left out, as merlowctl monitor leaves them out.
    void Take(const readings::Reading& reading);

signals:
    // From the client's thread; a queued connection brings it to the window.
    void StateChanged(const merlow::publish::BrokerStatus& status);

public:
    struct Core;

private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<DetachedRun> run_;
};

} // namespace merlow::publish

Q_DECLARE_METATYPE(merlow::publish::BrokerStatus)
