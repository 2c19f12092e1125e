#pragma once
// How the reference meter's settings are stored: the section
// [MerlowReference].

#include "calibration/ReferenceMeter.h"
#include "settings/Binding.h"

namespace merlow::calibration {

const settings::Section<ReferenceSettings>& ReferenceSection();

} // namespace merlow::calibration
