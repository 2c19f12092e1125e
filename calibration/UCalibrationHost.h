#pragma once
// What the calibration editor needs of the window that opens it: the live
// counts, the serial worker that runs the upload, and help.

#include "calibration/UCalDirection.h"
#include "link/SerialWorker.h"

#include <cstdint>

namespace merlow {

class THtmlHelp;

class TCalibrationHost {
public:
    virtual ~TCalibrationHost() = default;
    virtual int32_t LiveAdc(CalDirection direction) const = 0;
    virtual bool NoValidReading() const = 0;
    virtual SerialWorker& Serial() = 0;
    virtual THtmlHelp& Help() = 0;
};

} // namespace merlow
