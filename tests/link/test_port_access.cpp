// A port the user may not open says which group to join, or that its
// permissions must change; a closed port leaves no exclusive use behind; the
// port list offers what the system reports and the stable by-id names.
#include "link/ComPort.h"
#include "link/MeterPoller.h"
#include "link/PortAccess.h"
#include "link/PortChoices.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/PtyPair.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QProcess>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace merlow;
using namespace merlow::link;

namespace {

// The two-argument arg() fills the places in one pass, so a path that itself contains "%2" stays
// as it is, while the group goes into both places marked %2.
QString GroupHint(const QString& path, const QString& group) {
    return QStringLiteral("You may not use %1: it belongs to the group %2. Join that group with "
                          "\"sudo usermod -aG %2 $USER\", then log in again.")
        .arg(path, group);
}

QString NoGroupHint(const QString& path) {
    return QStringLiteral("You may not use %1, and no group you could join may use it either: the "
                          "device's permissions must be changed (for instance by a udev rule).")
        .arg(path);
}

// A group other than root's that the test may give its files: as root any,
// otherwise the user's own.
gid_t SomeOrdinaryGroup() {
    if (geteuid() != 0)
        return getegid();
    // getgrnam returns null where the system has no such group; the number 20 then serves, as
    // chown also takes ids without an entry.
    const group* dialout = getgrnam("dialout");
    return dialout ? dialout->gr_gid : 20;
}


} // namespace

TEST(PortAccess, ADeviceTheUserMayNotOpenSaysHowToGetTheRight) {
    PtyPair pty;
    ASSERT_EQ(chmod(QFile::encodeName(pty.SlavePath()).constData(), 0), 0);
    ComPort pollerPort;
    MeterPoller poller(pollerPort, PollerTiming());
    {
        // Root passes over the mode bits, so both opens happen while this object lives. The poller
        // is declared outside the block so that its hint can still be read afterwards.
        AsOrdinaryUser ordinary;
        ComPort port;
        port.SetDeviceName(pty.SlavePath());
        try {
            port.Open();
            FAIL() << "opened a device of mode 000";
        } catch (const SerialPortError& e) {
            EXPECT_EQ(e.SystemError(), EACCES);
            EXPECT_EQ(OpenFailureHint(e, pty.SlavePath()), NoGroupHint(pty.SlavePath()));
        }
        // The same refusal comes back from the poller as a Result instead of an exception. Its
        // error is the plain system text; the advice has to be asked for separately.
        const Result<> opened = poller.OpenPort(pty.SlavePath());
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error(), QString::fromLocal8Bit(strerror(EACCES))) << "the port's own text stays";
    }
    EXPECT_EQ(poller.OpenFailureHint(), NoGroupHint(pty.SlavePath()));

    // Any other failure has no hint, and a later open forgets the earlier one.
    EXPECT_FALSE(poller.OpenPort(QStringLiteral("/dev/no-such-tty")));
    EXPECT_EQ(poller.OpenFailureHint(), QString());
    // This error carries a text but no EACCES, while the device still has mode 000: the hint
    // follows the error that occurred, not the state of the file.
    EXPECT_EQ(OpenFailureHint(SerialPortError(QStringLiteral("Timeout")), pty.SlavePath()), QString());
}

TEST(PortAccess, TheHintNamesAGroupOnlyWhereJoiningItHelps) {
    QTemporaryDir dir;
    const gid_t gid = SomeOrdinaryGroup();
    ASSERT_NE(gid, 0u) << "run as a user whose group is not root's";
    const QString groupName = QString::fromLocal8Bit(getgrgid(gid) ? getgrgid(gid)->gr_name : "");
    // Joining a group helps when that group has both the read and the write bit. 0060 names the
    // group although the owner has no bits; 0640 and 0620 each lack one of the two.
    const struct {
        mode_t mode;
        bool namesGroup;
    } files[] = {
        {0660, true}, {0060, true}, {0600, false}, {0640, false}, {0620, false}, {0000, false},
    };
    for (const auto& f : files) {
        const QString path = dir.filePath(QStringLiteral("tty%1").arg(f.mode, 0, 8));
        QFile(path).open(QIODevice::WriteOnly);
        const QByteArray name = QFile::encodeName(path);
        // An owner of -1 leaves the owner unchanged. The mode is set by chmod because the umask
        // would cut bits from one given at creation.
        ASSERT_EQ(chown(name.constData(), static_cast<uid_t>(-1), gid), 0);
        ASSERT_EQ(chmod(name.constData(), f.mode), 0);
        EXPECT_EQ(PortPermissionHint(path), f.namesGroup ? GroupHint(path, groupName) : NoGroupHint(path))
            << std::oct << f.mode;
    }
    // Read and write for its group, but the group is root's: as a serial port
    // of mode crw-rw---- root root would be.
    struct stat null {};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    // The hint is asked for by path without an open, so a device that everybody can use may stand
    // for one that is refused; this check makes sure of its group.
    ASSERT_EQ(null.st_gid, 0u);
    EXPECT_EQ(PortPermissionHint("/dev/null"), NoGroupHint("/dev/null"));
    // Asked directly, a missing path gets the general hint; the poller gave none for
    // /dev/no-such-tty, since that failure was not one of permission.
    EXPECT_EQ(PortPermissionHint(dir.filePath("missing")), NoGroupHint(dir.filePath("missing")));
}

// While open the port is the program's alone; once closed anyone allowed
// may open it again, also while the other side stays (the simulator, the
// module's adapter).
TEST(PortAccess, AClosedPortLeavesNoExclusiveUseBehind) {
    PtyPair pty;
    // With read and write for everybody, the mode cannot be the reason why a second open is
    // refused, which leaves exclusive use.
    ASSERT_EQ(chmod(QFile::encodeName(pty.SlavePath()).constData(), 0666), 0);
    const QString busy = QString::fromLocal8Bit(strerror(EBUSY));
    ComPort port;
    port.SetDeviceName(pty.SlavePath());
    // The second round shows that the same ComPort can open again after Close and takes exclusive
    // use anew.
    for (int round = 0; round < 2; ++round) {
        port.Open();
        const QString whileOpen = OpenAsOtherUser(pty.SlavePath());
        EXPECT_TRUE(whileOpen.contains(busy)) << round << ": " << whileOpen.toStdString();
        port.Close();
        EXPECT_EQ(OpenAsOtherUser(pty.SlavePath()).toStdString(), "") << round;
    }
}

TEST(PortChoices, ComPortsThenDevicesWithWhatTheySayThenStableNames) {
    QTemporaryDir byId;
    PtyPair adapter(byId.filePath("usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0"));
    const QString ptyName = QFileInfo(adapter.SlavePath()).fileName();
    // The result is sorted by name, so ttyACM0 comes first though it is given last; ttyS0 is
    // dropped, since COM1 stands for it.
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
    // The label takes the description after a dash and the maker in brackets. Without a
    // description the maker follows the name directly, and with neither the label is the name.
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

// The port in use stays choosable whether or not the system lists it.
TEST(PortChoices, ThePortInUseIsKeptAndATypedPathIsItsOwnName) {
    PtyPair pty;
    const QList<PortChoice> base = PortChoices({{"/dev/ttyUSB0", "FT232R USB UART", "FTDI"}}, "/nonexistent");
    // An entry is added when the port in use matches none in the list; COM names match in either
    // case, and an empty name adds nothing. A path that exists is labelled by itself, a missing
    // one gets "not present", and COM9, past the eight listed, keeps its bare name.
    const struct {
        QString inUse;
        qsizetype added; // entries added
        QString label;   // of the last entry
    } cases[] = {
        {"COM3", 0, "/dev/ttyUSB0  -  FT232R USB UART (FTDI)"},
        {"com3", 0, "/dev/ttyUSB0  -  FT232R USB UART (FTDI)"},
        {"/dev/ttyUSB0", 0, "/dev/ttyUSB0  -  FT232R USB UART (FTDI)"},
        {"", 0, "/dev/ttyUSB0  -  FT232R USB UART (FTDI)"},
        {pty.SlavePath(), 1, pty.SlavePath()},
        {"/dev/ttyUSB7", 1, "/dev/ttyUSB7  -  not present"},
        {"COM9", 1, "COM9"},
    };
    for (const auto& c : cases) {
        const QList<PortChoice> choices = WithPortInUse(base, c.inUse);
        EXPECT_EQ(choices.size(), base.size() + c.added) << c.inUse.toStdString();
        EXPECT_EQ(choices.last().Label, c.label) << c.inUse.toStdString();
        if (c.added) {
            EXPECT_EQ(choices.last().Name, c.inUse);
        }
    }

    const QList<PortChoice> choices = WithPortInUse(base, "/dev/ttyUSB7");
    // A label leads back to its entry's name. Other text counts as a name itself, with spaces
    // trimmed at the ends but kept inside, as in "/tmp/my link".
    const struct {
        const char* text;
        const char* name;
    } typed[] = {
        {"COM2", "COM2"},
        {"/dev/ttyUSB0  -  FT232R USB UART (FTDI)", "/dev/ttyUSB0"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/ttyUSB7  -  not present", "/dev/ttyUSB7"},
        {"  /dev/ttyACM0 ", "/dev/ttyACM0"},
        {"/tmp/my link", "/tmp/my link"},
        {"", ""},
    };
    for (const auto& t : typed)
        EXPECT_EQ(PortNameFor(choices, t.text), t.name) << t.text;
}
