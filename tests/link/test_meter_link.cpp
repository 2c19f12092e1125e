// The frame reader and the polling state over a real pseudo-terminal.
#include "link/ComPort.h"
#include "link/MeterLink.h"
#include "readings/ReadingSource.h"
#include "tests/support/PtyPair.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::link;

namespace {

// A poll as the program takes it: through the reading source.
struct Polled {
    readings::ReadingSource source;
    readings::Reading operator()(MeterLink& link) {
        source.TakeLive(link.Poll());
        return source.LastLive();
    }
};
QString Status(const readings::Reading& r) { return readings::LinkStatusText(r.Link); }
MeterView View(const readings::Reading& r) { return readings::MeterViewOf(r, '.'); }

// The test plays the module through pty while the port is open on the slave side. Members are
// destroyed in reverse order, so the port goes before the terminal under it.
struct OpenLine {
    PtyPair pty;
    ComPort port;
    OpenLine() {
        port.SetDeviceName(pty.SlavePath());
        port.SetReadTimeout(200);
        port.Open();
    }
};

QByteArray Repeat(const QByteArray& frame, int times) {
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += frame;
    return out;
}

} // namespace

// With too little waiting nothing is read; otherwise line after line is read while enough remains,
// and the last one read gives the result. Three 10-byte frames plus 10 bytes are 40: reading
// leaves 30, 20, then 10, so 300 and 30 are returned. Three 13-byte frames plus 1 byte leave 27,
// then 14, which is too few to go on, so the third frame waits although it is complete.
TEST(ReadMeterFrame, WaitingBytesOverPty) {
    struct Case {
        const char* name;
        QByteArray waiting;
        PollResult result;
        int32_t fwd, ref;
        int left; // bytes still waiting afterwards
    };
    using enum PollResult;
    const QByteArray tail4 = "$$F1";
    const Case cases[] = {
        {"frame and 5 bytes of the next", "$$F512R37\r$$F51", FrameRead, 512, 37, 5},
        {"13 bytes only", "$$F1023R1023\r", TooFewBytes, 99, 99, 13},
        {"three 10-byte frames, 10 more",
         "$$F100R10\r$$F200R20\r$$F300R30\r$$F4000R40", FrameRead, 300, 30, 10},
        {"three 13-byte frames, 1 more",
         "$$F1001R1001\r$$F1002R1002\r$$F1003R1003\r$", FrameRead, 1002, 1002, 14},
        {"leading blank", "$$F 512R37\r" + tail4, FrameRead, 512, 37, 4},
        {"trailing blank", "$$F512R37 \r" + tail4, BadFrame, 0, 0, 4},
        {"no forward", "$$FR37\r$$F1R1\r" + tail4, BadFrame, 0, 0, 11},
        {"no reflected part", "$$F512\r$$F1R1\r" + tail4, BadFrame, 0, 0, 11},
        {"one dollar", "$F512R37\r$$F1R1\r", BadFrame, 0, 0, 7},
        {"line feed first", "\n$$F512R37\r" + tail4, BadFrame, 0, 0, 4},
        {"negative", "$$F-5R0\r$$F1R1\r", FrameRead, -5, 0, 7},
        {"hexadecimal", "$$F$1FR0\r$$F1R1\r", FrameRead, 31, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLine line;
        MeterLink link(line.port);
        line.pty.Send(c.waiting);
        // 99 marks an output that was not written: too few bytes leave both as they were, while a
        // bad frame sets both to 0.
        int32_t fwd = 99, ref = 99;
        EXPECT_EQ(link.ReadMeterFrame(fwd, ref), c.result);
        EXPECT_EQ(fwd, c.fwd);
        EXPECT_EQ(ref, c.ref);
        EXPECT_EQ(line.port.InputCount(), c.left);
    }
}

TEST(ReadMeterFrame, ALineWithoutItsCarriageReturnTimesOut) {
    OpenLine line;
    MeterLink link(line.port);
    // These 16 bytes are enough to start a read, but none is a carriage return, so the read waits
    // out its 200 ms. The bound of 190 below leaves a little slack.
    line.pty.Send("$$F512R37$$F512R");
    int32_t fwd = 99, ref = 99;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(link.ReadMeterFrame(fwd, ref), PollResult::LinkTimeout);
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_EQ(fwd, 0);
    EXPECT_EQ(ref, 0);
    EXPECT_EQ(line.port.InputCount(), 0) << "the partial line is lost";
}

TEST(Polling, SilenceGivesTimeoutOnTheTwentySecondPoll) {
    OpenLine line;
    MeterLink link(line.port);
    Polled poll;
    // With 20 bytes waiting the first frame is read, and the 10 left are too few for the polls
    // that follow.
    line.pty.Send(Repeat("$$F512R37\r", 2));
    readings::Reading out = poll(link);
    ASSERT_EQ(out.Result, PollResult::FrameRead);
    EXPECT_EQ(Status(out), kStatusDataOk);
    EXPECT_EQ(link.IntervalMs, 15);
    EXPECT_FALSE(out.Blank);

    // 21 polls in a row with too few bytes leave status and counts unchanged; the next one reports
    // the time-out and slows polling from 15 to 700 ms.
    for (int n = 1; n <= 21; ++n) {
        out = poll(link);
        ASSERT_EQ(out.Result, PollResult::TooFewBytes) << "poll " << n;
        EXPECT_FALSE(out.LinkChanged);
        EXPECT_EQ(Status(out), kStatusDataOk);
        EXPECT_EQ(View(out).FwdAdcText, "512") << "redrawn from the last counts";
    }
    out = poll(link);
    EXPECT_EQ(out.Result, PollResult::LinkTimeout);
    EXPECT_EQ(Status(out), kStatusTimeout);
    EXPECT_EQ(link.IntervalMs, 700);
    EXPECT_TRUE(out.Blank);
    EXPECT_EQ(View(out).FwdAdcText, "----");
    EXPECT_EQ(poll(link).Result, PollResult::LinkTimeout) << "stays timed out until data comes";
    // This time-out comes after a run of short polls and without a read, so the count stays at 512
    // although the view shows dashes. A read that times out sets its outputs to 0.
    EXPECT_EQ(link.FwdAdc, 512) << "a timeout before reading keeps the counts";
}

TEST(Polling, BadFrameThenGoodFrame) {
    OpenLine line;
    MeterLink link(line.port);
    Polled poll;
    // The 11 bytes behind the bad line are too few to read on, and the poll throws them away, so
    // the good frame among them is lost as well.
    line.pty.Send("$$F512R37 \r$$F1R1\r$$F9");
    readings::Reading out = poll(link);
    EXPECT_EQ(out.Result, PollResult::BadFrame);
    EXPECT_EQ(Status(out), kStatusDataError);
    EXPECT_EQ(link.IntervalMs, 700);
    EXPECT_TRUE(out.Blank);
    EXPECT_EQ(link.FwdAdc, 0);
    EXPECT_EQ(View(out).RefAdcText, "----");
    EXPECT_EQ(line.port.InputCount(), 0) << "the input is discarded after a bad line";

    line.pty.Send(Repeat("$$F600R40\r", 3));
    out = poll(link);
    EXPECT_EQ(out.Result, PollResult::FrameRead);
    EXPECT_EQ(Status(out), kStatusDataOk);
    EXPECT_EQ(link.IntervalMs, 15);
    EXPECT_EQ(link.FwdAdc, 600);
    EXPECT_EQ(View(out).FwdAdcText, "600");
}

TEST(ComPort, NamesAndOpenFailures) {
    // The device number is one less than the COM number, and case does not matter. Names outside
    // the mapping, such as COM9, are passed on as they stand.
    EXPECT_EQ(SystemPortPath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(SystemPortPath("com8"), "/dev/ttyS7");
    EXPECT_EQ(SystemPortPath("COM9"), "COM9");
    EXPECT_EQ(SystemPortPath("/dev/ttyUSB0"), "/dev/ttyUSB0");

    ComPort port;
    port.SetDeviceName("/dev/no-such-tty");
    EXPECT_THROW(port.Open(), SerialPortError);
    EXPECT_FALSE(port.IsOpen());
    port.SetDeviceName("");
    EXPECT_THROW(port.Open(), SerialPortError);

    OpenLine line;
    ComPort second;
    second.SetDeviceName(line.pty.SlavePath());
    EXPECT_THROW(second.Open(), SerialPortError) << "a port in use fails to open";
}

TEST(ComPort, WritesReachTheModule) {
    OpenLine line;
    for (char c : QByteArray("$$TOLVEX$F"))
        line.port.WriteByte(c);
    EXPECT_EQ(line.pty.Receive(10, 2000), "$$TOLVEX$F");
}

TEST(ComPort, InputCountSeesNewBytesWhileAPartLineIsBuffered) {
    OpenLine line;
    MeterLink link(line.port);
    line.pty.Send("$$F512R37\r$$F513R38\r");
    int32_t fwd = 0, ref = 0;
    ASSERT_EQ(link.ReadMeterFrame(fwd, ref), PollResult::FrameRead);
    ASSERT_EQ(line.port.InputCount(), 10);
    EXPECT_TRUE(line.port.InputHolds(10));
    EXPECT_FALSE(line.port.InputHolds(11));
    line.pty.Send("$$F514R39\r");
    // The order matters: InputHolds must count the 10 bytes just sent on top of the 10 left from
    // before, without InputCount having been called in between.
    EXPECT_TRUE(line.port.InputHolds(20)) << "the new bytes count before they are taken in";
    EXPECT_FALSE(line.port.InputHolds(21));
    EXPECT_EQ(line.port.InputCount(), 20);
    EXPECT_EQ(link.ReadMeterFrame(fwd, ref), PollResult::FrameRead);
    EXPECT_EQ(fwd, 513);
}

TEST(ReadMeterFrame, ALineThatNeverEndsIsABadFrameWithinTheReadTimeout) {
    // 1500 bytes at about 1000 a second and never a CR: no poll may read
    // them all, and a line longer than any frame is not one.
    OpenLine line;
    MeterLink link(line.port);
    // The thread uses line by reference and must be joined before line is destroyed. Keep to
    // EXPECT until the join: a failing ASSERT would return early, and destroying a joinable thread
    // ends the program.
    std::thread module([&] { line.pty.Trickle(QByteArray(1500, '1'), 1000); });
    EXPECT_TRUE(WaitUntil([&] { return line.pty.Pending() >= kFrameThreshold; }, 5000));
    for (int poll = 0; poll < 3; ++poll) {
        QElapsedTimer clock;
        clock.start();
        int32_t fwd = 99, ref = 99;
        const PollResult result = link.ReadMeterFrame(fwd, ref);
        EXPECT_LT(clock.elapsed(), 1000) << "poll " << poll;
        EXPECT_TRUE(result == PollResult::BadFrame || result == PollResult::TooFewBytes) << "poll " << poll << ": " << PollResultCode(result);
        // ReadMeterFrame leaves the input behind a bad line in place, so the test discards it
        // here, as Poll does on its own.
        if (result == PollResult::BadFrame)
            line.port.PurgeInput();
    }
    module.join();

    line.port.PurgeInput();
    // This first line is 87 bytes long and otherwise well formed, since spaces before a number are
    // allowed, so only its length makes it bad. The purge comes first because leftover digits
    // would join the front of the line.
    line.pty.Send("$$F" + QByteArray(80, ' ') + "1R1\r$$F2R2\r");
    int32_t fwd = 99, ref = 99;
    EXPECT_EQ(link.ReadMeterFrame(fwd, ref), PollResult::BadFrame) << "a line longer than a frame can be";
}

TEST(ReadMeterFrame, TheCutLineRightAfterOpeningIsSkippedOnce) {
    OpenLine line;
    MeterLink link(line.port);
    link.AfterPortOpened();
    // Of these 27 bytes the cut line is skipped and the 600 frame read, which leaves 10, too few
    // to go on.
    line.pty.Send("512R37\r$$F600R40\r$$F601R41\r");
    const PollOutcome out = link.Poll();
    EXPECT_EQ(out.Result, PollResult::FrameRead);
    EXPECT_EQ(link.FwdAdc, 600) << "the last whole line; the next frame stays waiting";

    // With the 601 frame still waiting there are 37 bytes. The poll reads 601, then the cut line
    // as bad, then 600, and stops with 10 left, so the later good line overrides the bad one.
    line.pty.Send("512R37\r$$F600R40\r$$F601R41\r");
    EXPECT_EQ(link.Poll().Result, PollResult::FrameRead) << "the newest line counts";
    // Now 27 bytes wait: 601 is read, then the cut line, and the 10 left stop the poll there, so
    // the bad line is the newest.
    line.pty.Send("512R37\r$$F1R1\r$$F");
    EXPECT_EQ(link.Poll().Result, PollResult::BadFrame) << "only the first line after opening is skipped";

    line.port.PurgeInput();
    link.AfterPortOpened();
    line.pty.Send("$$F700R70\r$$F71R");
    EXPECT_EQ(link.Poll().Result, PollResult::FrameRead) << "a whole first frame is used";
    EXPECT_EQ(link.FwdAdc, 700);
}

TEST(ComPort, ASecondOpenerIsToldThePortIsInUse) {
    OpenLine line;
    ComPort second;
    second.SetDeviceName(line.pty.SlavePath());
    try {
        second.Open();
        FAIL() << "opened twice";
    } catch (const SerialPortError& e) {
        EXPECT_TRUE(e.text().contains("in use")) << e.text().toStdString();
    }
    EXPECT_FALSE(second.IsOpen());
    line.port.Close();
    EXPECT_NO_THROW(second.Open()) << "free again once closed";
}

TEST(ComPort, ADeviceThatGoesAwayIsReportedAsGone) {
    // Each way the module can vanish, and each operation that finds out.
    QTemporaryDir dir;
    const QString link = dir.filePath("tolvex");
    struct Case {
        const char* name;
        std::function<void(ISerialPort&)> operation;
    };
    const Case operations[] = {
        {"input count", [](ISerialPort& p) { p.InputCount(); }},
        {"read line", [](ISerialPort& p) { p.ReadLine('\r'); }},
        {"write byte", [](ISerialPort& p) { p.WriteByte('$'); }},
    };
    for (const Case& c : operations) {
        SCOPED_TRACE(c.name);
        PtyPair pty(link);
        ComPort port;
        port.SetDeviceName(link);
        port.Open();
        // Closing the master end hangs up the line under the open port, so the operation that
        // follows is the one to find out.
        pty.CloseMaster();
        try {
            c.operation(port);
            ADD_FAILURE() << "no error";
        } catch (const SerialPortError& e) {
            EXPECT_TRUE(e.text().startsWith("The serial device is gone")) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains("ioctl")) << e.text().toStdString();
        }
    }

    SCOPED_TRACE("replaced node");
    // Here nothing hangs up: the first terminal stays alive under the open port, so the loss shows
    // only in where the name leads.
    auto first = std::make_unique<PtyPair>(link);
    ComPort port;
    port.SetDeviceName(link);
    port.Open();
    PtyPair second(link); // the first still runs, but its name now leads elsewhere
    try {
        port.InputCount();
        ADD_FAILURE() << "no error";
    } catch (const SerialPortError& e) {
        EXPECT_TRUE(e.text().startsWith("The serial device is gone")) << e.text().toStdString();
    }
}

TEST(PollResultCode, EachResultPrintsAsItsLetter) {
    using enum PollResult;
    // Not every letter is the initial of its result: TooFewBytes prints N and BadFrame prints D.
    const std::pair<PollResult, char> cases[] = {
        {FrameRead, 'K'}, {TooFewBytes, 'N'}, {BadFrame, 'D'}, {LinkTimeout, 'T'}, {PortLost, 'P'},
    };
    for (const auto& [result, letter] : cases)
        EXPECT_EQ(PollResultCode(result), letter);
}
