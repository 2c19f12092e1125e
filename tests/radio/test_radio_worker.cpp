// The frequency read on a thread of its own: it follows the radio, says
// when the radio stops answering, rejoins it, and stops at once.

#include "radio/RadioWorker.h"
#include "tests/radio/Rigctld.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace merlow::radio;
using namespace std::chrono_literals;

TEST(RadioWorker, FollowsTheRadioAndRejoinsItWhenItIsBack) {
    SKIP_WITHOUT_RIGCTLD();
    Rigctld radio;
    ASSERT_TRUE(radio.Start());
    RadioWorker worker;
    double hz = 0;
    QStringList failures;
    QObject::connect(&worker, &RadioWorker::FrequencyRead, [&](double value) { hz = value; });
    QObject::connect(&worker, &RadioWorker::NotAnswering, [&](const QString& why) { failures << why; });
    // Url() builds a well-formed address, so the parsed result is used without a check.
    worker.Start(*ParseRigUrl(radio.Url()), 100ms);

    radio.Rigctl({"F", "14205000"});
    ASSERT_TRUE(WaitUntil([&] { return hz == 14205000.0; }, 3000)) << hz;
    radio.Rigctl({"F", "3650000"});
    // A second frequency shows that the radio is read repeatedly and not just once at the start.
    ASSERT_TRUE(WaitUntil([&] { return hz == 3650000.0; }, 3000)) << hz;
    EXPECT_TRUE(failures.isEmpty());

    radio.Kill();
    ASSERT_TRUE(WaitUntil([&] { return !failures.isEmpty(); }, 5000));
    // The same port is used again, so the worker can rejoin without being given a new address;
    // 50.125 MHz has not been read before, so it can't be a leftover.
    ASSERT_TRUE(radio.Start());
    radio.Rigctl({"F", "50125000"});
    EXPECT_TRUE(WaitUntil([&] { return hz == 50125000.0; }, 10000)) << "rejoined: " << hz;

    QElapsedTimer clock;
    clock.start();
    worker.Stop();
    // 50 ms is half the poll interval, so Stop may not simply wait for the next poll to come
    // round.
    EXPECT_LT(clock.elapsed(), 50);
    const double last = hz;
    radio.Rigctl({"F", "7100000"});
    // Lets three poll intervals pass, in which a worker still running would have picked up 7.1
    // MHz.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(hz, last) << "nothing after the stop";
}

TEST(RadioWorker, UnkeysTheRadio) {
    SKIP_WITHOUT_RIGCTLD();
    Rigctld radio;
    ASSERT_TRUE(radio.Start());
    radio.Rigctl({"T", "1"});
    ASSERT_EQ(radio.Rigctl({"t"}).value(0), "1");
    RadioWorker worker;
    bool unkeyed = false;
    QObject::connect(&worker, &RadioWorker::UnkeyDone, [&](bool done, const QString&) { unkeyed = done; });
    worker.Start(*ParseRigUrl(radio.Url()), 1000ms);
    // Called right after Start, so the request must not be lost even if the connection is still
    // being made.
    worker.Unkey();
    ASSERT_TRUE(WaitUntil([&] { return unkeyed; }, 3000));
    EXPECT_EQ(radio.Rigctl({"t"}).value(0), "0");
}
