#pragma once
// What the calibration editor needs of the window that opens it: the live
// counts, the serial line for the upload, and help.

#include "calibration/UCalDirection.h"
#include "link/USerialPort.h"

#include <cstdint>

namespace merlow {

class THtmlHelp;

class TCalibrationHost {
public:
    virtual ~TCalibrationHost() = default;
    virtual int32_t LiveAdc(CalDirection direction) const = 0;
    virtual bool NoValidReading() const = 0;
    virtual ISerialPort& ModulePort() = 0;
    virtual THtmlHelp& Help() = 0;
};

} // namespace merlow
