#pragma once
// A print profile: a report's page and report settings as the store keeps
// them. One table declares each value once, in the stored order: its name,
// its text as stored, its default, the texts it takes and the page setup
// control that edits it. Loading a profile sets the values on the report in
// that order, which is the order in which later ones override earlier ones
// (the page size after the paper code, a font's size after its height);
// saving reads them back from the report. Enumerations match their texts
// exactly (letter case counts) and take their table's fallback otherwise;
// a number stored as anything but a decimal number takes its default.

#include "printing/PrintPage.h"
#include "settings/Binding.h"

#include <vector>

namespace merlow::printing {

using PrintValue = settings::Binding<ReportSettings>;

// The 45 values in their stored order.
const std::vector<PrintValue>& PrintProfileValues();
// The summary's profile, the one the program prints with.
const settings::Section<ReportSettings>& SummaryPrintSection();
// The settings of a profile the store does not have.
ReportSettings DefaultPrintProfile();
// Sets the profile's values in `to` to those of `from`, in the stored
// order: a stored profile onto a report before it prints, a report's back
// into the profile to be stored. Everything else in `to` stays.
void CopyPrintProfile(const ReportSettings& from, ReportSettings& to);
// The value stored under `name`; none when there is no such value.
const PrintValue* FindPrintValue(const QString& name);

} // namespace merlow::printing
