#pragma once
// The stored print profiles: one section of page settings for each kind of
// report the program prints.

#include "printing/PrintSettings.h"

#include <QString>

namespace merlow::printing {

enum class PrintProfile { Notes, Results, Summary };

// Every value absent from the store reads as its default.
void ReadPrintSettings(PrintProfile profile, PrintSettings& print);
// Empty when the profile reached the store, else the text to show.
[[nodiscard]] QString WritePrintSettings(PrintProfile profile, const PrintSettings& print);

} // namespace merlow::printing
