/*
 * Takes the upload through its steps in memory: a worked record is normalised, turned into the
 * message and its checksum, sent byte by byte, and the reply is turned into the text and icon for
 * the user. The serial ports here are derived from MemorySerialPort and script what comes back
 * after a given byte or on a read. Pauses go through a callback, which records them or does
 * nothing, so the settling time and byte gaps cost no real time. After an exchange the port must
 * have its old read timeout of 200 ms again, whether a reply came, none came or the write failed.
 */
#include "calibration/Upload.h"
#include "tests/support/MemorySerialPort.h"
#include "tests/support/WorkedExample.h"

#include <QThread>

#include <gtest/gtest.h>

#include <limits>

using namespace merlow;
using namespace merlow::calibration;

namespace {

// The constructor normalises once and Build may then be called for either direction. A test can
// change the normalised points in between to force a message the normaliser would not give. Watts
// are in hundredths, so the default 10000 is 100 W.
struct WorkedExample {
    CalibrationRecord entered, normalised;
    NormaliseResult result;
    explicit WorkedExample(int32_t lastWatts = 10000) : entered(WorkedExampleEntered(lastWatts)) {
        result = Normalise(entered, normalised);
    }
    UploadBuffer Build(CalDirection d) const {
        UploadBuffer b;
        b.BuildUploadMessage(d, normalised, result.Thresholds, result.ThresholdsX10);
        return b;
    }
};

int32_t ByteSum(const QByteArray& bytes) {
    int32_t sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    return sum;
}

} // namespace

TEST(ZeroPad, Widths) {
    struct Case {
        int32_t value;
        int width;
        const char* text;
    };
    // The width is a minimum, so 100000 at width 5 keeps its six digits. A negative number gets
    // width - 1 zeros in front of its sign, however many digits it has: -5 at width 5 gives four
    // zeros and "-5", and -12345 at width 4 still gets three zeros.
    const Case cases[] = {
        {0, 2, "00"},       {12, 2, "12"},       {992, 4, "0992"},    {0, 5, "00000"},
        {320, 5, "00320"},  {99999, 5, "99999"}, {100000, 5, "100000"}, {40, 4, "0040"},
        {-5, 5, "0000-5"},  {-5, 2, "0-5"},      {-12345, 4, "000-12345"}, {7, 1, "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeroPad(c.value, c.width), c.text) << c.value << "/" << c.width;
}

TEST(UploadMessage, WorkedExample) {
    const WorkedExample w;
    ASSERT_TRUE(w.result.Ok);
    const UploadBuffer forward = w.Build(CalDirection::Forward);
    // 10 bytes of header, 32 table entries of 9, 12 thresholds of 8 and the 5 of "D0040": 10 + 288
    // + 96 + 5 = 399.
    EXPECT_EQ(forward.Message().size(), 399);
    EXPECT_TRUE(forward.Message().startsWith(
        "$$TOLVEX$FA00W00000A01W00320A02W00640A03W00960A04W01420"));
    EXPECT_TRUE(forward.Message().endsWith("U11V0180U12V0193D0040"));
    // The W..X thresholds and the M field belong to the reflected message. A table entry cannot
    // match "W01X" by chance, as at least five characters of value follow its W.
    EXPECT_FALSE(forward.Message().contains("W01X"));
    EXPECT_FALSE(forward.Message().contains('M'));
    EXPECT_EQ(forward.UploadChecksum(), ByteSum(forward.Message()));

    const UploadBuffer reflected = w.Build(CalDirection::Reflected);
    // The reflected message adds 12 more thresholds of 8 bytes and the 5 of "M0040" to the forward
    // layout: 399 + 96 + 5 = 500.
    EXPECT_EQ(reflected.Message().size(), 500);
    EXPECT_TRUE(reflected.Message().startsWith("$$TOLVEX$RA00W00000"));
    EXPECT_TRUE(reflected.Message().endsWith("W11X0022W12X0024D0040M0040"));
    EXPECT_EQ(reflected.UploadChecksum(), ByteSum(reflected.Message()));
}

TEST(UploadMessage, ASixDigitTableValueLengthensTheMessage) {
    const WorkedExample w(100000); // 1000 W at the last point
    ASSERT_TRUE(w.result.Ok);
    const UploadBuffer forward = w.Build(CalDirection::Forward);
    EXPECT_GT(forward.Message().size(), 399);
    // 193000 needs six digits, so this entry takes 10 bytes instead of 9. The checksum must cover
    // the longer text as well.
    EXPECT_TRUE(forward.Message().contains("A31W193000"));
    EXPECT_EQ(forward.UploadChecksum(), ByteSum(forward.Message()));
}

TEST(UploadReply, Verdicts) {
    const int32_t sum = 28563;
    MessageRequest ok = CheckUploadReply("28563\r", sum);
    EXPECT_EQ(ok.text, "Checksum returned from Tolvex PIC16F876 is OK   = 28563");
    EXPECT_EQ(ok.icon, MessageIcon::Information);

    MessageRequest wrong = CheckUploadReply("28562\r", sum);
    EXPECT_EQ(wrong.text, "Checksum returned from Tolvex PIC16F876 is incorrect\n\rChecksum = 28563. "
                          "Returned checksum = 28562.\n\r    Press OK:");
    EXPECT_EQ(wrong.icon, MessageIcon::Error);

    MessageRequest timeout = CheckUploadReply(kNoReply, sum);
    EXPECT_TRUE(timeout.text.startsWith("The Tolvex PIC16F876 reports an RS232 data timeout.\n\r"));
    EXPECT_TRUE(timeout.text.endsWith("instead of a checksum.\n\r    Please click OK : "));

    EXPECT_TRUE(CheckUploadReply("28563", sum).text.contains("Returned checksum = 0."))
        << "no CR reads as 0";
    // A line that is no number is quoted back to the user rather than compared as a checksum.
    MessageRequest text = CheckUploadReply("ERR\r", sum);
    EXPECT_EQ(text.icon, MessageIcon::Error);
    EXPECT_TRUE(text.text.contains("\"ERR\""));
}

TEST(UploadExchange, OrderOfStepsAndTheTimeOutRestored) {
    MemorySerialPort port;
    // A reading is all this port has to offer, so the send through it further down must end as no
    // reply.
    port.Input = "$$F512R37\r";
    std::vector<int> pauses;
    struct ReplyingPort : MemorySerialPort {
        // The reply comes into being only when it is asked for, and by then the longer reply
        // timeout must be set on the port.
        QByteArray ReadBoundedLine(char t, int maxBytes, QDeadlineTimer deadline) override {
            EXPECT_EQ(ReadTimeout(), 3000);
            Input = "1234\r";
            Rewind();
            return MemorySerialPort::ReadBoundedLine(t, maxBytes, deadline);
        }
    } replying;
    const UploadExchangeResult r = SendUpload(replying, "$$AB", UploadTiming(),
                                              [&](int ms) { pauses.push_back(ms); });
    EXPECT_EQ(r.Reply, "1234\r");
    EXPECT_EQ(replying.Written, "$$AB");
    // One settling pause of 1500 ms before the first byte, then 40 ms after each of the four
    // bytes, the last one included.
    EXPECT_EQ(pauses, (std::vector<int>{1500, 40, 40, 40, 40}));
    EXPECT_EQ(replying.ReadTimeout(), 200);

    port.Opened = true;
    const UploadExchangeResult silent = SendUpload(port, "$$", UploadTiming(), [](int) {});
    EXPECT_EQ(silent.Reply, kNoReply);
    EXPECT_EQ(port.ReadTimeout(), 200);

    struct BrokenPort : MemorySerialPort {
        // The first byte already throws. SendUpload must catch that, hand the text back in
        // WriteError and still restore the timeout.
        void WriteByte(char) override { throw link::SerialPortError("Input/output error"); }
    } broken;
    const UploadExchangeResult failed = SendUpload(broken, "$$", UploadTiming(), [](int) {});
    EXPECT_EQ(failed.WriteError, "Input/output error");
    EXPECT_EQ(broken.ReadTimeout(), 200);
    EXPECT_TRUE(UploadWriteFailed(failed.WriteError).text.contains("Input/output error"));
}

TEST(UploadMessage, LongerThanTheModuleTakesIsMarkedNotCut) {
    WorkedExample ex;
    // The smallest int32 has 11 characters, and padding to width 5 puts four zeros before them.
    // With "A00W" that makes 4 + 4 + 11 = 19 bytes, so 32 entries add 320 bytes to the usual 500.
    for (CalPoint& p : ex.normalised.Points)
        p.Watts = std::numeric_limits<int32_t>::min(); // 19 bytes an entry
    const UploadBuffer b = ex.Build(CalDirection::Reflected);
    EXPECT_FALSE(b.Fits());
    EXPECT_EQ(b.MessageLength(), 820);
    EXPECT_TRUE(UploadTooLong(b.MessageLength()).text.contains("820"));
    EXPECT_FALSE(ex.Build(CalDirection::Forward).Fits()) << "719 bytes";
    EXPECT_TRUE(WorkedExample().Build(CalDirection::Reflected).Fits());
}

namespace {

// The module's side after the last byte: what it sends, line by line.
struct ModuleAfterUpload : MemorySerialPort {
    QByteArray after;
    bool endless = false; // readings go on for ever
    void WriteByte(char byte) override {
        MemorySerialPort::WriteByte(byte);
        // Each written byte starts the input afresh, so the whole script is still unread once the
        // last byte has gone out.
        Input = after;
        Rewind();
    }
    QByteArray ReadBoundedLine(char t, int maxBytes, QDeadlineTimer deadline) override {
        // The deadline passed in is ignored here, so the loop over the lines has to watch the time
        // itself. The short sleep lets the clock advance between readings.
        if (endless) {
            QThread::msleep(1);
            return "$$F300R37\r";
        }
        return MemorySerialPort::ReadBoundedLine(t, maxBytes, deadline);
    }
};

} // namespace

TEST(UploadExchange, ReadingsAreNotTheReplyAndTheReplyHasBounds) {
    UploadTiming quick;
    quick.replyDeadlineMs = 300;
    struct Case {
        const char* what;
        QByteArray after;
        bool endless;
        QString reply;
    };
    // Lines that begin with "$$" are skipped, even a cut one like "$$F3". A reply is kept to 31
    // characters and a CR, whether or not a CR ever came, while a short one without its CR counts
    // as no reply.
    const Case cases[] = {
        {"readings before the reply", "$$F300R37\r$$F301R37\r$$F3\r28563\r$$F300R37\r", false, "28563\r"},
        {"readings only, for ever", "", true, kNoReply},
        {"an over-long line", QByteArray(100, '7') + "\r", false, QString(31, '7') + "\r"},
        {"digits that never end", QByteArray(100000, '7'), false, QString(31, '7') + "\r"},
        {"a cut reply, then nothing", "123", false, kNoReply},
    };
    for (const Case& c : cases) {
        ModuleAfterUpload port;
        port.after = c.after;
        port.endless = c.endless;
        const UploadExchangeResult r = SendUpload(port, "$$", quick, [](int) {});
        EXPECT_EQ(r.Reply.toStdString(), c.reply.toStdString()) << c.what;
        EXPECT_EQ(port.ReadTimeout(), 200) << c.what;
    }
    // 31 digits are far beyond an int32, so the line is reported as text and not as a wrong
    // checksum.
    EXPECT_TRUE(CheckUploadReply(QString(31, '7') + "\r", 28563).text.contains("did not return a checksum"));
}

// The module was half-way through "$$F512R37" when the upload began: the
// rest of that line comes after the first byte and is no reply.
TEST(UploadExchange, TheTailOfAReadingOnTheWireIsNoReply) {
    struct ModuleEndingItsLine : MemorySerialPort {
        QByteArray message = "$$AB";
        void WriteByte(char byte) override {
            MemorySerialPort::WriteByte(byte);
            // This tail has lost its "$$", so its start no longer tells it from a reply. It counts
            // as none because it comes before the message is complete.
            if (Written.size() == 1)
                Input += "12R37\r";
            if (Written == message)
                Input += "28563\r";
        }
    } port;
    const UploadExchangeResult r = SendUpload(port, port.message, UploadTiming(), [](int) {});
    EXPECT_EQ(r.Reply, "28563\r");
}
