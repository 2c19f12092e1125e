#pragma once
// Why a serial device may not be opened, said so that the user can fix it:
// on Linux the device belongs to a group (usually dialout) that the user
// must join.

#include "link/USerialPort.h"

#include <QString>

namespace merlow {

// One line naming the group that owns `devicePath` and how to join it.
QString PortPermissionHint(const QString& devicePath);

// That line for an open of port `name` that failed with `error` for want of
// permission; empty for every other failure.
QString OpenFailureHint(const SerialPortError& error, const QString& name);

} // namespace merlow
