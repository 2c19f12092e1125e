// merlowctl summary --pdf: the summary printed through the program's print
// layer and the stored summary page settings into a PDF file.

#include "Cli.h"

#include "summary/URtfReader.h"
#include "summary/USummaryPrint.h"

#include <QFile>
#include <QPdfWriter>
#include <QTextDocument>

void PrintSummaryPdf(const QString& rtfPath, const QString& pdfPath) {
    QFile rtf(rtfPath);
    if (!rtf.open(QIODevice::ReadOnly))
        Failure(QStringLiteral("cannot read the summary (%1)").arg(rtf.errorString()));
    QTextDocument doc;
    merlow::ReadRtf(rtf.readAll(), doc);
    merlow::TPrintReport report;
    report.SetDocument(&doc);
    merlow::PreparePrint(report, false);
    QPdfWriter writer(pdfPath);
    writer.setCreator(QStringLiteral("MERLOW"));
    writer.setTitle(QStringLiteral("Calibration summary"));
    if (report.Print(writer) == 0)
        Failure(QStringLiteral("cannot print the summary to %1").arg(pdfPath));
}
