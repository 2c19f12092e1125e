#include "link/PortAccess.h"

#include "link/ComPort.h"

#include <QFile>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>

namespace merlow::link {
namespace {

// The group's name, or its number where the system has no name for it
// (usermod takes either).
QString GroupName(gid_t gid) {
    if (const group* g = getgrgid(gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}

} // namespace

QString PortPermissionHint(const QString& devicePath) {
    struct stat node {};
    const bool known = stat(QFile::encodeName(devicePath).constData(), &node) == 0;
    // Joining a group helps only when the group may read and write; root's
    // group is no group to join.
    if (known && node.st_gid != 0 && (node.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
        return QStringLiteral("You may not use %1: it belongs to the group %2. Join that group with "
                              "\"sudo usermod -aG %2 $USER\", then log in again.")
            .arg(devicePath, GroupName(node.st_gid));
    }
    return QStringLiteral("You may not use %1, and no group you could join may use it either: the "
                          "device's permissions must be changed (for instance by a udev rule).")
        .arg(devicePath);
}

QString OpenFailureHint(const SerialPortError& error, const QString& name) {
    if (error.SystemError() != EACCES && error.SystemError() != EPERM)
        return QString();
    return PortPermissionHint(SystemPortPath(name));
}

} // namespace merlow::link
