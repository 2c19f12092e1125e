#pragma once
// A PDF read back by poppler's command-line tools.

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <gtest/gtest.h>

// Why PDFs cannot be read back here (poppler's tools are not installed), or
// empty; tests that read PDFs back skip with it.
QString PdfToolsMissing();
#define SKIP_WITHOUT_PDF_TOOLS()                                                   \
    if (const QString missing = PdfToolsMissing(); !missing.isEmpty())            \
    GTEST_SKIP() << missing.toStdString()

struct PdfInfo {
    int pages = 0;
    QSizeF pageSize; // points
};
PdfInfo ReadPdfInfo(const QString& path);

// The text of one page (counted from 1) as pdftotext -layout gives it, with
// typographic ligatures spelled out.
QString PdfPageText(const QString& path, int page);

// The fonts used, as pdffonts lists them.
QString PdfFontList(const QString& path);

struct PdfWord {
    QString text;
    QRectF box; // points, from the page's top-left corner
};
QList<PdfWord> PdfPageWords(const QString& path, int page);

class QImage;
// The page rendered at `dpi`.
QImage PdfPageImage(const QString& path, int page, int dpi);
