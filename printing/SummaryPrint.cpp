/*
 * Readies a report for printing the summary by copying the profile into its settings and then
 * putting the fixed choices and titles on top, so the copy has to come first.
 */
#include "printing/SummaryPrint.h"

#include "base/ProgramFolders.h"
#include "printing/PrintProfile.h"

#include <QDate>

namespace merlow::printing {

void PreparePrint(PrintReport& report, const ReportSettings& profile, bool hasSelection) {
    CopyPrintProfile(profile, report.Settings);
    report.Settings.SelectionOnly = hasSelection;
    report.Settings.TitleSidesFixed = true;
    PageLayout& page = report.Settings.PrinterPage;
    page.PageHeader.LeftTitle.clear();
    page.PageHeader.RightTitle.clear();
    const QString when = QDate::currentDate().toString(Qt::ISODate);
    // The date is fixed at this call, while the bracketed page fields stay as placeholders.
    page.PageFooter.LeftTitle = {kPrintedByText + QStringLiteral(" ") + ProgramVersion + QStringLiteral(" on ") + when};
    page.PageFooter.RightTitle = {kPageOfPagesText};
}

} // namespace merlow::printing
