#pragma once
// Printing the calibration summary: the stored page settings of the summary
// profile and the footer's attribution and page numbers, set on the report
// before every print or preview.

#include "printing/PrintReport.h"
#include "printing/PrintPage.h"

namespace merlow::printing {

inline const QString kPrintedByText = QStringLiteral(" Printed by MERLOW");
inline const QString kSummaryJobTitle = QStringLiteral("Calibration summary");
inline const QString kPageOfPagesText = QStringLiteral("Page [Page #] of [Total Pages]");

// Applies the summary's print profile, prints only the selection when there is one,
// empties the header's and footer's left and right parts, and puts the
// attribution at the footer's left and the page numbers at its right.
void PreparePrint(PrintReport& report, const ReportSettings& profile, bool hasSelection);

} // namespace merlow::printing
