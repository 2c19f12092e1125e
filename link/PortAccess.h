#pragma once
// Why a serial device may not be opened, said so that the user can fix it:
// on Linux the device belongs to a group (usually dialout) that the user
// must join, or, where no group may read and write it, its permissions must
// be changed.

#include "link/SerialPort.h"

#include <QString>

namespace merlow::link {

// One line naming the group that owns `devicePath` and how to join it; when
// that group may not read and write the device, or is root's, one line
// saying that the device's permissions must be changed, naming no group.
QString PortPermissionHint(const QString& devicePath);

// That line for an open of port `name` that failed with `error` for want of
// permission; empty for every other failure.
QString OpenFailureHint(const SerialPortError& error, const QString& name);

} // namespace merlow::link
