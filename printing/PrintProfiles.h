#pragma once
// The stored print profiles: one section of page settings for each kind of
// report the program prints.

#include "base/Result.h"
#include "printing/PrintSettings.h"

#include <QString>

namespace merlow::printing {

enum class PrintProfile { Notes, Results, Summary };

// Every value absent from the store reads as its default.
void ReadPrintSettings(PrintProfile profile, PrintSettings& print);
// Fails with the text to show when the profile did not reach the store.
[[nodiscard]] Result<> WritePrintSettings(PrintProfile profile, const PrintSettings& print);

} // namespace merlow::printing
