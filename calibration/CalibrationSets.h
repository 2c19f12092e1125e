#pragma once
// Calibration sets: a pair of calibrations (forward and reflected) for a
// range of frequencies, such as one band, with a name and a note. The
// records are copies, so later edits of the files they came from leave a
// set as it was made.
//
// The sets live in a folder of their own: "sets.json", the index, and the
// records it names, each a 752-byte file named by its SHA-256 ("<hex>.rec").
// The index is JSON:
//   {"format": "merlow-calibration-sets", "version": 1,
//    "sets": [{"name": "20 m", "from_hz": 14000000, "to_hz": 14350000,
//              "forward": "<hex>", "reflected": "<hex>", "note": "...",
//              "last_upload": "2026-12-18T10:00:00Z" or ""}]}
// Every write replaces a file whole. A set whose records do not read is
// named in the load's report, left out, and kept in the index as it was.

#include "base/CalibrationRecord.h"
#include "base/Result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace merlow::calibration {

struct CalibrationSet {
    QString name;
    double fromHz = 0, toHz = 0;
    CalibrationRecord forward, reflected;
    QString note;
    QDateTime lastUpload; // UTC; not valid when never uploaded

    bool Holds(double hz) const { return hz >= fromHz && hz <= toHz; }
    bool operator==(const CalibrationSet&) const = default;
};

// Why `set` cannot stand beside `others` (a name that is empty, too long or
// taken, a range that is empty or overlaps another's); none when it can.
std::optional<QString> SetRefusal(const CalibrationSet& set, const std::vector<CalibrationSet>& others);

class CalibrationSets {
public:
    explicit CalibrationSets(QString folder);
    // Where the program keeps them: "Calsets" beside "Caldata".
    static QString UserFolder();

    // Reads the index and each set's records; fails, saying why, when the
    // index cannot be read, and the sets are then not written over.
    Result<> Load();
    const std::vector<CalibrationSet>& Sets() const { return sets_; }
    // "NAME: why", for each set left out by the last load.
    const QStringList& Unreadable() const { return unreadable_; }
    const CalibrationSet* Find(const QString& name) const;
    // The set whose range holds `hz`; none outside every range.
    const CalibrationSet* SetFor(double hz) const;

    Result<> Add(const CalibrationSet& set);
    // Replaces the set called `name` (its name may change with it).
    Result<> Replace(const QString& name, const CalibrationSet& set);
    Result<> Remove(const QString& name);

private:
    Result<> Store(std::vector<CalibrationSet> sets);

    QString folder_;
    std::vector<CalibrationSet> sets_;
    std::vector<QJsonObject> keptAsTheyWere_; // entries of unreadable sets
    QStringList unreadable_;
    std::optional<QString> indexRefusal_; // why the index could not be read
};

// One set as a file another installation imports.
QByteArray ExportSet(const CalibrationSet& set);
Result<CalibrationSet> ImportSet(const QByteArray& file);

} // namespace merlow::calibration
