#include "printing/SummaryPrint.h"

#include "base/ProgramFolders.h"
#include "printing/PrintConfig.h"

#include <QDate>

namespace merlow::printing {

void PreparePrint(PrintReport& report, const PrintSettings& print, bool hasSelection) {
    ApplyPrintSettings(print, report.Settings);
    report.Settings.SelectionOnly = hasSelection;
    report.Settings.TitleSidesFixed = true;
    PageLayout& page = report.Settings.PrinterPage;
    page.PageHeader.LeftTitle.clear();
    page.PageHeader.RightTitle.clear();
    const QString when = QDate::currentDate().toString(Qt::ISODate);
    page.PageFooter.LeftTitle = {kPrintedByText + QStringLiteral(" ") + ProgramVersion + QStringLiteral(" on ") + when};
    page.PageFooter.RightTitle = {kPageOfPagesText};
}

} // namespace merlow::printing
