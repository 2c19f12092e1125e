#pragma once
// How the radio settings are stored: the section [MerlowRadio].

#include "radio/RadioSettings.h"
#include "settings/Binding.h"

namespace merlow::radio {

const settings::Section<RadioSettings>& RadioSection();

} // namespace merlow::radio
