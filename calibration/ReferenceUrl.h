#pragma once
// Where a reference power meter is reached: "tcp://HOST[:PORT]" (SCPI over a
// raw socket, port 5025 by default), "serial:/dev/ttyUSB0[?baud=9600]" or
// "usbtmc:/dev/usbtmc0" (the kernel's USB test-and-measurement device).

#include "base/Result.h"

#include <QString>


namespace merlow::calibration {

struct ReferenceUrl {
    enum class Kind { Tcp, Serial, Usbtmc };
    Kind kind = Kind::Tcp;
    QString host;   // Tcp
    int port = 5025; // Tcp
    QString device; // Serial, Usbtmc: an absolute path
    int baud = 9600; // Serial

    bool operator==(const ReferenceUrl&) const = default;
};

constexpr int kScpiRawPort = 5025;

// The URL, or why it is not one.
Result<ReferenceUrl> ParseReferenceUrl(const QString& text);

} // namespace merlow::calibration
