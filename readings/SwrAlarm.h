#pragma once
// The high-SWR alarm: a reflected-power fault at the bench must not pass
// unseen. Below the arming level of forward power the SWR is noise (a few
// milliwatts in, a count of reflected noise out) and never alarms; above it
// the SWR must stay at or above the threshold for several readings in a row,
// so one disturbed frame does not trip it. Once tripped the alarm stays
// latched, with its time and the worst SWR since, until acknowledged.

#include "readings/Reading.h"

#include <QtGlobal>

namespace merlow::readings {

class SwrAlarm {
public:
    static constexpr int kReadingsToTrip = 3;

    // Off, the alarm neither trips nor stays latched. A changed threshold or
    // arming level counts the high readings afresh; a latched alarm stays
    // latched.
    void Configure(bool on, double thresholdSwr, double armWatts);

    // One poll. A frame read is a reading; a bad line, a time-out or a lost
    // port ends a run of high readings; a poll that found too few bytes is no
    // reading at all. True when this poll trips the alarm.
    bool Take(const Reading& reading);
    bool TakeReading(float fwdWatts, float swr, qint64 atMs);
    void Interrupt() { run_ = 0; }

    // Tripped and not acknowledged yet.
    bool Latched() const { return latched_; }
    // The latest readings are a run that tripped the alarm: the SWR is high now.
    bool High() const { return run_ >= kReadingsToTrip; }
    qint64 TrippedAtMs() const { return trippedAtMs_; }
    float WorstSwr() const { return worstSwr_; }
    // All of the above, with whether the last poll tripped it.
    AlarmState State(bool tripped) const { return {High(), tripped, latched_, trippedAtMs_, worstSwr_}; }

    // The alarm is seen: unlatched. A high SWR that goes on does not trip it
    // again; it must fall below the threshold first.
    void Acknowledge();

private:
    bool on_ = false;
    float threshold_ = 3.0f; // compared as the reading's own precision
    float armWatts_ = 1.0f;
    int run_ = 0;       // high readings in a row, up to kReadingsToTrip
    float runWorst_ = 0; // the highest SWR of that run
    bool latched_ = false;
    qint64 trippedAtMs_ = 0;
    float worstSwr_ = 0;
};

} // namespace merlow::readings
