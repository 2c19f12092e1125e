// The upload against the module simulator over a pseudo-terminal.
#include "calibration/Upload.h"
#include "calibration/UploadHistory.h"
#include "link/ComPort.h"
#include "link/MeterLink.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WorkedExample.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::calibration;

namespace {

// Takes the worked record the whole way from entered points to a finished message; the thresholds
// must come from the same Normalise call as the points.
UploadBuffer WorkedExampleMessage(CalDirection direction) {
    CalibrationRecord e = WorkedExampleEntered(), n;
    const NormaliseResult r = Normalise(e, n);
    UploadBuffer b;
    b.BuildUploadMessage(direction, n, r.Thresholds, r.ThresholdsX10);
    return b;
}

// Byte gaps shortened: the module takes bytes at any pace.
UploadTiming Quick() {
    UploadTiming t;
    // With these values the 399 bytes of a forward message need about 50 + 399 ms of pauses
    // instead of 1500 + 399 * 40 = 17460 ms.
    t.settleMs = 50;
    t.byteGapMs = 1;
    return t;
}

// The upload's own pacing of the module: real time passes between bytes.
void Sleep(int ms) { QThread::msleep(ms); }

// Runs a simulator with the given reply mode and holds the open port to it. Members are destroyed
// in reverse order, so the port goes first, then the simulator, and the folder it writes to last.
struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    link::ComPort port;
    explicit Bench(const QString& reply) {
        sim = std::make_unique<SimProcess>(QStringList{"--reply", reply, "--upload-file",
                                                       dir.filePath("received"), "--fwd", "fixed:300"});
        // The device path is known only once the simulator runs, so the port is set up after it.
        port.SetDeviceName(sim->DevicePath());
        // The tests look for this value again after the exchange, as SendUpload sets a longer one
        // while it waits.
        port.SetReadTimeout(200);
        port.Open();
        // Readings are flowing before the upload begins.
        EXPECT_TRUE(WaitUntil([this] { return port.InputCount() > 0; }, 3000)) << "no readings from the simulator";
    }
    QByteArray Received() {
        QFile f(dir.filePath("received"));
        // A file that cannot be opened gives an empty array, which then fails the comparison with
        // the message sent.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST(UploadToModule, MatchingChecksumThenReadingsResume) {
    Bench bench("ok");
    const UploadBuffer upload = WorkedExampleMessage(CalDirection::Reflected);
    const UploadExchangeResult r = SendUpload(bench.port, upload.Message(), Quick(), Sleep);
    const MessageRequest verdict = CheckUploadReply(r.Reply, upload.UploadChecksum());
    EXPECT_EQ(verdict.text, QStringLiteral("Checksum returned from Tolvex PIC16F876 is OK   = %1")
                                .arg(upload.UploadChecksum()));
    // Compares what the simulator stored with the message byte for byte; the matching checksum
    // alone would not show two bytes that had changed places.
    EXPECT_EQ(bench.Received(), upload.Message());
    EXPECT_EQ(bench.port.ReadTimeout(), 200);

    link::MeterLink link(bench.port);
    QElapsedTimer clock;
    clock.start();
    // Any value but FrameRead will do here, so that the loop polls at least once.
    link::PollResult result = link::PollResult::TooFewBytes;
    // Polls paced as the poller paces them: a poll that comes too soon reads
    // half a frame.
    while (result != link::PollResult::FrameRead && clock.elapsed() < 3000) {
        result = link.Poll().Result;
        QThread::msleep(15);
    }
    EXPECT_EQ(result, link::PollResult::FrameRead) << "polling resumes after the exchange";
    // The simulator was started with "--fwd fixed:300", so a frame read in step must give just
    // this number.
    EXPECT_EQ(link.FwdAdc, 300);
}

TEST(UploadToModule, WrongChecksumAndSilence) {
    {
        // Each block has its own Bench, so the first simulator and its port are gone before the
        // second starts.
        Bench bench("wrong");
        const UploadBuffer upload = WorkedExampleMessage(CalDirection::Forward);
        const UploadExchangeResult r = SendUpload(bench.port, upload.Message(), Quick(), Sleep);
        // In this mode the simulator answers with one less than the true sum, so both numbers in
        // the text follow from the message.
        EXPECT_EQ(CheckUploadReply(r.Reply, upload.UploadChecksum()).text,
                  QStringLiteral("Checksum returned from Tolvex PIC16F876 is incorrect\n\r"
                                 "Checksum = %1. Returned checksum = %2.\n\r    Press OK:")
                      .arg(upload.UploadChecksum())
                      .arg(upload.UploadChecksum() - 1));
    }
    {
        Bench bench("none");
        const UploadBuffer upload = WorkedExampleMessage(CalDirection::Forward);
        UploadTiming timing = Quick();
        // The reply limits are cut from seconds to fractions of one, as this case has to wait them
        // out. The first goes to the port as its read timeout and the second bounds the waiting as
        // a whole.
        timing.replyTimeoutMs = 300;
        timing.replyDeadlineMs = 600;
        QElapsedTimer clock;
        clock.start();
        const UploadExchangeResult r = SendUpload(bench.port, upload.Message(), timing, Sleep);
        const qint64 afterSend = clock.elapsed();
        EXPECT_EQ(r.Reply, kNoReply);
        EXPECT_GE(afterSend, timing.replyTimeoutMs) << "the reply is awaited for its whole timeout";
        EXPECT_EQ(bench.port.ReadTimeout(), 200);
    }
}

TEST(UploadToModule, CommandLineSendAtTheRealPace) {
    QTemporaryDir dir;
    const QString file = dir.filePath("cal.fwd");
    QProcess make;
    // Each argument is a meter count and its power in watts; they are the points for the forward
    // file sent below.
    make.start(ToolPath("merlowctl"), {"make", file, "0:0", "100:10", "200:25", "300:45", "400:70", "500:100"});
    ASSERT_TRUE(make.waitForFinished(5000));
    SimProcess sim({"--upload-file", dir.filePath("received")});
    QProcess send;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dir.path()); // the upload history goes there
    send.setProcessEnvironment(env);
    QElapsedTimer clock;
    // The clock starts before the process does, so its start-up is counted too; that can only add
    // to the lower bound checked below.
    clock.start();
    send.start(ToolPath("merlowctl"), {"send", sim.DevicePath(), file, "--forward"});
    // The pauses alone take 1500 + 399 * 40 = 17460 ms, so the limit leaves more than twice that.
    ASSERT_TRUE(send.waitForFinished(40000));
    EXPECT_GE(clock.elapsed(), 1500 + 399 * 40) << "40 ms after every byte";
    EXPECT_EQ(send.exitCode(), 0) << send.readAllStandardError().constData();
    EXPECT_TRUE(send.readAllStandardOutput().startsWith(
        "Checksum returned from Tolvex PIC16F876 is OK   = "));
    QFile received(dir.filePath("received"));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_EQ(received.size(), 399);
    // The tool runs in another process, so its history can be checked only through the file it
    // leaves under XDG_DATA_HOME.
    const std::vector<UploadEntry> history = UploadHistory(dir.filePath("Dalmo/MerLow/uploads.csv")).Read();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(history[0].Succeeded()) << history[0].result.toStdString();
    // The returned checksum is kept as text and the sent one as a number, hence the conversion.
    EXPECT_EQ(history[0].checksumReturned, QString::number(history[0].checksumSent));
    EXPECT_EQ(history[0].source, file);
}
