// Where readings are made: the link's state through polls that read nothing
// new, the calibrations in use, and a replay that takes the display but
// neither the live readings nor their alarm.
#include "readings/ReadingSource.h"
#include "tests/support/WorkedExample.h"

#include <gtest/gtest.h>

#include <vector>

using namespace merlow;
using namespace merlow::readings;
using link::PollResult;

namespace {

link::PollOutcome Poll(PollResult result, int32_t fwd = 0, int32_t ref = 0, qint64 atMs = 0) {
    link::PollOutcome poll;
    poll.Result = result;
    poll.FwdAdc = fwd;
    poll.RefAdc = ref;
    poll.PolledAtMs = atMs;
    return poll;
}

struct Seen {
    std::vector<Reading> live, shown;
    int batches = 0;
    explicit Seen(ReadingSource& source) {
        QObject::connect(&source, &ReadingSource::Live, [this](const Reading& r) { live.push_back(r); });
        QObject::connect(&source, &ReadingSource::Shown, [this](const Reading& r) { shown.push_back(r); });
        QObject::connect(&source, &ReadingSource::ShownDelivered, [this] { ++batches; });
    }
};

} // namespace

TEST(ReadingSource, TheLinksStateStandsThroughPollsThatReadNothingNew) {
    const struct {
        PollResult result;
        const char* status;
        bool changed, blank;
    } steps[] = {
        {PollResult::TooFewBytes, "", false, false},
        {PollResult::FrameRead, "Vantor data ok", true, false},
        {PollResult::TooFewBytes, "Vantor data ok", false, false},
        {PollResult::BadFrame, "Vantor data error", true, true},
        {PollResult::TooFewBytes, "Vantor data error", false, false},
        {PollResult::LinkTimeout, "Vantor data timeout - ? on receive ?", true, true},
        {PollResult::PortLost, "Serial port lost - waiting for it", true, true},
        {PollResult::PortNotOpened, "Invalid serial port selection!", true, true},
    };
    ReadingSource source;
    source.SetCalibrations(WorkedExampleConverted(), WorkedExampleConverted());
    for (const auto& step : steps) {
        source.TakeLive(Poll(step.result, 200, 20));
        const Reading& r = source.LastLive();
        EXPECT_EQ(LinkStatusText(r.Link), step.status) << int(step.result);
        EXPECT_EQ(r.LinkChanged, step.changed) << int(step.result);
        EXPECT_EQ(r.Blank, step.blank) << int(step.result);
        const link::MeterView view = MeterViewOf(r, '.');
        EXPECT_EQ(view.FwdAdcText, step.blank ? "----" : "200") << int(step.result);
        EXPECT_EQ(view.Bars[link::BarFwd] == 0, step.blank) << int(step.result);
    }
}

// The records are copies: the caller's may change; a new pair counts from
// the next reading on.
TEST(ReadingSource, ConvertsWithThePairInUse) {
    ReadingSource source;
    CalibrationRecord fwd = WorkedExampleConverted();
    source.SetCalibrations(fwd, fwd);
    fwd.Table.fill(0);
    source.TakeLive(Poll(PollResult::FrameRead, 100, 0));
    EXPECT_EQ(source.LastLive().Values.FwdWatts, link::CountToWatts(100, WorkedExampleConverted().Table));
    EXPECT_GT(source.LastLive().Values.FwdWatts, 0);

    source.SetCalibrations(fwd, fwd);
    source.TakeLive(Poll(PollResult::FrameRead, 100, 0));
    EXPECT_EQ(source.LastLive().Values.FwdWatts, 0.0f);
}

// The radio's frequency goes with every live reading from the next one on.
TEST(ReadingSource, LiveReadingsCarryTheRadiosFrequency) {
    ReadingSource source;
    source.TakeLive(Poll(PollResult::FrameRead, 100, 0));
    EXPECT_EQ(source.LastLive().FrequencyHz, 0) << "no radio";
    source.SetFrequency(14205000);
    source.TakeLive(Poll(PollResult::FrameRead, 100, 0));
    EXPECT_EQ(source.LastLive().FrequencyHz, 14205000);
    source.SetFrequency(0); // the radio stopped answering
    source.TakeLive(Poll(PollResult::FrameRead, 100, 0));
    EXPECT_EQ(source.LastLive().FrequencyHz, 0);
}

// A replay takes what is shown; the module's readings go on to the live
// consumers with their own alarm, which the replay's high SWR does not
// trip, and come back on the display when it ends.
TEST(ReadingSource, AReplayTakesTheDisplayButNotTheLiveReadingsOrTheirAlarm) {
    CalibrationRecord cal;
    for (int i = 0; i < kTableSize; ++i)
        cal.Table[i] = 1000 * i; // hundredths: 10 W a step of 32 counts
    ReadingSource source;
    source.SetCalibrations(cal, cal);
    source.ConfigureAlarm(true, 3.0, 1.0);
    Seen seen(source);

    source.TakeLive(Poll(PollResult::FrameRead, 640, 64, 1));
    source.LiveDelivered();
    ASSERT_EQ(seen.shown.size(), 1u);
    EXPECT_EQ(seen.batches, 1);

    source.BeginReplay();
    for (int i = 0; i < 3; ++i) {
        source.TakeReplayed({100 + i, 640, 600}); // SWR far above 3
        source.TakeLive(Poll(PollResult::FrameRead, 640, 64, 2 + i));
        source.LiveDelivered();
    }
    source.ReplayDelivered();
    ASSERT_EQ(seen.shown.size(), 4u) << "the live readings are not shown meanwhile";
    EXPECT_EQ(seen.batches, 2);
    EXPECT_EQ(seen.live.size(), 4u) << "the live readings go on";
    const Reading& replayed = seen.shown.back();
    EXPECT_TRUE(replayed.Replayed);
    EXPECT_EQ(LinkStatusText(replayed.Link), "Replay");
    EXPECT_TRUE(replayed.Alarm.Latched) << "the replay's own alarm tripped";
    EXPECT_FALSE(seen.live.back().Alarm.Latched) << "the live alarm did not";
    EXPECT_FALSE(seen.live.back().Replayed);

    source.EndReplay();
    ASSERT_EQ(seen.shown.size(), 5u);
    EXPECT_EQ(seen.shown.back().AtMs, 4) << "the last live reading again";
    EXPECT_TRUE(seen.shown.back().LinkChanged);
    EXPECT_EQ(LinkStatusText(seen.shown.back().Link), "Vantor data ok");
    EXPECT_EQ(seen.batches, 3);

    source.TakeReplayed({200, 640, 600});
    EXPECT_EQ(seen.shown.size(), 5u) << "nothing replays once the replay has ended";
}
