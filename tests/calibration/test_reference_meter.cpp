// Reading a reference power meter over SCPI, against the meter simulator on
// 127.0.0.1 and a pseudo-terminal playing a meter on a serial line; and the
// rule that decides when a point has settled.
#include "calibration/PointCheck.h"
#include "calibration/ReferenceMeter.h"
#include "calibration/ReferenceWorker.h"
#include "calibration/SettleRule.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

using namespace merlow::calibration;

// Checks the reference meter from its address up to the settled point: parsing of addresses and
// numbers, readings over TCP and serial, the refusal of impossible points, the worker thread and
// the settle rule. Readings come from a simulator process that derives its power from a counts
// file written by the test, or from a pseudo-terminal on which a thread or nobody answers. A meter
// must be connected before it is read, and a failed read drops the connection. The settle rule is
// fed made-up times, so it runs without waiting.
TEST(ReferenceUrl, NamesTheMeterOrSaysWhyNot) {
    using Kind = ReferenceUrl::Kind;
    // Whole structs are compared, so port 5025 and 9600 baud appear as defaults even for kinds
    // that do not use them. Blanks around the text, a closing slash and the brackets of an IPv6
    // address are dropped. Port 0, port 65536, a relative device path, an unlisted speed such as
    // 12345 and an option the kind does not know are refused.
    const struct {
        const char* text;
        std::optional<ReferenceUrl> url;
    } cases[] = {
        {"tcp://meter.lab", ReferenceUrl{Kind::Tcp, "meter.lab", 5025, {}, 9600}},
        {"tcp://192.168.1.9:5026/", ReferenceUrl{Kind::Tcp, "192.168.1.9", 5026, {}, 9600}},
        {"tcp://[::1]:7000", ReferenceUrl{Kind::Tcp, "::1", 7000, {}, 9600}},
        {" serial:/dev/ttyUSB0 ", ReferenceUrl{Kind::Serial, {}, 5025, "/dev/ttyUSB0", 9600}},
        {"serial:/dev/ttyUSB1?baud=115200", ReferenceUrl{Kind::Serial, {}, 5025, "/dev/ttyUSB1", 115200}},
        {"usbtmc:/dev/usbtmc0", ReferenceUrl{Kind::Usbtmc, {}, 5025, "/dev/usbtmc0", 9600}},
        {"tcp://", std::nullopt},
        {"tcp://host:0", std::nullopt},
        {"tcp://host:65536", std::nullopt},
        {"tcp://host:port", std::nullopt},
        {"tcp://[::1", std::nullopt},
        {"serial:ttyUSB0", std::nullopt},
        {"serial:/dev/ttyUSB0?baud=12345", std::nullopt},
        {"serial:/dev/ttyUSB0?parity=none", std::nullopt},
        {"usbtmc:/dev/usbtmc0?baud=9600", std::nullopt},
        {"http://meter", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto url = ParseReferenceUrl(c.text);
        EXPECT_EQ(url ? std::optional(*url) : std::nullopt, c.url) << c.text;
        // A refusal has to carry a reason: an empty error text fails the test.
        EXPECT_TRUE(url || !url.error().isEmpty()) << c.text;
    }
}

TEST(ReferenceMeter, AnswersThatAreNumbers) {
    const struct {
        const char* answer;
        std::optional<double> value;
    } cases[] = {
        {"+1.234E+01", 12.34}, {"12.5", 12.5}, {"-3.5e-2\r", -0.035}, {" 7 ", 7.0}, {"+0", 0.0},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1.2 W", std::nullopt}, {"++1", std::nullopt},
        {"+-1", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"9.91E37", std::nullopt},
        {"-9.9E37", std::nullopt}, {"1e999", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseScpiNumber(c.answer), c.value) << c.answer;
    // Watts are 10^((dBm - 30) / 10): 30 dBm gives 10^0 = 1 W, and 50 dBm gives 10^2 = 100 W.
    EXPECT_DOUBLE_EQ(DbmToWatts(30), 1.0);
    EXPECT_DOUBLE_EQ(DbmToWatts(50), 100.0);
}

namespace {

// The meter simulator following counts the test writes.
class MeterSim {
public:
    // Members are initialised in the order of their declaration: the directory, the file name,
    // then the process. WithCountFile relies on this, as it writes to the file before the process
    // is started.
    explicit MeterSim(const QStringList& extra = {})
        : countFile_(dir_.filePath("counts")), process_(WithCountFile(extra)) {}
    // Replaces the whole file with one line, the forward count and then the reflected one, such as
    // "500 100". The simulator's next answer follows it.
    void SetCounts(int fwd, int ref) {
        QFile file(countFile_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::number(fwd) + ' ' + QByteArray::number(ref) + '\n');
    }
    QString Url() const { return process_.Url(); }
    void Command(const QByteArray& line) { process_.Apply(line); }

private:
    QStringList WithCountFile(const QStringList& extra) {
        // Gives the simulator a file to read from its start; zero counts stand for no power.
        SetCounts(0, 0);
        return QStringList{"--count-file", countFile_} + extra;
    }
    QTemporaryDir dir_;
    QString countFile_;
    RefMeterProcess process_;
};

// Fields not set here keep their defaults, and the tests rely on those adding no offset to a
// reading.
ReferenceSettings Settings(const QString& url, ReferenceUnit unit = ReferenceUnit::Watts) {
    ReferenceSettings s;
    s.Url = url;
    s.Unit = unit;
    return s;
}

// Returns the text of a ReferenceError, or an empty string if the action went through. Other
// exceptions are not caught and fail the test.
QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ReferenceError& e) {
        return e.text();
    }
    return {};
}

} // namespace

TEST(ReferenceMeter, ReadsTheMeterInWattsOrDbm) {
    MeterSim sim({"--idn", "Lab,PM-1,42,2.0"});
    sim.SetCounts(500, 100); // 200 W * (500/1000)^2
    ReferenceMeter watts(Settings(sim.Url()));
    EXPECT_EQ(watts.Connect(), "Lab,PM-1,42,2.0");
    EXPECT_NEAR(watts.ReadWatts(), 50.0, 1e-4);
    // Twice the count gives four times the power, because the power goes with the square of the
    // count.
    sim.SetCounts(1000, 100);
    EXPECT_NEAR(watts.ReadWatts(), 200.0, 1e-4);

    MeterSim dbmSim({"--unit", "dBm"});
    dbmSim.SetCounts(500, 0);
    ReferenceMeter dbm(Settings(dbmSim.Url(), ReferenceUnit::Dbm));
    dbm.Connect();
    // 50 W is about 46.99 dBm. The tolerance is wider than for watts because a small error in dBm
    // grows on conversion: 0.0001 dB at 50 W is already about 0.0012 W.
    EXPECT_NEAR(dbm.ReadWatts(), 50.0, 1e-3) << "47 dBm and a bit";
}

// Every fault gives a message naming the meter and what it sent, leaves the
// meter disconnected, and a later connect works again.
TEST(ReferenceMeter, FaultsAreSaidAndTheLinkCanBeRetried) {
    MeterSim sim;
    sim.SetCounts(300, 0);
    const QString meter = "Reference meter " + sim.Url() + ": ";
    const struct {
        const char* fault;
        QString message;
    } cases[] = {
        {"silence", meter + "no answer to \"MEAS:POW?\" within 2 s"},
        {"garbage", meter + "the answer \"OVLD#!\" to \"MEAS:POW?\" is not a number"},
        {"disconnect", meter + "the meter closed the connection"},
    };
    // One object goes through all the faults, so each round also shows that the failure before it
    // left nothing behind that hinders a new connect.
    ReferenceMeter reference(Settings(sim.Url()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Connect asks the meter for its identity, so the fault is lifted before it and set only
        // afterwards. Otherwise Connect would fail in place of the read under test.
        sim.Command("fault none");
        reference.Connect();
        sim.Command(QByteArray("fault ") + c.fault);
        EXPECT_EQ(ErrorOf([&] { reference.ReadWatts(); }), c.message);
        EXPECT_FALSE(reference.Connected());
        // The second read must fail for lack of a connection, with its own message, and not run
        // into the same fault again.
        EXPECT_EQ(ErrorOf([&] { reference.ReadWatts(); }), meter + "not connected");
    }
    sim.Command("fault none");
    reference.Connect();
    // 200 W * (300/1000)^2 = 18 W.
    EXPECT_NEAR(reference.ReadWatts(), 18.0, 1e-4);
}

TEST(ReferenceMeter, ConnectFailuresNameTheMeter) {
    QTemporaryDir dir;
    // An ordinary file with known text. It is read back at the end to show that naming it as a
    // meter leaves it unchanged.
    const QString victim = dir.filePath("victim.txt");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("first line\nsecond line\n");
    }
    // A character device that does exist but is no USB meter, so it passes the first check and has
    // to be stopped by the one for the driver.
    PtyPair pty;
    const QString notUsbtmc = " is not a USB test-and-measurement device ";
    // The messages tell apart how far the attempt got: a path that is no character device, a
    // device without a driver, a path that cannot be opened, a refused connection, a device that
    // is no serial line. The last address fails in parsing, and its message lists the accepted
    // forms.
    const struct {
        QString url;
        QString message;
    } cases[] = {
        // Only a device of the USB test-and-measurement driver is written to
        // as a meter.
        {"usbtmc:" + victim, "Reference meter usbtmc:" + victim + ": " + victim + notUsbtmc +
                                 "(not a character device)"},
        {"usbtmc:" + dir.path(), "Reference meter usbtmc:" + dir.path() + ": " + dir.path() + notUsbtmc +
                                     "(not a character device)"},
        {"usbtmc:/dev/null", "Reference meter usbtmc:/dev/null: /dev/null" + notUsbtmc + "(it has no device driver)"},
        {"usbtmc:" + pty.SlavePath(), "Reference meter usbtmc:" + pty.SlavePath() + ": " + pty.SlavePath() +
                                          notUsbtmc + "(it has no device driver)"},
        {"usbtmc:/nonexistent/usbtmc0", "Reference meter usbtmc:/nonexistent/usbtmc0: cannot open "
                                        "/nonexistent/usbtmc0: No such file or directory"},
        {"tcp://127.0.0.1:1", "Reference meter tcp://127.0.0.1:1: cannot connect: Connection refused"},
        {"serial:/nonexistent/tty", "Reference meter serial:/nonexistent/tty: cannot open /nonexistent/tty: "
                                    "No such file or directory"},
        {"serial:/dev/null", "Reference meter serial:/dev/null: /dev/null is not a serial line"},
        {"gpib:7", "Reference meter gpib:7: a reference meter is named tcp://HOST[:PORT], serial:DEVICE[?baud=N] "
                   "or usbtmc:DEVICE"},
    };
    for (const auto& c : cases) {
        ReferenceMeter reference(Settings(c.url));
        EXPECT_EQ(ErrorOf([&] { reference.Connect(); }), c.message);
        // A failed Connect must not leave the object half open.
        EXPECT_FALSE(reference.Connected());
    }
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "first line\nsecond line\n") << "nothing written into it";
    EXPECT_EQ(pty.Receive(0, 0), "") << "nothing sent to the terminal";
}

// A device that takes the question and never answers: the read ends at its
// deadline.
TEST(ReferenceMeter, AMeterThatNeverAnswersTimesOut) {
    PtyPair pty;
    ReferenceMeter reference(Settings("serial:" + pty.SlavePath()));
    // Connect itself asks for the identity, so a silent meter already fails here and ReadWatts is
    // not needed.
    EXPECT_EQ(ErrorOf([&] { reference.Connect(); }),
              "Reference meter serial:" + pty.SlavePath() + ": no answer to \"*IDN?\" within 2 s");
    // Six bytes are the whole question with its line end. It did reach the line, so the timeout is
    // not due to a question that was not sent.
    EXPECT_EQ(pty.Receive(6, 1000), "*IDN?\n");
}

// A meter on a serial line: a pseudo-terminal answers as the meter would.
TEST(ReferenceMeter, ReadsAMeterOnASerialLine) {
    PtyPair pty;
    // Questions and answers go in step: the identity for Connect first, then one reading. The
    // carriage returns must be stripped, as the identity is compared without them.
    std::thread meter([&] {
        for (const QByteArray& answer : {QByteArray("Serial,Meter,1,1\r\n"), QByteArray("+2.0E+1\r\n")}) {
            pty.Receive(1, 3000);
            pty.Trickle(answer, 0); // without waiting for the reader, which takes the bytes at once
        }
    });
    ReferenceMeter reference(Settings("serial:" + pty.SlavePath() + "?baud=115200", ReferenceUnit::Dbm));
    EXPECT_EQ(reference.Connect(), "Serial,Meter,1,1");
    // 20 dBm is 10^((20 - 30) / 10) = 0.1 W.
    EXPECT_NEAR(reference.ReadWatts(), 0.1, 1e-12) << "20 dBm";
    // A thread that has not been joined ends the program when it is destroyed, and this one uses
    // pty, which must still exist until it is done.
    meter.join();
}

// Each reading is the mean of its answers in watts (not in dBm), and the
// loss before the sensor is added to it.
TEST(ReferenceMeter, AReadingIsTheMeanOfItsAnswersWithTheOffset) {
    PtyPair pty;
    std::thread meter([&] {
        // Three answers for three questions: one identity, then two readings because Average is 2.
        // A different average needs a list of matching length.
        for (const QByteArray answer : {"Serial,Meter,1,1", "+40.0", "+43.0103"}) {
            pty.Receive(1, 3000);
            pty.Trickle(answer + "\n", 0);
        }
    });
    ReferenceSettings settings = Settings("serial:" + pty.SlavePath(), ReferenceUnit::Dbm);
    settings.Average = 2;
    settings.OffsetDb = 10;
    ReferenceMeter reference(settings);
    reference.Connect();
    // 40 dBm is 10 W and 43.0103 dBm is 20 W. Their mean of 15 W times 10 for the 10 dB gives 150
    // W. Averaging in dBm would give 41.505 dBm, about 141 W with the offset, and fail here.
    EXPECT_NEAR(reference.ReadWatts(), 150.0, 1e-3) << "(10 W + 20 W) / 2, and 10 dB";
    meter.join();
}

// A point is a power the record holds that rises with the count, by more
// than the meter's noise (1 %), against every other point. Readings below
// zero stay usable: only points are refused.
TEST(PointCheck, OnlyPossiblePowersBecomePoints) {
    // Two points on either side of the counts tried below, so a candidate can clash with a lower
    // neighbour, with a higher one, or with neither.
    const QList<SettledPoint> taken{{100, 12.34}, {400, 50.0}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The margin is strict: 1 % above 50 W is 50.5 W, so 50.5 is refused at count 500 and 50.51 is
    // taken. A new point may also be too high: 60 W at count 300 lies above the 50 W at 400. Zero
    // and 0.004 W are refused while 0.01 W passes. The messages name the lower count first,
    // whichever of the two points is new.
    const struct {
        SettledPoint point;
        const char* refusal; // empty: taken
    } cases[] = {
        {{250, 30.0}, ""},
        {{500, 50.51}, ""},
        {{50, 0.01}, ""},
        {{600, 99999.99}, ""},
        {{250, nan}, "the reference reads no finite power at count 250"},
        {{250, inf}, "the reference reads no finite power at count 250"},
        {{250, -5}, "the reference reads -5 W at count 250: a calibration point needs a power above 0 W"},
        {{50, 0}, "the reference reads 0 W at count 50: a calibration point needs a power above 0 W"},
        {{50, 0.004}, "the reference reads 0.004 W at count 50: a calibration point needs a power above 0 W"},
        {{600, 1e30}, "the reference reads 1e+30 W at count 600: more than the 99999.99 W a calibration point can hold"},
        {{600, 100000}, "the reference reads 100000 W at count 600: more than the 99999.99 W a calibration point "
                        "can hold"},
        {{233, 12.34}, "the reference reads 12.34 W at count 100 and 12.34 W at count 233: the power must rise "
                       "with the count by more than the meter's noise (1 %)"},
        {{500, 50.5}, "the reference reads 50.00 W at count 400 and 50.50 W at count 500: the power must rise "
                      "with the count by more than the meter's noise (1 %)"},
        {{50, 20.0}, "the reference reads 20.00 W at count 50 and 12.34 W at count 100: the power must rise "
                     "with the count by more than the meter's noise (1 %)"},
        {{300, 60.0}, "the reference reads 60.00 W at count 300 and 50.00 W at count 400: the power must rise "
                      "with the count by more than the meter's noise (1 %)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointRefusal(c.point, taken), QString::fromUtf8(c.refusal)) << c.point.Adc << " " << c.point.Watts;
}

// Stopping returns at once, also while the meter's thread waits for an
// answer that does not come; that thread ends by itself at its deadline.
TEST(ReferenceWorker, StoppingNeverWaitsForASilentMeter) {
    // A bare pseudo-terminal, because the test has to see when the other side is closed as well as
    // what is written to it.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(ptsname(master));
    // The master hangs up while no one holds the terminal's other side.
    auto heldOpen = [&] {
        // Looks without waiting. The flag for a hang-up is set by the system whether requested or
        // not.
        pollfd p{master, POLLIN, 0};
        return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
    };
    QByteArray asked;
    auto readAsked = [&] {
        char chunk[64];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n > 0)
            asked.append(chunk, n);
        return asked.contains('\n');
    };
    // Held by pointer so that it can be destroyed in the middle of the test, while its question is
    // still open.
    auto worker = std::make_unique<ReferenceWorker>(Settings("serial:" + slave));
    worker->Identify();
    // Without this wait the worker might be stopped before its thread has opened the line, and the
    // check for a held line would mean nothing.
    ASSERT_TRUE(WaitUntil(readAsked, 3000));
    EXPECT_EQ(asked, "*IDN?\n");
    worker.reset();
    EXPECT_TRUE(heldOpen()) << "the thread still waits for its answer, unjoined";
    // The thread may use up its full answer time; the 2 s on top leave room for a slow machine.
    EXPECT_TRUE(WaitUntil([&] { return !heldOpen(); }, kReferenceAnswerMs + 2000)) << "and ends at its deadline";
    ::close(master);
}

// The module polls every 100 ms (its count jitters by one), the reference
// reads every 250 ms (its watts by under 1 %); a count of -1 is a poll with
// the link not ok.
TEST(SettleRule, TakesAPointOnlyWhenBothHeldStill) {
    // Runs through -1, 0, 1 from one poll to the next: 399, 400, 401 around 400. This much
    // movement must still count as holding still.
    const auto jitter = [](qint64 t) { return int32_t(t / 100 % 3) - 1; };
    // The hold is 1000 ms, counted from the last disturbance. A count that moves at 600 ms settles
    // from 1600 ms, a reference that moves at 500 ms from 1500 ms. Going from 32.0 to 32.64 W is 2
    // % and starts the time again, while 32.3 W is within 1 % and does not. After the failed poll
    // at 700 ms the point comes no earlier than 1700 ms.
    const struct {
        const char* name;
        std::function<int32_t(qint64)> count;
        std::function<double(qint64)> watts;
        std::optional<int32_t> adc; // the point taken, if any
        qint64 earliest, latest;    // when it is taken
    } cases[] = {
        {"still", [&](qint64 t) { return 400 + jitter(t); }, [](qint64) { return 32.0; }, 400, 1000, 1100},
        {"the count moves by four at 600 ms", [&](qint64 t) { return (t < 600 ? 400 : 404) + jitter(t); },
         [](qint64) { return 32.0; }, 404, 1600, 1700},
        {"the reference moves by 2 % at 500 ms", [&](qint64 t) { return 400 + jitter(t); },
         [](qint64 t) { return t < 500 ? 32.0 : 32.64; }, 400, 1500, 1600},
        {"the reference wanders within 1 %", [&](qint64 t) { return 400 + jitter(t); },
         [](qint64 t) { return t / 250 % 2 ? 32.3 : 32.0; }, 400, 1000, 1100},
        {"the link fails at 700 ms", [&](qint64 t) { return t == 700 ? -1 : 400 + jitter(t); },
         [](qint64) { return 32.0; }, 400, 1700, 1800},
        {"too close to a point taken", [&](qint64 t) { return 205 + jitter(t); }, [](qint64) { return 8.0; },
         std::nullopt, 0, 0},
        {"exactly the spacing from a point taken", [](qint64) { return 206; }, [](qint64) { return 8.0; }, 206, 1000,
         1100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettleRule rule(1000);
        // Counts that already have a point. 205 is 7 away from 198 and is refused, while 206 is 8
        // away and is taken, so the spacing is 8 counts.
        rule.SetTaken({0, 198});
        std::optional<SettledPoint> point;
        qint64 at = 0;
        // Steps of 50 ms hit both the 100 ms polls and the 250 ms readings exactly. The loop ends
        // with the first point taken, or after 3000 ms without one.
        for (; at <= 3000 && !point; at += 50) {
            if (at % 100 == 0) {
                const int32_t count = c.count(at);
                // A failed poll is passed on as no value, not left out, so that the rule learns of
                // the gap.
                rule.AddModule(at, count < 0 ? std::nullopt : std::optional(count));
            }
            if (at % 250 == 0)
                rule.AddReference(at, c.watts(at));
            point = rule.Take(at);
        }
        // The loop has added 50 once more after the last step, so this goes back to the time at
        // which Take was last called.
        at -= 50;
        ASSERT_EQ(point.has_value(), c.adc.has_value());
        if (!point)
            continue;
        EXPECT_EQ(point->Adc, *c.adc);
        // The reference may have wandered while the point settled, so its watts need only be
        // within 1 % of the last value.
        EXPECT_NEAR(point->Watts, c.watts(at), 0.01 * c.watts(at));
        EXPECT_GE(at, c.earliest);
        EXPECT_LE(at, c.latest);
        EXPECT_TRUE(rule.Taken().contains(point->Adc));
        // Asking again later without new samples must not hand out the same point twice.
        EXPECT_FALSE(rule.Take(at + 2000)) << "taken once";
    }
}
