/*
 * Runs a real rigctld process for the radio tests and queries it through separate rigctl
 * processes. The port is picked once, at construction, so a Start after a Kill serves the same
 * address and clients can rejoin it. The destructor kills the process, so a test that ends early
 * leaves none running.
 */
#include "tests/radio/Rigctld.h"

#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

int FreePort() {
    // Port 0 lets the system choose; the socket closes on return, which frees the number for
    // rigctld to bind.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

QString Rigctld::MissingPrograms() {
    QStringList missing;
    for (const char* name : {"rigctld", "rigctl"})
        if (QStandardPaths::findExecutable(QLatin1String(name)).isEmpty())
            missing << QLatin1String(name);
    return missing.join(QStringLiteral(" and "));
}

Rigctld::Rigctld() : port_(FreePort()) {}

Rigctld::~Rigctld() { Kill(); }

bool Rigctld::Start() {
    process_.start(QStandardPaths::findExecutable(QStringLiteral("rigctld")),
                   {"-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", QString::number(port_)});
    if (!process_.waitForStarted(5000))
        return false;
    // A started process may not be listening yet, so connections are tried up to 100 times before
    // giving up.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port_);
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

void Rigctld::Kill() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(5000);
}

QStringList Rigctld::Rigctl(const QStringList& command) const {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("rigctl")),
            QStringList{"-m", "2", "-r", QStringLiteral("127.0.0.1:%1").arg(port_)} + command);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    return QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}
