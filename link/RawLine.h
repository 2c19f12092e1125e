#pragma once
// The one set-up of a serial line that every port of the program uses.

#include <termios.h>

namespace merlow::link {

// 8N1 at `speed`, raw, no flow control of either kind, modem lines ignored
// for the line's state; a read returns as soon as a byte is there. False,
// with errno, when the descriptor is no terminal or refuses it.
bool SetRawLine(int fd, speed_t speed);

} // namespace merlow::link
