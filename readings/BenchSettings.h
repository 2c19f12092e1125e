#pragma once
// What the bench features remember between runs: the SWR alarm, peak hold,
// history, logging and dBm choices. Kept in a section of their own, apart
// from the keys the program has always used.

#include <QDir>
#include <QRect>
#include <QString>

#include <cstdint>

namespace merlow::readings {

struct BenchSettings {
    bool AlarmOn = true;
    double AlarmSwr = 3.0;      // 1.1 .. 10.0
    double AlarmArmWatts = 1.0; // below this forward power SWR is noise
    // Peak hold: 0 off, -1 until reset, else the hold time (500 .. 10 000 ms).
    int32_t PeakHoldMs = 0;
    int32_t HistoryMinutes = 10; // 1 .. 60
    QString LogFolder;            // empty: DefaultReadingsFolder()
    int32_t LogMaxMegabytes = 100; // a new file once one reaches this size
    bool DbmFwd = false;
    bool DbmRef = false;
    QRect HistoryPlace; // the history window's frame and size; empty: never closed

    bool operator==(const BenchSettings&) const = default;
};

// Where the log and the replay's file dialogs start until a folder is
// chosen: the home folder, a place the user sees, as for every export.
inline QString DefaultReadingsFolder() { return QDir::homePath(); }

} // namespace merlow::readings
