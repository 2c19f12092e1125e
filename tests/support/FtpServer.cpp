/*
 * Runs a Python FTP server as a child process for the life of the object. The constructor passes
 * the options as arguments and blocks until the child prints its port number. Put and Remove then
 * work directly on the served folder, without a word to the child, so they do not depend on its
 * running.
 */
#include "tests/support/FtpServer.h"

#include "tests/support/ToolProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

FtpServer::FtpServer(const Options& options) : options_(options) {
    // pyftpdlib is installed for the system's python only.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(MERLOW_TEST_SUPPORT_DIR "/ftp_server.py"), QStringLiteral("--root"),
                    root_.path(), QStringLiteral("--user"), options.user, QStringLiteral("--password"),
                    options.password, QStringLiteral("--rate"), QString::number(options.bytesPerSecond),
                    QStringLiteral("--stall-after"), QString::number(options.stallAfter),
                    QStringLiteral("--trickle-ms"), QString::number(options.trickleMs),
                    QStringLiteral("--size-reply"), options.sizeReply});
    // A timeout or an early exit gives an empty string, and toInt() turns that, or text that is no
    // number, into 0, so each ends in the throw below.
    const QString line = WaitForLine(process_, 15000, [](const QString& l) { return !l.isEmpty(); });
    port_ = line.toInt();
    if (port_ <= 0)
        throw std::runtime_error("the FTP server did not start");
}

FtpServer::~FtpServer() { Stop(); }

void FtpServer::Stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(3000))
        process_.kill();
    // After a kill this collects the ended child; after a normal end it returns at once.
    process_.waitForFinished(1000);
}

void FtpServer::Put(const QString& relativePath, const QByteArray& data) {
    const QString path = root_.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        throw std::runtime_error("cannot write a served file");
}

void FtpServer::Remove(const QString& relativePath) { QFile::remove(root_.filePath(relativePath)); }
