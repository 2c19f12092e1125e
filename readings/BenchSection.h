#pragma once
// How the bench settings are stored: the section [MerlowBench].

#include "readings/BenchSettings.h"
#include "settings/Binding.h"

namespace merlow::readings {

const settings::Section<BenchSettings>& BenchSection();

} // namespace merlow::readings
