#pragma once
// Where the radio is reached through Hamlib: rigctld://HOST[:PORT] for a
// running rigctld (Hamlib's network model 2; port 4532 by default), or
// hamlib:MODEL:DEVICE[?baud=N] for a rig model of Hamlib's list on a serial
// device.

#include "base/Result.h"

#include <QString>

namespace merlow::radio {

inline constexpr int kRigctldPort = 4532;
inline constexpr int kNetRigctlModel = 2; // Hamlib's model for a rigctld

struct RigUrl {
    int Model = kNetRigctlModel;
    QString Device; // HOST:PORT for a rigctld, else the serial device
    int Baud = 0;   // 0: the model's own rate

    // How the status bar and messages name the radio.
    QString Where() const { return Device; }
    bool operator==(const RigUrl&) const = default;
};

// The address, or why it is not one.
Result<RigUrl> ParseRigUrl(const QString& text);
// The address as typed back (rigctld:// for model 2).
QString RigUrlText(const RigUrl& url);

} // namespace merlow::radio
