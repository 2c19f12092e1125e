// merlowctl monitor --mqtt against a real mosquitto on 127.0.0.1: what a
// dashboard subscribed to the broker sees, and that the broker, away or
// refusing, never holds the readings up.
#include "MqttBroker.h"

#include "base/CalibrationRecord.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WorkedExample.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace merlow;

namespace {

class PublishTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString missing = MqttBroker::MissingPrograms(); !missing.isEmpty())
            GTEST_SKIP() << "not installed: " << missing.toStdString() << " (the mosquitto and mosquitto-clients packages)";
        ASSERT_TRUE(WriteCalibrationFile(cal_, WorkedExampleConverted()));
    }

    // merlowctl monitor over the simulator's line, publishing to `url`.
    std::unique_ptr<QProcess> Monitor(const SimProcess& sim, const QString& url, const QStringList& extra = {}) {
        auto p = std::make_unique<QProcess>();
        p->start(ToolPath("merlowctl"), QStringList{"monitor", sim.DevicePath(), "--csv", "--fwd", cal_, "--ref", cal_,
                                                    "--mqtt", url} +
                                            extra);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    QTemporaryDir dir_;
    const QString cal_ = dir_.filePath("cal.fwd");
};

QJsonObject Payload(const QString& line, const QString& topic) {
    EXPECT_TRUE(line.startsWith(topic + ' ')) << line.toStdString();
    return QJsonDocument::fromJson(line.mid(topic.size() + 1).toUtf8()).object();
}

// The payload's values as the CSV row's fields, taken from its text so the
// numbers are compared as written: strings without their quotes, null as
// empty, the alarm as 0 or 1. The keys must come in the row's order.
QStringList JsonAsCsv(const QString& line, const QString& topic) {
    static const QRegularExpression member(QStringLiteral(R"re("(\w+)":("[^"]*"|[^,}]*))re"));
    const QString payload = line.mid(topic.size() + 1);
    QStringList keys, fields;
    for (const QRegularExpressionMatch& m : member.globalMatch(payload)) {
        keys << m.captured(1);
        const QString v = m.captured(2);
        fields << (v.startsWith('"') ? v.mid(1, v.size() - 2) : v == "null" ? QString() : v == "true" ? "1" : v == "false" ? "0" : v);
    }
    EXPECT_EQ(keys, (QStringList{"time", "status", "fwd_adc", "ref_adc", "fwd_w", "ref_w", "swr", "alarm"})) << payload.toStdString();
    return fields;
}

} // namespace

// The simulator's counts 100 and 20 read 10.175 W forward, 2 W reflected and
// an SWR of 2.592929 through the worked example; an alarm at 2.5 trips on
// the third reading. Every reading published is a row monitor printed, field
// for field; the rate holds them to about five a second; a clean end leaves
// "offline" retained on the status topic.
TEST_F(PublishTest, ReadingsCarryTheCsvRowsValuesAtTheRate) {
    MqttBroker broker;
    ASSERT_TRUE(broker.Start());
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    auto sub = broker.StartReceiving("tx1/reading", 1000, 4); // subscribed before the first reading
    auto monitor = Monitor(sim, broker.Url("tx1"), {"--alarm-swr", "2.5", "--count", "150"});
    ASSERT_TRUE(monitor->waitForFinished(15000));
    EXPECT_EQ(monitor->exitCode(), 0) << monitor->readAllStandardError().toStdString();
    const QStringList rows = QString::fromUtf8(monitor->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList readings = MqttBroker::Lines(*sub, 6000);
    ASSERT_GE(rows.size(), 151);
    // At five a second, over the time the rows span (about 2.3 s).
    const auto rowTime = [&](int i) { return QDateTime::fromString(rows[i].section(',', 0, 0), Qt::ISODateWithMs); };
    const double spanSecs = rowTime(1).msecsTo(rowTime(rows.size() - 1)) / 1000.0;
    EXPECT_GE(readings.size(), static_cast<int>(spanSecs * 5) - 2) << spanSecs;
    EXPECT_LE(readings.size(), static_cast<int>(spanSecs * 5) + 2) << spanSecs;
    bool sawAlarm = false;
    for (const QString& line : readings) {
        ASSERT_TRUE(Payload(line, "tx1/reading").contains("time")) << "not JSON: " << line.toStdString();
        const QStringList fields = JsonAsCsv(line, "tx1/reading");
        const QString row = fields.join(',');
        EXPECT_TRUE(rows.contains(row)) << "no such row: " << row.toStdString();
        sawAlarm |= fields.last() == "1";
    }
    EXPECT_TRUE(sawAlarm);
    EXPECT_EQ(broker.Receive("tx1/status", 1, 3), QStringList{"tx1/status offline"});
}

// While it runs, a subscriber that comes later still gets the link status;
// killed, the broker says "offline" for it.
TEST_F(PublishTest, StatusIsRetainedAndTheBrokerSaysOfflineWhenKilled) {
    MqttBroker broker;
    ASSERT_TRUE(broker.Start());
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    auto monitor = Monitor(sim, broker.Url("bench/tx2"));
    ASSERT_EQ(broker.Receive("bench/tx2/reading", 1, 5).size(), 1);
    EXPECT_EQ(broker.Receive("bench/tx2/status", 1, 3), QStringList{"bench/tx2/status Vantor data ok"});
    auto waiting = broker.StartReceiving("bench/tx2/status", 2, 5);
    ::kill(static_cast<pid_t>(monitor->processId()), SIGKILL);
    EXPECT_EQ(MqttBroker::Lines(*waiting, 7000),
              (QStringList{"bench/tx2/status Vantor data ok", "bench/tx2/status offline"}));
}

// The broker goes away for ten seconds: the rows go on at the poll's pace
// meanwhile, and once it is back the readings follow again without a restart.
TEST_F(PublishTest, BrokerAwayTenSecondsHoldsNothingUpAndPublishingResumes) {
    MqttBroker broker;
    ASSERT_TRUE(broker.Start());
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    auto monitor = Monitor(sim, broker.Url("tx3"));
    ASSERT_EQ(broker.Receive("tx3/reading", 1, 5).size(), 1);
    monitor->readAllStandardOutput();
    broker.Kill();
    QDeadlineTimer away(10000);
    int rowsWhileAway = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceRow;
    sinceRow.start();
    while (!away.hasExpired()) {
        monitor->waitForReadyRead(100);
        const int lines = monitor->readAllStandardOutput().count('\n');
        if (lines > 0) {
            longestGapMs = std::max(longestGapMs, sinceRow.restart());
            rowsWhileAway += lines;
        }
    }
    // About 60 polls a second, handed over five times a second.
    EXPECT_GT(rowsWhileAway, 300);
    EXPECT_LT(longestGapMs, 1000);
    ASSERT_TRUE(broker.Start());
    const QStringList after = broker.Receive("tx3/reading", 1, 20);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(Payload(after[0], "tx3/reading").value("fwd_adc").toInt(), 100);
    EXPECT_EQ(broker.Receive("tx3/status", 1, 3), QStringList{"tx3/status Vantor data ok"});
    monitor->kill();
    monitor->waitForFinished(5000);
    const QString said = QString::fromUtf8(monitor->readAllStandardError());
    EXPECT_TRUE(said.contains("merlowctl: MQTT: broker 127.0.0.1:" + QString::number(broker.Port()) + " unreachable ("))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith("merlowctl: MQTT: publishing to 127.0.0.1:" + QString::number(broker.Port()) + "\n"))
        << said.toStdString();
}

// A login the broker turns down is said, and nothing is published; the right
// password publishes. The password itself is never said.
TEST_F(PublishTest, RefusedLoginIsReported) {
    MqttBroker broker(QList<std::pair<QString, QString>>{{"bench", "s3cret-pw"}});
    ASSERT_TRUE(broker.Start());
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    const struct {
        const char* password;
        const char* said;
    } cases[] = {
        {"wrong-pw", "merlowctl: MQTT: login refused by 127.0.0.1:%1 (Connection Refused: not authorised.)\n"},
        {"s3cret-pw", "merlowctl: MQTT: publishing to 127.0.0.1:%1\n"},
    };
    for (const auto& c : cases) {
        auto monitor = Monitor(sim, broker.Url("tx4", "bench"), {"--mqtt-password-stdin"});
        monitor->write(QByteArray(c.password) + '\n');
        monitor->closeWriteChannel();
        const QString expected = QString(c.said).arg(broker.Port());
        QString said;
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && !said.contains(expected)) {
            monitor->waitForReadyRead(100);
            said += QString::fromUtf8(monitor->readAllStandardError());
        }
        EXPECT_TRUE(said.contains(expected)) << said.toStdString();
        EXPECT_FALSE(said.contains(c.password));
        monitor->kill();
        monitor->waitForFinished(5000);
    }
}

// Over TLS the broker's certificate is checked: against the authority named
// in the address it passes; against the system's store, which does not know
// the test's authority, the connection fails and says so.
TEST_F(PublishTest, TlsChecksTheBrokersCertificate) {
    MqttBroker broker;
    ASSERT_TRUE(broker.AddTlsListener()) << "openssl could not make the test's certificates";
    ASSERT_TRUE(broker.Start());
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    const QString base = "mqtts://127.0.0.1:" + QString::number(broker.TlsPort()) + "/tls";
    const QString where = "127.0.0.1:" + QString::number(broker.TlsPort());
    {
        auto monitor = Monitor(sim, base + "?cafile=" + broker.CaFile());
        EXPECT_EQ(broker.Receive("tls/status", 1, 5), QStringList{"tls/status Vantor data ok"});
        // The state is printed by the tool's main thread, maybe after the
        // broker has the status.
        const QString publishing = "merlowctl: MQTT: publishing to " + where;
        QString said;
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && !said.contains(publishing)) {
            monitor->waitForReadyRead(100);
            said += QString::fromUtf8(monitor->readAllStandardError());
        }
        EXPECT_TRUE(said.contains(publishing)) << said.toStdString();
        monitor->kill();
        monitor->waitForFinished(5000);
    }
    auto monitor = Monitor(sim, base);
    QString said;
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !said.contains("unreachable")) {
        monitor->waitForReadyRead(100);
        said += QString::fromUtf8(monitor->readAllStandardError());
    }
    EXPECT_TRUE(said.contains("merlowctl: MQTT: broker " + where + " unreachable (")) << said.toStdString();
    monitor->kill();
    monitor->waitForFinished(5000);
}

// A CA file that cannot be read is named with the system's reason, and it
// is tried again: once the file is in place, publishing begins.
TEST_F(PublishTest, AMissingCaFileIsSaidAndTriedAgain) {
    MqttBroker broker;
    ASSERT_TRUE(broker.AddTlsListener()) << "openssl could not make the test's certificates";
    ASSERT_TRUE(broker.Start());
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    const QString where = "127.0.0.1:" + QString::number(broker.TlsPort());
    const QString ca = dir_.filePath("later/ca.pem");
    auto monitor = Monitor(sim, "mqtts://" + where + "/tls?cafile=" + ca);
    const QString missing = "merlowctl: MQTT: broker " + where + " unreachable (cannot read the CA file " + ca +
                            ": No such file or directory)\n";
    QString said;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !said.contains(missing)) {
        monitor->waitForReadyRead(100);
        said += QString::fromUtf8(monitor->readAllStandardError());
    }
    EXPECT_TRUE(said.contains(missing)) << said.toStdString();
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("later")));
    ASSERT_TRUE(QFile::copy(broker.CaFile(), ca));
    const QString publishing = "merlowctl: MQTT: publishing to " + where;
    const QDeadlineTimer again(15000);
    while (!again.hasExpired() && !said.contains(publishing)) {
        monitor->waitForReadyRead(100);
        said += QString::fromUtf8(monitor->readAllStandardError());
    }
    EXPECT_TRUE(said.contains(publishing)) << said.toStdString();
    monitor->kill();
    monitor->waitForFinished(5000);
}

// Something that takes the connection but never answers as a broker does
// is said to be no broker, in the tool's words, and tried again.
TEST_F(PublishTest, AListenerThatIsNoBrokerIsSaidSo) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    const QString where = "127.0.0.1:" + QString::number(silent.serverPort());
    auto monitor = Monitor(sim, "mqtt://" + where + "/tx");
    const QString expected = "merlowctl: MQTT: broker " + where +
                             " unreachable (no MQTT answer within 10 s; is it an MQTT broker's port?)\n"
                             "merlowctl: MQTT: connecting to " + where + "\n";
    QString said;
    const QDeadlineTimer deadline(25000);
    while (!deadline.hasExpired() && !said.contains(expected)) {
        monitor->waitForReadyRead(100);
        said += QString::fromUtf8(monitor->readAllStandardError());
    }
    EXPECT_TRUE(said.contains(expected)) << said.toStdString();
    monitor->kill();
    monitor->waitForFinished(5000);
}
