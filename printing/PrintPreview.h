#pragma once
// The modal print preview of a report. Its page setup is the report's own
// (every page and report setting), in place of the printer's, whose paper
// and orientation every repaint would set back from the report.

#include "base/Messages.h"

#include <QString>

class QPrinter;
class QWidget;

namespace merlow::printing {

class PrintReport;

// Returns when the user has closed the preview (or printed from it); page
// setup changes stay in the report's settings. A print from it is the job
// `jobTitle`.
void ShowPrintPreview(PrintReport& report, const QString& jobTitle, const MessageHandler& messages,
                      QWidget* parent);

// The print dialog for a report of `pages` pages, with a From/To range of
// them: true when the user chose to print.
bool AskWithPrintDialog(QPrinter& printer, int pages, QWidget* parent);

// Prints the report on the printer, only the pages of its print range when
// it has one (the print dialog's From/To): the pages printed.
int PrintOnPrinter(PrintReport& report, QPrinter& printer);

// Tells the user that printing `what` failed, and why.
void ReportPrintFailure(const QString& what, const QString& why, const MessageHandler& messages);

} // namespace merlow::printing
