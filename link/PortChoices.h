#pragma once
// The entries of the port list: "COM1".."COM8", then each serial device the
// system reports, with what it says about itself, then the stable names of
// /dev/serial/by-id, which survive replugging an adapter into another socket.

#include <QList>
#include <QString>

namespace merlow::link {

// A device as the system lists it.
struct SerialDevice {
    QString Path;         // /dev/ttyUSB0
    QString Description;  // "FT232R USB UART"; may be empty
    QString Manufacturer; // "FTDI"; may be empty
};

struct PortChoice {
    QString Name;  // what is stored and opened
    QString Label; // what the list shows
};

inline const QString kSerialByIdFolder = QStringLiteral("/dev/serial/by-id");

QList<PortChoice> PortChoices(const QList<SerialDevice>& detected, const QString& byIdFolder = kSerialByIdFolder);

// `choices` with the port in use kept: a name that no entry has, letter case
// aside (an adapter unplugged, a pseudo-terminal, a path typed earlier), is
// added last, marked when it is a path that leads nowhere now.
QList<PortChoice> WithPortInUse(QList<PortChoice> choices, const QString& inUse);

// The name to store for the text the list's edit shows: the name of the
// entry with that label or name, else the text as typed, without the blanks
// around it.
QString PortNameFor(const QList<PortChoice>& choices, const QString& text);

} // namespace merlow::link
