#pragma once
// Every upload of a calibration to the module, from the editor or from a
// set, as a line of a CSV file in the user's data folder ("uploads.csv"):
//   time,direction,source,sha256,checksum_sent,checksum_returned,result
// time in UTC (ISO 8601), direction "fwd" or "ref", source the set's name or
// the file's path, sha256 of the 752-byte record, the checksum sent, the
// module's reply as it came ("timeout" when none did) and the result: "ok",
// "failed: why". A line is appended whole; a line that does not read is
// passed over.

#include "base/CalibrationRecord.h"
#include "base/Result.h"
#include "calibration/CalDirection.h"
#include "calibration/Upload.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace merlow::calibration {

struct UploadEntry {
    QDateTime time; // UTC
    CalDirection direction = CalDirection::Forward;
    QString source;
    QString sha256; // hex
    int32_t checksumSent = 0;
    QString checksumReturned;
    QString result; // "ok", or "failed: why"

    bool Succeeded() const { return result == QLatin1String("ok"); }
    bool operator==(const UploadEntry&) const = default;
};

// The entry for an upload of `record` that has ended with `failure` (none:
// it succeeded), now.
UploadEntry UploadOf(CalDirection direction, const QString& source, const CalibrationRecord& record,
                     int32_t checksumSent, const QString& reply, const std::optional<QString>& failure);
// The same for an exchange that has ended with `verdict`, the box shown for it:
// the reply's line as a terminal may show it, failed unless the box says OK.
UploadEntry UploadOf(CalDirection direction, const QString& source, const CalibrationRecord& record,
                     int32_t checksumSent, const UploadExchangeResult& result, const MessageRequest& verdict);

class UploadHistory {
public:
    explicit UploadHistory(QString file);
    // "uploads.csv" in the user's data folder.
    static QString UserFile();

    [[nodiscard]] Result<> Append(const UploadEntry& entry) const;
    // Oldest first.
    std::vector<UploadEntry> Read() const;

    static QByteArray Header();
    static QByteArray Line(const UploadEntry& entry);

private:
    QString file_;
};

} // namespace merlow::calibration
