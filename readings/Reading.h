#pragma once
// One reading as everything after the link takes it: the counts, what they
// mean through the calibrations in use, the link's state and the SWR
// alarm's. A value, made once per poll; texts are made from it where shown.

#include "link/MeterLink.h"
#include "link/PowerDisplay.h"

#include <QString>

#include <cstdint>

namespace merlow::readings {

// The status the window shows while a recording drives it, so that a
// replayed reading is never taken for a live one.
inline const QString kStatusReplay = QStringLiteral("Replay");

// What the status pane says of the link.
enum class LinkState { NotYet, DataOk, DataError, Timeout, PortLost, PortInvalid, Replay };

// "Vantor data ok" and the other texts of the status pane; empty for NotYet.
QString LinkStatusText(LinkState state);

struct AlarmState {
    bool High = false;    // the latest readings are a run at or above the threshold
    bool Tripped = false; // this reading tripped the alarm
    bool Latched = false; // tripped and not acknowledged
    qint64 TrippedAtMs = 0;
    float WorstSwr = 0;
};

struct Reading {
    qint64 AtMs = 0; // milliseconds since 1970 (UTC)
    link::PollResult Result = link::PollResult::TooFewBytes;
    LinkState Link = LinkState::NotYet;
    bool LinkChanged = false; // false after too few bytes: the link's state stands
    bool Replayed = false;
    int32_t FwdAdc = 0;
    int32_t RefAdc = 0;
    // A bad line, a time-out or no port: nothing to show, bars and texts blank.
    bool Blank = true;
    link::MeterValues Values;
    AlarmState Alarm;
    double FrequencyHz = 0; // the radio's when the reading was made; 0: no radio, or not known

    bool FrameRead() const { return Result == link::PollResult::FrameRead; }
    // The counts, watts and SWR are a reading of the module's.
    bool DataOk() const { return Link == LinkState::DataOk; }
};

// The texts and bars the main window shows for `reading`.
link::MeterView MeterViewOf(const Reading& reading, QChar decimalSeparator);

} // namespace merlow::readings
