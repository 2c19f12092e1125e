#pragma once
// Which of the module's two calibrations a thing belongs to.

namespace merlow::calibration {

// The numbers are the module's own: the upload header carries them.
enum class CalDirection { Forward = 0, Reflected = 1 };

} // namespace merlow::calibration
