/*
 * Runs a private cupsd for as long as the object lives. The constructor does all the setting up in
 * a fixed order: folders and permissions, two configuration files, the process, its socket, the
 * environment variable and last the queue. A step that fails leaves its reason in Missing, so a
 * test looks there before it uses anything else. After that the command line tools reach the
 * scheduler through the socket path, and printed data turns up in the output file.
 */
#pragma once
// A CUPS scheduler of the test's own, on a socket in a private folder, with
// one raw queue whose jobs go to a file: the program's print path talks to
// it as to the system's (CUPS_SERVER names it). Skipped where cupsd is not
// installed.

#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

// CUPS_SERVER belongs to the whole process, so of two objects alive at once the later one would
// receive the print jobs of both.
class CupsServer {
public:
    // Why no scheduler runs; empty when it does.
    QString Missing;

    CupsServer() {
        // The folders are named because an ordinary user's search path often lacks /usr/sbin.
        const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/bin"});
        if (cupsd.isEmpty() || QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"}).isEmpty()) {
            Missing = "cupsd or lpadmin is not installed (cups-daemon, cups-client)";
            return;
        }
        for (const char* sub : {"spool", "cache", "state", "tmp", "out"})
            QDir(dir_.path()).mkpath(sub);
        // Jobs are written by the scheduler's unprivileged user.
        const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                        QFile::ExeOther;
        // QTemporaryDir makes its folder for the owner alone. Others get the right to pass through
        // it here, and to write only in "out".
        QFile::setPermissions(dir_.path(), open);
        QFile::setPermissions(dir_.filePath("out"), open | QFile::WriteGroup | QFile::WriteOther);
        Write("cupsd.conf", "Listen " + Socket() + "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                            "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        // FileDevice must be on, since cupsd otherwise refuses a queue with a file: address.
        Write("cups-files.conf", "ServerRoot " + dir_.path() + "\nRequestRoot " + dir_.filePath("spool") +
                                     "\nCacheDir " + dir_.filePath("cache") + "\nStateDir " + dir_.filePath("state") +
                                     "\nTempDir " + dir_.filePath("tmp") + "\nErrorLog " + dir_.filePath("error_log") +
                                     "\nAccessLog " + dir_.filePath("access_log") + "\nPageLog " +
                                     dir_.filePath("page_log") +
                                     "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice Yes\n"
                                     "SystemGroup root\n");
        // -f keeps cupsd in the foreground; a scheduler that detached itself would be out of reach
        // of terminate().
        cupsd_.start(cupsd, {"-f", "-c", dir_.filePath("cupsd.conf"), "-s", dir_.filePath("cups-files.conf")});
        // A started process may not be listening yet, so the socket file is awaited too.
        if (!cupsd_.waitForStarted() || !WaitUntil([this] { return QFile::exists(Socket()); }, 10000)) {
            Missing = "cupsd did not start: " + QString::fromUtf8(cupsd_.readAllStandardError());
            return;
        }
        qputenv("CUPS_SERVER", Socket().toUtf8());
        // Placed after -p, -E enables the queue and lets it accept jobs; before it, the same
        // option would ask for encryption.
        if (!Admin("lpadmin", {"-p", Queue, "-E", "-v", "file:" + Output()}))
            Missing = "lpadmin could not add the queue";
    }
    ~CupsServer() {
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            cupsd_.waitForFinished(10000);
        }
    }
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    QString Socket() const { return dir_.filePath("cups.sock"); }
    QString Output() const { return dir_.filePath("out/job.prn"); }
    // Runs a CUPS administration command against this scheduler.
    bool Admin(const QString& command, const QStringList& args) {
        QProcess p;
        p.start(QStandardPaths::findExecutable(command, {"/usr/sbin", "/usr/bin"}), QStringList{"-h", Socket()} + args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // The jobs the queue holds or held.
    int Jobs() {
        QProcess p;
        p.start(QStandardPaths::findExecutable("lpstat", {"/usr/bin", "/usr/sbin"}),
                {"-h", Socket(), "-W", "all", "-o", Queue});
        p.waitForFinished(30000);
        return static_cast<int>(p.readAllStandardOutput().count('\n'));
    }

    const QString Queue = QStringLiteral("Q");

private:
    void Write(const char* name, const QString& text) {
        QFile f(dir_.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }

    // Declared before the process and so destroyed after it: the folder outlasts the scheduler
    // that uses it.
    QTemporaryDir dir_;
    QProcess cupsd_;
};
