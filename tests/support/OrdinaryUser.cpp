/*
 * Drops root's file rights in two ways: for the calling thread, through its file-system user id
 * while an object lives, and for a child process, by putting setpriv before its command. With a
 * non-zero effective user id both change nothing.
 */
#include "tests/support/OrdinaryUser.h"

#include <QProcess>

#include <stdexcept>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;
}

AsOrdinaryUser::AsOrdinaryUser() {
    if (geteuid() != 0)
        return;
    // The call below passes -1, which is no valid id and so changes nothing, just to read back the
    // id now in force.
    setfsuid(kNobody);
    // setfsuid reports the previous id whether or not it changed anything.
    if (setfsuid(static_cast<uid_t>(-1)) != static_cast<int>(kNobody))
        throw std::runtime_error("setfsuid to nobody failed");
    switched_ = true;
}

AsOrdinaryUser::~AsOrdinaryUser() {
    if (switched_)
        setfsuid(0);
}

QStringList CommandAsOrdinaryUser(const QString& program, const QStringList& args) {
    if (geteuid() != 0)
        return QStringList{program} + args;
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), program} +
           args;
}

QString OpenAsOtherUser(const QString& path) {
    // The path travels as $1 rather than inside the script, so spaces and quotes need no escaping;
    // the second "sh" fills $0.
    const QStringList command =
        CommandAsOrdinaryUser(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3<>\"$1\""),
                                                     QStringLiteral("sh"), path});
    QProcess p;
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(10000))
        return QStringLiteral("did not end");
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
}
