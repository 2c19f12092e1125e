// A port the user may not open says which group to join; the port list
// offers what the system reports and the stable by-id names.
#include "link/UComPort.h"
#include "link/UMeterPoller.h"
#include "link/UPortAccess.h"
#include "link/UPortChoices.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/PtyPair.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace merlow;

namespace {

QString ExpectedHint(const QString& path) {
    const QString group = QFileInfo(path).group();
    return QStringLiteral("You may not use %1: it belongs to the group %2. Join that group with "
                          "\"sudo usermod -aG %2 $USER\", then log in again.")
        .arg(path, group);
}

} // namespace

TEST(PortAccess, ADeviceTheUserMayNotOpenNamesItsGroup) {
    PtyPair pty;
    ASSERT_EQ(chmod(QFile::encodeName(pty.SlavePath()).constData(), 0), 0);
    CalibrationRecord fwd, ref;
    TMeterPoller poller(fwd, ref, QLatin1Char('.'));
    QString error;
    {
        AsOrdinaryUser ordinary;
        TComPort port;
        port.SetDeviceName(pty.SlavePath());
        try {
            port.Open();
            FAIL() << "opened a device of mode 000";
        } catch (const SerialPortError& e) {
            EXPECT_EQ(e.SystemError(), EACCES);
            EXPECT_EQ(OpenFailureHint(e, pty.SlavePath()), ExpectedHint(pty.SlavePath()));
        }
        EXPECT_FALSE(poller.OpenPort(pty.SlavePath(), &error));
    }
    EXPECT_EQ(error, QString::fromLocal8Bit(strerror(EACCES))) << "the port's own text stays";
    EXPECT_EQ(poller.OpenFailureHint(), ExpectedHint(pty.SlavePath()));
    EXPECT_FALSE(QFileInfo(pty.SlavePath()).group().isEmpty());

    // Any other failure has no hint, and a later open forgets the earlier one.
    EXPECT_FALSE(poller.OpenPort(QStringLiteral("/dev/no-such-tty"), &error));
    EXPECT_EQ(poller.OpenFailureHint(), QString());
    EXPECT_EQ(OpenFailureHint(SerialPortError(QStringLiteral("Timeout")), pty.SlavePath()), QString());
}

TEST(PortChoices, ComPortsThenDevicesWithWhatTheySayThenStableNames) {
    QTemporaryDir byId;
    PtyPair adapter(byId.filePath("usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0"));
    const QString ptyName = QFileInfo(adapter.SlavePath()).fileName();
    const QList<SerialDevice> detected = {
        {"/dev/ttyUSB1", "", ""},
        {"/dev/ttyS0", "", ""}, // COM1 already
        {"/dev/ttyUSB0", "FT232R USB UART", "FTDI"},
        {"/dev/ttyACM0", "", "Arduino (www.arduino.cc)"},
    };
    const QList<PortChoice> choices = PortChoices(detected, byId.path());
    ASSERT_EQ(choices.size(), 8 + 3 + 1);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(choices[n].Name, QStringLiteral("COM%1").arg(n + 1));
        EXPECT_EQ(choices[n].Label, choices[n].Name);
    }
    const struct {
        const char* name;
        const char* label;
    } devices[] = {
        {"/dev/ttyACM0", "/dev/ttyACM0 (Arduino (www.arduino.cc))"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0  -  FT232R USB UART (FTDI)"},
        {"/dev/ttyUSB1", "/dev/ttyUSB1"},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(choices[8 + i].Name, devices[i].name);
        EXPECT_EQ(choices[8 + i].Label, devices[i].label);
    }
    const QString stable = byId.filePath("usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0");
    EXPECT_EQ(choices[11].Name, stable) << "the stable name is what is stored";
    EXPECT_EQ(choices[11].Label, stable + " (" + ptyName + ")");

    EXPECT_EQ(PortChoices({}, byId.filePath("missing")).size(), 8) << "no by-id folder, no stable names";
}
