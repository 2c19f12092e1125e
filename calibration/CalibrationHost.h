#pragma once
// What the calibration editor needs of the window that opens it: the live
// counts, the serial worker that runs the upload, and help.

#include "calibration/CalDirection.h"
#include "link/SerialWorker.h"

#include <cstdint>

namespace merlow::help {
class HtmlHelp;
} // namespace merlow::help

namespace merlow::calibration {

class CalibrationHost {
public:
    virtual ~CalibrationHost() = default;
    virtual int32_t LiveAdc(CalDirection direction) const = 0;
    virtual bool NoValidReading() const = 0;
    virtual link::SerialWorker& Serial() = 0;
    virtual help::HtmlHelp& Help() = 0;
};

} // namespace merlow::calibration
