#pragma once
// Where readings are published: mqtt://[user@]host[:1883]/PREFIX, or
// mqtts://[user@]host[:8883]/PREFIX for TLS, checked against the system's
// certificate authorities or, with ?cafile=PATH, against that file's. The
// password never goes in the address: a dashboard's settings are copied
// around, the keyring is not.

#include "base/Result.h"

#include <QString>


namespace merlow::publish {

// The longest topic MQTT can carry, in bytes of UTF-8.
constexpr int kMaxTopicBytes = 65535;

struct BrokerUrl {
    bool Tls = false;
    QString User; // empty: no login
    QString Host;
    int Port = 1883;
    QString Prefix; // the topics' common part, without a slash at either end
    QString CaFile; // TLS: empty for the system's store

    QString ReadingTopic() const { return Prefix + QStringLiteral("/reading"); }
    QString StatusTopic() const { return Prefix + QStringLiteral("/status"); }
    // host:port, as the status bar names the broker.
    QString Where() const;

    bool operator==(const BrokerUrl&) const = default;
};

// The address, or why it is not one.
Result<BrokerUrl> ParseBrokerUrl(const QString& text);

} // namespace merlow::publish
