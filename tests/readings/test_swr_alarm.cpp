// The high-SWR alarm: when it trips, what breaks a run of high readings,
// and what it keeps until acknowledged.
#include "readings/SwrAlarm.h"

#include <gtest/gtest.h>

#include <string>

using namespace merlow;
using namespace merlow::readings;

namespace {

// One poll by a letter, against a threshold of 3.0 and an arming level of 1 W:
// H high (10 W, SWR 4), E exactly at both (1 W, SWR 3), L low SWR (10 W, 1.5),
// U high SWR below the arming level (0.5 W, 99), B a bad line, T a time-out,
// P the port lost, n too few bytes (no reading at all).
Reading Poll(char code, qint64 atMs) {
    Reading out;
    out.AtMs = atMs;
    out.Result = link::PollResult::FrameRead;
    auto reading = [&](float fwd, float swr) {
        out.Values.FwdWatts = fwd;
        out.Values.Swr = swr;
    };
    switch (code) {
    case 'H': reading(10, 4); break;
    case 'E': reading(1, 3); break;
    case 'L': reading(10, 1.5f); break;
    case 'U': reading(0.5f, 99); break;
    case 'B': out.Result = link::PollResult::BadFrame; reading(10, 4); break;
    case 'T': out.Result = link::PollResult::LinkTimeout; reading(10, 4); break;
    case 'P': out.Result = link::PollResult::PortLost; break;
    case 'n': out.Result = link::PollResult::TooFewBytes; reading(10, 4); break;
    }
    return out;
}

// The polls' trips, one letter a poll: '!' where the alarm trips.
std::string Trips(SwrAlarm& alarm, const std::string& polls) {
    std::string trips;
    qint64 t = 0;
    for (char code : polls)
        trips += alarm.Take(Poll(code, t += 15)) ? '!' : '.';
    return trips;
}

SwrAlarm Armed() {
    SwrAlarm alarm;
    alarm.Configure(true, 3.0, 1.0);
    return alarm;
}

} // namespace

TEST(SwrAlarm, TripsAfterThreeHighReadingsInARow) {
    const struct {
        const char* why;
        std::string polls, trips;
    } cases[] = {
        {"three high readings", "HHH", "..!"},
        {"at the threshold and the arming level exactly", "EEE", "..!"},
        {"a run trips once however long it goes on", "HHHHHH", "..!..."},
        {"a low reading starts the count again", "HHLHHH", ".....!"},
        {"below the arming level the SWR is noise", "HHUHHUUUH", "........."},
        {"a bad line breaks the run", "HHBHHH", ".....!"},
        {"a time-out breaks the run", "HHTHH", "....."},
        {"a lost port breaks the run", "HHPHHH", ".....!"},
        {"too few bytes is no reading and breaks nothing", "HnHnnH", ".....!"},
        {"a run that ended and comes back trips again", "HHHLHHH", "..!...!"},
    };
    for (const auto& c : cases) {
        SwrAlarm alarm = Armed();
        EXPECT_EQ(Trips(alarm, c.polls), c.trips) << c.why;
    }
}

TEST(SwrAlarm, LatchedWithItsTimeAndWorstSwrUntilAcknowledged) {
    SwrAlarm alarm = Armed();
    const float swrs[] = {3.5f, 5.0f, 4.0f};
    qint64 t = 1000;
    for (float swr : swrs)
        alarm.TakeReading(10, swr, t += 100);
    ASSERT_TRUE(alarm.Latched());
    EXPECT_EQ(alarm.TrippedAtMs(), 1300);
    EXPECT_EQ(alarm.WorstSwr(), 5.0f) << "the worst of the run that tripped it";
    alarm.TakeReading(10, 6.5f, 1400);
    EXPECT_EQ(alarm.WorstSwr(), 6.5f) << "and of the readings since";
    alarm.TakeReading(10, 1.2f, 1500);
    EXPECT_FALSE(alarm.High());
    EXPECT_TRUE(alarm.Latched()) << "stays latched once the SWR is low again";
    EXPECT_EQ(alarm.WorstSwr(), 6.5f);
    EXPECT_EQ(alarm.TrippedAtMs(), 1300);

    alarm.Acknowledge();
    EXPECT_FALSE(alarm.Latched());
    // Acknowledged while the SWR is high: no new trip until it has been low.
    EXPECT_EQ(Trips(alarm, "HHH"), "..!");
    alarm.Acknowledge();
    EXPECT_EQ(Trips(alarm, "HHH"), "...");
    EXPECT_FALSE(alarm.Latched());
    EXPECT_EQ(Trips(alarm, "LHHH"), "...!");
    EXPECT_TRUE(alarm.Latched());
}

TEST(SwrAlarm, OffNeverTripsAndASettingLeftAsItWasKeepsTheRun) {
    SwrAlarm alarm = Armed();
    EXPECT_EQ(Trips(alarm, "HHH"), "..!");
    alarm.Configure(false, 3.0, 1.0);
    EXPECT_FALSE(alarm.Latched()) << "turned off, nothing stays latched";
    EXPECT_EQ(Trips(alarm, "HHHH"), "....");

    alarm = Armed();
    EXPECT_EQ(Trips(alarm, "HH"), "..");
    alarm.Configure(true, 3.0, 1.0); // the setup closed with OK, nothing changed
    EXPECT_EQ(Trips(alarm, "H"), "!");
    alarm.Acknowledge();
    alarm.Configure(true, 3.0, 1.0);
    EXPECT_EQ(Trips(alarm, "HHH"), "...") << "the acknowledged run does not trip again";
    alarm.Configure(true, 3.5, 1.0);
    EXPECT_EQ(Trips(alarm, "HHH"), "..!") << "a new threshold counts afresh";
}
