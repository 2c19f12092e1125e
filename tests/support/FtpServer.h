#pragma once
// A real FTP server for a test (pyftpdlib under /usr/bin/python3) on
// 127.0.0.1 with a free port, serving a fresh folder of its own.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class FtpServer {
public:
    struct Options {
        QString user = QStringLiteral("merlow");
        QString password = QStringLiteral("Pw-7f3kQ9-secret");
        int bytesPerSecond = 0; // 0: no limit
        int stallAfter = 0;     // bytes of a file sent before the server goes silent; 0: never
        int trickleMs = 0;      // one byte of a file sent every this many ms; 0: as fast as allowed
        QString sizeReply;      // "NAME=N": SIZE answers N for the file NAME; empty: the sizes
    };
    FtpServer() : FtpServer(Options{}) {}
    explicit FtpServer(const Options& options);
    ~FtpServer();

    int Port() const { return port_; }
    QString HostAndPort() const { return QStringLiteral("127.0.0.1:") + QString::number(port_); }
    const Options& Settings() const { return options_; }
    // Writes a file under the served folder, making its folders.
    void Put(const QString& relativePath, const QByteArray& data);
    void Remove(const QString& relativePath);
    void Stop();

private:
    Options options_;
    QTemporaryDir root_;
    QProcess process_;
    int port_ = 0;
};
