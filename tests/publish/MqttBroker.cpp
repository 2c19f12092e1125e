/*
 * Runs a mosquitto process for the publishing tests from files in a temporary directory. The
 * constructor picks a port and writes the configuration, AddTlsListener appends a second listener
 * to it, and Start launches the broker with it, so a TLS listener has to be added before Start.
 * The broker's output goes to a log file, which Subscriptions searches to tell when a
 * mosquitto_sub is subscribed. Port, configuration and log outlast Kill, so Start can follow it.
 */
#include "MqttBroker.h"

#include "tests/support/WaitUntil.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {

// mosquitto is in /usr/sbin, which an ordinary user's PATH may leave out.
QString Find(const QString& name) {
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin"});
    return path;
}

int FreePort() {
    QTcpServer server;
    // Port 0 lets the system choose; the server closes on return, which leaves the number for
    // mosquitto to bind.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

QString MqttBroker::MissingPrograms() {
    QStringList missing;
    for (const char* name : {"mosquitto", "mosquitto_sub", "mosquitto_passwd"})
        if (Find(name).isEmpty())
            missing << name;
    return missing.join(", ");
}

MqttBroker::MqttBroker(const QList<std::pair<QString, QString>>& users) : port_(FreePort()) {
    QFile conf(dir_.filePath("mosquitto.conf"));
    conf.open(QIODevice::WriteOnly);
    // As root it would become the user "mosquitto" and lose the test's files.
    const passwd* me = getpwuid(geteuid());
    // Subscriptions are logged, so that a test knows when one stands.
    conf.write(QStringLiteral("listener %1 127.0.0.1\npersistence false\nlog_type error\nlog_type subscribe\n"
                              "user %2\n")
                   .arg(port_)
                   .arg(me ? me->pw_name : "root")
                   .toUtf8());
    if (users.isEmpty()) {
        conf.write("allow_anonymous true\n");
        return;
    }
    const QString passwords = dir_.filePath("passwords");
    // Without -c, mosquitto_passwd only adds to a file that exists, so an empty one is made first.
    QFile(passwords).open(QIODevice::WriteOnly);
    for (const auto& [user, password] : users)
        QProcess::execute(Find("mosquitto_passwd"), {"-b", passwords, user, password});
    conf.write(("allow_anonymous false\npassword_file " + passwords + "\n").toUtf8());
}

MqttBroker::~MqttBroker() { Kill(); }

bool MqttBroker::AddTlsListener() {
    const QString openssl = Find("openssl");
    if (openssl.isEmpty())
        return false;
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(openssl, args);
        return p.waitForFinished(20000) && p.exitCode() == 0;
    };
    // -nodes leaves the keys unencrypted, so neither openssl nor mosquitto asks for a passphrase.
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // Each step needs the files of the one before: a self-signed authority, the server's key and
    // request, then the certificate signed by that authority. Clients connect to an IP address, so
    // it must stand in subjectAltName, and -copy_extensions carries it from the request into the
    // certificate.
    if (!run(QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "1", "-subj", "/CN=Test authority"}) ||
        !run(QStringList{"req"} + ec + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}) ||
        !run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
              "server.pem", "-days", "1", "-copy_extensions", "copy"}))
        return false;
    tlsPort_ = FreePort();
    QFile conf(dir_.filePath("mosquitto.conf"));
    conf.open(QIODevice::Append);
    // The file options belong to the listener line they follow, so this block goes in as one
    // piece.
    conf.write(QStringLiteral("listener %1 127.0.0.1\ncafile %2\ncertfile %3\nkeyfile %4\n")
                   .arg(tlsPort_)
                   .arg(CaFile(), dir_.filePath("server.pem"), dir_.filePath("server.key"))
                   .toUtf8());
    return true;
}

bool MqttBroker::Start() {
    // Into a file: a test that dies must not leave its pipes held open.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(dir_.filePath("mosquitto.log"), QIODevice::Append);
    process_.start(Find("mosquitto"), {"-c", dir_.filePath("mosquitto.conf")});
    if (!process_.waitForStarted(5000))
        return false;
    // A started process may not be listening yet, so the port is tried until a connection
    // succeeds.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

void MqttBroker::Freeze(bool frozen) {
    // processId() is 0 when nothing runs, and kill(0, ...) would signal the test's own process
    // group.
    if (process_.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(process_.processId()), frozen ? SIGSTOP : SIGCONT);
}

void MqttBroker::Kill() {
    if (process_.state() == QProcess::NotRunning)
        return;
    // SIGKILL also ends a broker that Freeze has stopped.
    process_.kill();
    process_.waitForFinished(5000);
}

QString MqttBroker::Url(const QString& prefix, const QString& user) const {
    return QStringLiteral("mqtt://") + (user.isEmpty() ? QString() : user + '@') + QStringLiteral("127.0.0.1:") +
           QString::number(port_) + '/' + prefix;
}

int MqttBroker::Subscriptions(const QString& topic) const {
    QFile log(dir_.filePath("mosquitto.log"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    // "<time>: <client> <qos> <topic>"
    return int(log.readAll().count(" " + topic.toUtf8() + "\n"));
}

std::unique_ptr<QProcess> MqttBroker::StartReceiving(const QString& topic, int count, int timeoutSecs) const {
    // Counted before the subscriber starts, because the log keeps earlier subscriptions: with one
    // there already, the wait is for the second.
    const int before = Subscriptions(topic);
    auto sub = std::make_unique<QProcess>();
    sub->start(Find("mosquitto_sub"), {"-h", "127.0.0.1", "-p", QString::number(port_), "-v", "-t", topic, "-C",
                                       QString::number(count), "-W", QString::number(timeoutSecs)});
    sub->waitForStarted(5000);
    WaitUntil([&] { return Subscriptions(topic) > before; }, 5000);
    return sub;
}

QStringList MqttBroker::Lines(QProcess& subscriber, int waitMs) {
    // A timeout is no error here: the lines that have arrived by then are returned.
    subscriber.waitForFinished(waitMs);
    return QString::fromUtf8(subscriber.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QStringList MqttBroker::Receive(const QString& topic, int count, int timeoutSecs) const {
    auto sub = StartReceiving(topic, count, timeoutSecs);
    // Two seconds beyond the subscriber's own -W limit, so that it normally ends by itself: 3 s
    // there gives 5000 ms here.
    return Lines(*sub, timeoutSecs * 1000 + 2000);
}
