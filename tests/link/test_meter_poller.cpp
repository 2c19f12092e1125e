// The poll loop: over memory with short intervals (suspend and resume, a
// port lost and back, a job that has the port to itself), over a real
// pseudo-terminal for a device that hangs up, and on the serial worker's
// thread.
#include "link/MeterPoller.h"
#include "link/SerialWorker.h"
#include "link/ComPort.h"
#include "readings/ReadingSource.h"
#include "tests/support/MemorySerialPort.h"
#include "tests/support/PtyPair.h"
#include "tests/support/WaitUntil.h"

#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace merlow;
using namespace merlow::link;

namespace {

// Intervals short enough that a test waits milliseconds, not seconds.
PollerTiming Quick() {
    PollerTiming t;
    t.fastPollMs = 2;
    t.slowPollMs = 5;
    t.reopenMs = 5;
    t.readTimeoutMs = 50;
    t.deliveryMs = 0;
    return t;
}

constexpr int kWaitMs = 5000;

struct Recorder {
    QStringList statuses;
    QStringList failures;
    QList<PollResult> results;
    QList<bool> toldAlready;
    int reopened = 0;
    MeterView lastView;
    bool blank = true; // the last reading shows nothing
    // The polls become readings as in the program.
    readings::ReadingSource readings;
    template <typename Source>
    explicit Recorder(Source& source) {
        QObject::connect(&source, &Source::Polled, [this](const PollOutcome& out) {
            readings.TakeLive(out);
            const readings::Reading& r = readings.LastLive();
            lastView = readings::MeterViewOf(r, '.');
            blank = r.Blank;
            results << out.Result;
            if (r.LinkChanged)
                statuses << readings::LinkStatusText(r.Link);
        });
        QObject::connect(&source, &Source::PortFailed, [this](const QString& t, bool told) {
            failures << t;
            toldAlready << told;
        });
        QObject::connect(&source, &Source::PortReopened, [this] { ++reopened; });
    }
    int Polls() const { return static_cast<int>(results.size()); }
};

const QByteArray kFrames = "$$F100R20\r$$F100R20\r$$F100R20\r";

// Lets the loop run for `intervals` of the slowest timer: long enough for
// any timer still on to have fired more than once.
void LetTimersRun(int intervals = 10) {
    WaitUntil([] { return false; }, intervals * Quick().slowPollMs);
}

struct MemoryLoop : testing::Test {
    const CalibrationRecord none;
    MemorySerialPort port;
    MeterPoller poller{port, Quick()};
    Recorder seen{poller};

    void OpenWithFrames() {
        ASSERT_TRUE(poller.OpenPort("memory"));
        port.PurgeInput();
        port.Input = kFrames;
        ASSERT_TRUE(WaitUntil([&] { return seen.statuses.contains(kStatusDataOk); }, kWaitMs));
    }
    void LoseThePort() {
        port.Gone = true;
        ASSERT_TRUE(WaitUntil([&] { return !seen.failures.isEmpty(); }, kWaitMs));
    }
};

} // namespace

// The update window suspends polling, or the wait for a lost port, and
// everything goes on as it was when it closes; nothing starts that was off.
TEST_F(MemoryLoop, SuspendStopsEveryTimerAndResumeRestartsWhatRan) {
    struct Case {
        const char* what;
        std::function<void(MemoryLoop&)> arrange;
        bool polling;
        bool waiting;
    };
    const Case cases[] = {
        {"polling", [](MemoryLoop& t) { t.OpenWithFrames(); }, true, false},
        {"waiting for a lost port",
         [](MemoryLoop& t) {
             t.OpenWithFrames();
             t.LoseThePort();
         },
         false, true},
        {"never opened", [](MemoryLoop&) {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port = MemorySerialPort();
        poller.ClosePort();
        c.arrange(*this);
        ASSERT_EQ(poller.Polling(), c.polling);
        ASSERT_EQ(poller.WaitingForPort(), c.waiting);

        poller.Suspend();
        EXPECT_FALSE(poller.Polling());
        const int polls = seen.Polls();
        const int opens = port.Opens;
        LetTimersRun();
        EXPECT_EQ(seen.Polls(), polls) << "no poll and no reopening while suspended";
        EXPECT_EQ(port.Opens, opens);

        // Nested: the upload's suspension inside the window's.
        poller.Suspend();
        poller.Resume();
        EXPECT_FALSE(poller.Polling()) << "one Resume per Suspend";
        poller.Resume();
        EXPECT_EQ(poller.Polling(), c.polling);
        EXPECT_EQ(poller.WaitingForPort(), c.waiting);
        if (c.polling) {
            EXPECT_TRUE(WaitUntil([&] { return seen.Polls() > polls; }, kWaitMs));
        } else if (c.waiting) {
            port.Gone = false;
            EXPECT_TRUE(WaitUntil([&] { return seen.reopened == 1; }, kWaitMs)) << "the wait goes on";
            seen.reopened = 0;
        } else {
            LetTimersRun();
            EXPECT_EQ(seen.Polls(), polls) << "nothing started";
        }
    }
}

TEST_F(MemoryLoop, APortLostIsReportedOnceAndReopenedQuietlyWhenBack) {
    OpenWithFrames();
    EXPECT_EQ(seen.lastView.FwdAdcText, "100");
    EXPECT_EQ(port.ReadTimeout(), 50) << "the read time-out is set on every open";

    LoseThePort();
    EXPECT_EQ(seen.failures, QStringList{"The serial device is gone: the line hung up"});
    EXPECT_EQ(seen.statuses.last(), kStatusPortLost);
    EXPECT_EQ(seen.lastView.FwdAdcText, "----");
    EXPECT_FALSE(poller.PortOpen());
    EXPECT_TRUE(seen.blank);
    EXPECT_TRUE(poller.WaitingForPort());

    // Each attempt while the device is absent shows the port lost again,
    // and nothing more.
    const int lost = static_cast<int>(seen.results.count(PollResult::PortLost));
    ASSERT_TRUE(WaitUntil([&] { return seen.results.count(PollResult::PortLost) >= lost + 3; }, kWaitMs));
    EXPECT_EQ(seen.failures.size(), 1);
    EXPECT_EQ(seen.reopened, 0);

    port.Gone = false;
    ASSERT_TRUE(WaitUntil([&] { return seen.reopened == 1; }, kWaitMs));
    EXPECT_TRUE(poller.PortOpen());
    EXPECT_FALSE(poller.WaitingForPort());
    seen.statuses.clear();
    port.PurgeInput();
    port.Input = kFrames;
    ASSERT_TRUE(WaitUntil([&] { return seen.statuses.contains(kStatusDataOk); }, kWaitMs));
    EXPECT_FALSE(seen.statuses.contains(kStatusDataError)) << "the first line after opening may be cut";
    EXPECT_EQ(seen.failures.size(), 1);
}

TEST_F(MemoryLoop, AJobHasThePortToItselfAndPollingGoesOnAfter) {
    OpenWithFrames();
    bool pollingDuringJob = true;
    int pollsDuringJob = -1;
    poller.RunExclusive([&](ISerialPort& p) {
        pollingDuringJob = poller.Polling();
        const int before = seen.Polls();
        LetTimersRun();
        pollsDuringJob = seen.Polls() - before;
        p.WriteByte('$');
        return PortAfterJob::Usable;
    });
    EXPECT_FALSE(pollingDuringJob);
    EXPECT_EQ(pollsDuringJob, 0);
    EXPECT_EQ(port.Written, "$");
    EXPECT_TRUE(poller.Polling());
}

// The job's owner has told the user; the loop handles the loss as a poll's
// own, without a second message.
TEST_F(MemoryLoop, AJobThatFoundThePortFailedLeavesItLostAndTold) {
    OpenWithFrames();
    poller.RunExclusive([](ISerialPort&) { return PortAfterJob::FailedAndTold; });
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(poller.Polling());
    EXPECT_TRUE(poller.WaitingForPort());
    EXPECT_EQ(seen.results.value(seen.results.size() - 1), PollResult::PortLost);
    EXPECT_EQ(seen.toldAlready, QList<bool>{true});
}

// From a module that was read to a name that leads nowhere: the last
// reading goes, as it goes when a module falls silent.
TEST(MeterPoller, AFailedOpenLeavesPollingOffSaysWhyAndKeepsNoReading) {
    PtyPair module;
    ComPort port;
    MeterPoller poller(port, Quick());
    Recorder seen(poller);
    ASSERT_TRUE(poller.OpenPort(module.SlavePath()));
    module.Send(kFrames);
    ASSERT_TRUE(WaitUntil([&] { return seen.statuses.contains(kStatusDataOk); }, kWaitMs));
    ASSERT_EQ(seen.lastView.FwdAdcText, "100");

    const Result<> opened = poller.OpenPort("/dev/no-such-tty");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "No such file or directory");
    EXPECT_FALSE(poller.PortOpen());
    EXPECT_FALSE(poller.Polling());
    EXPECT_FALSE(poller.WaitingForPort());
    EXPECT_EQ(seen.results.last(), PollResult::PortNotOpened);
    EXPECT_EQ(seen.statuses.last(), kStatusPortInvalid);
    EXPECT_EQ(seen.lastView.FwdAdcText, "----");
    EXPECT_TRUE(seen.lastView.FwdText.isEmpty());
    EXPECT_TRUE(seen.lastView.SwrText.isEmpty());
    EXPECT_TRUE(seen.blank);
    EXPECT_EQ(poller.Link().FwdAdc, 0);
    const int polls = seen.Polls();
    LetTimersRun();
    EXPECT_EQ(seen.Polls(), polls) << "nothing is polled or waited for";
}

// A real device: the line hangs up, the node goes, and a new one comes
// under the same name.
TEST(MeterPoller, APortThatFailsIsResetThenReopenedWhenItReturns) {
    QTemporaryDir dir;
    const QString link = dir.filePath("tolvex");
    ComPort port;
    PollerTiming timing;
    timing.reopenMs = 20;
    MeterPoller poller(port, timing);
    Recorder seen(poller);
    auto module = std::make_unique<PtyPair>(link);
    const Result<> opened = poller.OpenPort(link);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    EXPECT_EQ(port.ReadTimeout(), 200);
    module->Send(kFrames);
    ASSERT_TRUE(WaitUntil([&] { return seen.statuses.contains(kStatusDataOk); }, kWaitMs));
    EXPECT_EQ(seen.lastView.FwdAdcText, "100");

    module->CloseMaster();
    ASSERT_TRUE(WaitUntil([&] { return !seen.failures.isEmpty(); }, kWaitMs)) << "a hang-up is a failure";
    EXPECT_TRUE(seen.failures[0].startsWith("The serial device is gone")) << seen.failures[0].toStdString();
    EXPECT_EQ(seen.statuses.last(), kStatusPortLost);
    EXPECT_EQ(seen.lastView.FwdAdcText, "----");
    EXPECT_TRUE(seen.lastView.FwdText.isEmpty());
    EXPECT_TRUE(seen.blank);
    EXPECT_FALSE(poller.PortOpen());
    EXPECT_FALSE(poller.Polling());

    module.reset(); // the name now leads nowhere
    const int lost = static_cast<int>(seen.results.count(PollResult::PortLost));
    ASSERT_TRUE(WaitUntil([&] { return seen.results.count(PollResult::PortLost) >= lost + 3; }, kWaitMs));
    EXPECT_EQ(seen.failures.size(), 1) << "reopening while the port is absent is quiet";
    EXPECT_EQ(seen.reopened, 0);
    EXPECT_EQ(seen.lastView.FwdAdcText, "----") << "no reading while the port is gone";

    module = std::make_unique<PtyPair>(link); // replugged
    ASSERT_TRUE(WaitUntil([&] { return seen.reopened == 1; }, kWaitMs));
    EXPECT_TRUE(poller.PortOpen());
    EXPECT_TRUE(poller.Polling());
    EXPECT_EQ(port.ReadTimeout(), 200);
    seen.statuses.clear();
    module->Send(kFrames);
    ASSERT_TRUE(WaitUntil([&] { return seen.statuses.contains(kStatusDataOk); }, kWaitMs));
    EXPECT_FALSE(seen.statuses.contains(kStatusDataError));
    EXPECT_FALSE(seen.blank);
}

// On the worker's thread: requests return at once, results come back
// queued and in order, and a job runs with polling stopped around it.
TEST(SerialWorker, JobsRunOnThePortsThreadOneAtATimeWithPollingStopped) {
    PtyPair module;
    ComPort port;
    PollerTiming timing;
    timing.reopenMs = 20;
    SerialWorker worker(port, timing);
    Recorder seen(worker);
    bool opened = false;
    QObject::connect(&worker, &SerialWorker::OpenFinished, [&](bool ok, const QString&, const QString&) {
        opened = ok;
    });
    worker.OpenPort(module.SlavePath());
    ASSERT_TRUE(WaitUntil([&] { return opened; }, kWaitMs));
    module.Send(kFrames);
    ASSERT_TRUE(WaitUntil([&] { return seen.statuses.contains(kStatusDataOk); }, kWaitMs));

    // The job waits for the test to let it go: Run has returned by then.
    QSemaphore go;
    std::atomic<bool> onWorker{false}, pollingDuringJob{true}, done{false};
    worker.Run([&](ISerialPort& p) {
        onWorker = worker.OnWorkerThread();
        go.acquire();
        pollingDuringJob = worker.Polling();
        p.WriteByte('$');
        done = true;
        return PortAfterJob::Usable;
    });
    go.release();
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }, kWaitMs));
    EXPECT_TRUE(onWorker);
    EXPECT_FALSE(pollingDuringJob);
    EXPECT_EQ(module.Receive(1, kWaitMs), "$");
    EXPECT_TRUE(WaitUntil([&] { return worker.Polling(); }, kWaitMs)) << "polling goes on after the job";
    seen.statuses.clear();
    module.Send(kFrames);
    EXPECT_TRUE(WaitUntil([&] { return seen.statuses.contains(kStatusDataOk); }, kWaitMs));

    module.CloseMaster();
    ASSERT_TRUE(WaitUntil([&] { return !seen.failures.isEmpty(); }, kWaitMs));
    EXPECT_EQ(seen.statuses.last(), kStatusPortLost) << "the lost port's outcome comes before the failure";
}
