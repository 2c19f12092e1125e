// The poller over a real pseudo-terminal: the port failing while it polls,
// and the same port coming back under its old name.
#include "link/UMeterPoller.h"
#include "tests/support/PtyPair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace merlow;

namespace {

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

struct Recorder {
    QStringList statuses;
    QStringList failures;
    int reopened = 0;
    MeterView lastView;
    explicit Recorder(TMeterPoller& poller) {
        QObject::connect(&poller, &TMeterPoller::Polled, [this](const PollOutcome& out) {
            lastView = out.View;
            if (out.StatusChanged)
                statuses << out.Status;
        });
        QObject::connect(&poller, &TMeterPoller::PortFailed, [this](const QString& t) { failures << t; });
        QObject::connect(&poller, &TMeterPoller::PortReopened, [this] { ++reopened; });
    }
};

const QByteArray kFrames = "$$F100R20\r$$F100R20\r$$F100R20\r";

} // namespace

TEST(MeterPoller, APortThatFailsIsResetThenReopenedWhenItReturns) {
    QTemporaryDir dir;
    const QString link = dir.filePath("tolvex");
    const CalibrationRecord none;
    TMeterPoller poller(none, none, '.');
    Recorder seen(poller);
    auto module = std::make_unique<PtyPair>(link);
    QString error;
    ASSERT_TRUE(poller.OpenPort(link, &error)) << error.toStdString();
    EXPECT_EQ(poller.Port().ReadTimeout(), 200);
    module->Send(kFrames);
    ASSERT_TRUE(RunUntil([&] { return seen.statuses.contains(kStatusDataOk); }, 3000));
    EXPECT_EQ(seen.lastView.ADfwd, "100");

    module->CloseMaster();
    ASSERT_TRUE(RunUntil([&] { return !seen.failures.isEmpty(); }, 3000)) << "a hang-up is a failure";
    EXPECT_TRUE(seen.failures[0].startsWith("The serial device is gone")) << seen.failures[0].toStdString();
    EXPECT_EQ(seen.statuses.last(), kStatusPortLost);
    EXPECT_EQ(seen.lastView.ADfwd, "----");
    EXPECT_TRUE(seen.lastView.Wfwd.isEmpty());
    EXPECT_TRUE(poller.Link().NoValidData);
    EXPECT_FALSE(poller.PortOpen());
    EXPECT_FALSE(poller.PollTimer().isActive());

    module.reset(); // the name now leads nowhere
    RunUntil([] { return false; }, 2500);
    EXPECT_EQ(seen.failures.size(), 1) << "reopening while the port is absent is quiet";
    EXPECT_EQ(seen.reopened, 0);
    EXPECT_FALSE(seen.lastView.ADfwd != "----") << "no reading while the port is gone";

    module = std::make_unique<PtyPair>(link); // replugged
    ASSERT_TRUE(RunUntil([&] { return seen.reopened == 1; }, 3000));
    EXPECT_TRUE(poller.PortOpen());
    EXPECT_TRUE(poller.PollTimer().isActive());
    EXPECT_EQ(poller.Port().ReadTimeout(), 200);
    seen.statuses.clear();
    module->Send(kFrames);
    ASSERT_TRUE(RunUntil([&] { return seen.statuses.contains(kStatusDataOk); }, 3000));
    EXPECT_FALSE(seen.statuses.contains(kStatusDataError));
    EXPECT_FALSE(poller.Link().NoValidData);
}

TEST(MeterPoller, AFailedOpenLeavesPollingOffAndSaysWhy) {
    const CalibrationRecord none;
    TMeterPoller poller(none, none, '.');
    QString error;
    EXPECT_FALSE(poller.OpenPort("/dev/no-such-tty", &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(poller.PortOpen());
    EXPECT_FALSE(poller.PollTimer().isActive());
    RunUntil([] { return false; }, 100);
}
