#pragma once
// The modal print preview of a report. Its page setup is the report's own
// (every page and report setting), in place of the printer's, whose paper
// and orientation every repaint would set back from the report.

class QPrinter;
class QWidget;

namespace merlow {

class TPrintReport;

// Returns when the user has closed the preview (or printed from it); page
// setup changes stay in the report's settings.
void ShowPrintPreview(TPrintReport& report, QWidget* parent);

// The print dialog for a report: true when the user chose to print.
bool AskWithPrintDialog(QPrinter& printer, QWidget* parent);

} // namespace merlow
