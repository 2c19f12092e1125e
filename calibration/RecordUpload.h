#pragma once
// One calibration record up to the module from a window: the message built
// (its points normalised on a copy), the progress window while it goes, the
// verdict shown, and the upload noted in the history.

#include "base/Messages.h"
#include "calibration/CalDirection.h"
#include "calibration/Upload.h"

#include <QString>

class QWidget;

namespace merlow::link {
class SerialWorker;
}

namespace merlow::calibration {

struct RecordUpload {
    link::SerialWorker& serial;
    UploadTiming timing;
    QString historyFile;
    MessageHandler messages;
    QWidget* parent = nullptr;
};

// True when the module took it; false when it did not, when the message
// could not be built or when it was called off before its first byte.
bool UploadRecord(const RecordUpload& upload, CalDirection direction, const CalibrationRecord& record,
                  const QString& source);

} // namespace merlow::calibration
