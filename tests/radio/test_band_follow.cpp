// Band follow: the set that converts, the status it shows, and when a set
// goes up to the module.

#include "radio/BandFollow.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::radio;
using merlow::calibration::CalibrationSet;
using merlow::calibration::CalibrationSets;

namespace {

// Two sets with a gap between them: 14.0 to 14.35 MHz and 7.0 to 7.3 MHz. The records differ only
// in their comment and are swapped between the sets.
struct FollowTest : testing::Test {
    FollowTest() : sets(dir.path()) {
        CalibrationRecord a, b;
        SetCommentText(a, "a");
        SetCommentText(b, "b");
        EXPECT_TRUE(sets.Add({"20 m", 14.0e6, 14.35e6, a, b, {}, {}}));
        EXPECT_TRUE(sets.Add({"40 m", 7.0e6, 7.3e6, b, a, {}, {}}));
    }
    // Declared before sets, because members are built in this order and the sets need the folder's
    // path.
    QTemporaryDir dir;
    CalibrationSets sets;
};

} // namespace

TEST_F(FollowTest, TheSetWhoseRangeHoldsTheFrequencyConverts) {
    BandFollow follow;
    BandFollow::Step step = follow.TakeFrequency(14.205e6, 0, sets);
    EXPECT_EQ(step.status, "14.205 MHz · 20 m");
    EXPECT_EQ(step.useSet, "20 m");
    // 14.3 MHz is still inside the 20 m range. A step names a set only when it changes, so the
    // caller isn't told to switch again.
    EXPECT_EQ(follow.TakeFrequency(14.3e6, 500, sets).useSet, std::nullopt) << "the same set: no change";

    // 10.12 MHz lies in a named band without a set, so the status still ends in 30 m; 11 MHz,
    // further down, lies in no band and gets no name.
    step = follow.TakeFrequency(10.12e6, 1000, sets);
    EXPECT_EQ(step.status, "no set for 10.120 MHz · 30 m");
    EXPECT_EQ(step.useSet, std::nullopt);
    EXPECT_EQ(follow.SetInUse(), "20 m") << "outside every range the last pair stays";
    EXPECT_EQ(follow.TakeFrequency(11e6, 1500, sets).status, "no set for 11.000 MHz");
    EXPECT_EQ(follow.TakeFrequency(7.05e6, 2000, sets).useSet, "40 m");
    // Runs from 2500 to 22000 ms on one band, far beyond the five seconds after which a follower
    // that uploads would act.
    for (int t = 0; t < 20000; t += 500)
        EXPECT_EQ(follow.TakeFrequency(7.05e6, 2500 + t, sets).uploadSet, std::nullopt) << "no upload unless asked";
}

// Each case: frequencies (MHz) and forward watts by time; when the set is
// uploaded, if at all.
TEST_F(FollowTest, ASetIsUploadedOnceItsBandHasSettledWithoutACarrier) {
    struct Event {
        qint64 ms;
        double mhz;
        double watts;
    };
    // The wait counts from the last change of band or the last carrier. With 50 W at 3000 ms the
    // upload is due at 8000, so 7999 gives none; with a move to 7.1 MHz at 2000 ms it is due at
    // 7000. Leaving a band counts as called off only while its upload is still pending, which is
    // why the last case, already uploaded at 5000, expects false.
    const struct {
        const char* name;
        std::vector<Event> events;
        std::vector<qint64> uploadsAt;
        bool calledOff;
    } cases[] = {
        {"five quiet seconds", {{0, 14.2, 0}, {2500, 14.2, 0}, {4999, 14.2, 0}, {5000, 14.2, 0}, {9000, 14.2, 0}},
         {5000}, false},
        {"a carrier starts the wait again",
         {{0, 14.2, 0}, {3000, 14.2, 50}, {5000, 14.2, 0}, {7999, 14.2, 0}, {8000, 14.2, 0}}, {8000}, false},
        {"carrying all the time", {{0, 14.2, 20}, {3000, 14.2, 20}, {6000, 14.2, 20}, {9000, 14.2, 20}}, {}, false},
        {"the band left before", {{0, 14.2, 0}, {2000, 10.12, 0}, {6000, 10.12, 0}}, {}, true},
        {"another band's wait", {{0, 14.2, 0}, {2000, 7.1, 0}, {6000, 7.1, 0}, {7000, 7.1, 0}}, {7000}, true},
        {"back to the band the module holds",
         {{0, 14.2, 0}, {5000, 14.2, 0}, {6000, 10.12, 0}, {7000, 14.2, 0}, {13000, 14.2, 0}}, {5000}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new follower for each case, since it remembers which set the module holds and would
        // otherwise skip uploads in later cases.
        BandFollow follow(true);
        std::vector<qint64> uploads;
        bool calledOff = false;
        for (const Event& e : c.events) {
            // The watts go in before the frequency of the same moment, so the step already knows
            // whether there is a carrier.
            follow.TakeForwardWatts(e.watts, 10, e.ms);
            const BandFollow::Step step = follow.TakeFrequency(e.mhz * 1e6, e.ms, sets);
            if (step.uploadSet)
                uploads.push_back(e.ms);
            // The flag shows on a single step, so it is gathered over the whole run.
            calledOff |= step.uploadCalledOff;
        }
        EXPECT_EQ(uploads, c.uploadsAt);
        EXPECT_EQ(calledOff, c.calledOff);
    }
}
