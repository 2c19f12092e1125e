// Peak hold of forward and reflected watts: held for its time, until reset,
// or not at all.
#include "readings/PeakHold.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace merlow;
using namespace merlow::readings;

namespace {

// Carries its own time, so a hold of a second is tested without waiting for one. An empty optional
// means that no peak is expected.
struct Step {
    qint64 atMs;
    float fwd, ref;
    std::optional<float> fwdPeak, refPeak; // after this reading
};

} // namespace

// With a hold of 1000 ms the peak taken at 100 still stands at 1099, when it is 999 ms old, and
// gives way at 1100. Each direction keeps its own time: in the fourth case forward 10 W is renewed
// at 900 and stands at 1500, while the reflected peak, last reached at 0, has run out.
TEST(PeakHold, HeldForItsTimeOrUntilReset) {
    const struct {
        const char* why;
        int32_t holdMs;
        std::vector<Step> readings;
    } cases[] = {
        {"off: no peak", PeakHold::kOff, {{0, 5, 1, {}, {}}, {10, 8, 2, {}, {}}}},
        {"until reset: the highest so far",
         PeakHold::kUntilReset,
         {{0, 5, 1, 5, 1}, {100, 10, 0.5f, 10, 1}, {60000, 3, 0.2f, 10, 1}, {70000, -2, 4, 10, 4}}},
        {"held for a second, then the reading takes its place",
         1000,
         {{0, 5, 1, 5, 1}, {100, 10, 2, 10, 2}, {1099, 3, 0.5f, 10, 2}, {1100, 3, 0.5f, 3, 0.5f}, {1200, 2, 0.7f, 3, 0.7f}}},
        {"a reading that reaches the peak again holds it anew",
         1000,
         {{0, 10, 1, 10, 1}, {900, 10, 0, 10, 1}, {1500, 3, 0, 10, 0}}},
        {"a reading from before the peak (a replay moved back) takes its place",
         1000,
         {{5000, 10, 2, 10, 2}, {1000, 3, 1, 3, 1}}},
    };
    for (const auto& c : cases) {
        PeakHold peaks;
        peaks.SetHoldMs(c.holdMs);
        for (const Step& r : c.readings) {
            peaks.TakeReading(r.fwd, r.ref, r.atMs);
            EXPECT_EQ(peaks.Peak(PowerDirection::Forward), r.fwdPeak) << c.why << " at " << r.atMs;
            EXPECT_EQ(peaks.Peak(PowerDirection::Reflected), r.refPeak) << c.why << " at " << r.atMs;
        }
    }
}

TEST(PeakHold, ResetsOneDirectionOrBothAndTakesOnlyFramesRead) {
    PeakHold peaks;
    peaks.SetHoldMs(PeakHold::kUntilReset);
    Reading out;
    out.Result = link::PollResult::FrameRead;
    out.Values.FwdWatts = 50;
    out.Values.RefWatts = 5;
    peaks.Take(out);
    // None of these results may touch the peaks: were one of them taken, forward would rise from
    // 50 to 900.
    for (link::PollResult other : {link::PollResult::TooFewBytes, link::PollResult::BadFrame,
                                   link::PollResult::LinkTimeout, link::PollResult::PortLost}) {
        out.Result = other;
        out.Values.FwdWatts = 900; // the view of a poll that read nothing new
        peaks.Take(out);
    }
    EXPECT_EQ(peaks.Peak(PowerDirection::Forward), 50.0f);

    peaks.Reset(PowerDirection::Forward);
    EXPECT_EQ(peaks.Peak(PowerDirection::Forward), std::nullopt);
    EXPECT_EQ(peaks.Peak(PowerDirection::Reflected), 5.0f);
    // 7 W is below the 50 W held before, so under kUntilReset it can become the peak only if the
    // reset really cleared the old one.
    peaks.TakeReading(7, 1, 100);
    EXPECT_EQ(peaks.Peak(PowerDirection::Forward), 7.0f) << "after a reset the next reading is the peak";
    peaks.Reset();
    EXPECT_EQ(peaks.Peak(PowerDirection::Reflected), std::nullopt);
}
