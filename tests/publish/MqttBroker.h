#pragma once
// A real mosquitto on 127.0.0.1 at a free port, with a configuration the
// test writes, and mosquitto_sub to read what reaches it.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class MqttBroker {
public:
    // Where mosquitto and mosquitto_sub are; empty when either is missing.
    static QString MissingPrograms();

    // `users`: name and password pairs; with any, anonymous logins are refused.
    explicit MqttBroker(const QList<std::pair<QString, QString>>& users = {});
    // Also a TLS listener, its certificate for 127.0.0.1 issued by a test
    // authority of its own (CaFile()); false when openssl could not make them.
    bool AddTlsListener();
    int TlsPort() const { return tlsPort_; }
    QString CaFile() const { return dir_.filePath("ca.pem"); }
    ~MqttBroker();

    // Starts (again, on the same port) and waits until it takes connections.
    bool Start();
    // Gone at once, as a broker that crashes or loses its machine.
    void Kill();
    // Stopped (SIGSTOP) as a frozen broker: connections stay open, nothing
    // answers; and going on again.
    void Freeze(bool frozen);
    int Port() const { return port_; }
    QString Url(const QString& prefix, const QString& user = {}) const;

    // mosquitto_sub -v on `topic`: the first `count` messages as "topic
    // payload" lines, or fewer when `timeoutSecs` run out.
    QStringList Receive(const QString& topic, int count, int timeoutSecs) const;
    // The same, started now and read later, for what comes while the test
    // acts; returns once the broker has the subscription.
    std::unique_ptr<QProcess> StartReceiving(const QString& topic, int count, int timeoutSecs) const;
    static QStringList Lines(QProcess& subscriber, int waitMs);

private:
    // Subscriptions to `topic` the broker has logged so far.
    int Subscriptions(const QString& topic) const;

    QTemporaryDir dir_;
    int port_ = 0;
    int tlsPort_ = 0;
    QProcess process_;
};
