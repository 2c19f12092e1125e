#pragma once
// How the export's settings are stored: in the section [Summaries].

#include "settings/Binding.h"
#include "summary/ExportSettings.h"

namespace merlow::summary {

const settings::Section<ExportSettings>& ExportSection();
// What a user who never exported starts with: the home folder.
ExportSettings DefaultExportSettings();

} // namespace merlow::summary
