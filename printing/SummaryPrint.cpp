#include "printing/SummaryPrint.h"

#include "base/UGlobals.h"
#include "settings/UIniData.h"

#include <QDate>

namespace merlow::printing {

void PreparePrint(PrintReport& report, bool hasSelection) {
    ReadPrintSettings('S');
    ApplyPrintSettings(report.Settings);
    report.Settings.SelectionOnly = hasSelection;
    report.Settings.TitleSidesFixed = true;
    TPrinterPage& page = report.Settings.PrinterPage;
    page.PageHeader.LeftTitle.clear();
    page.PageHeader.RightTitle.clear();
    const QString when = QDate::currentDate().toString(Qt::ISODate);
    page.PageFooter.LeftTitle = {kPrintedByText + QStringLiteral(" ") + ProgramVersion + QStringLiteral(" on ") + when};
    page.PageFooter.RightTitle = {kPageOfPagesText};
}

} // namespace merlow::printing
