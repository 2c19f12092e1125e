#pragma once
// The print component of the summary: one report that lays a rich-text
// document (or a part of it) out on pages by its settings and paints them
// on any paged device: a printer, the preview's printer, or a PDF writer.

#include "printing/PrintPage.h"

#include <QString>

#include <memory>

class QPagedPaintDevice;
class QTextDocument;

namespace merlow::printing {

class PrintReport {
public:
    ReportSettings Settings;

    // The document to print; it must outlive the report's use of it. The
    // selection (character positions) is what prints when SelectionOnly is on.
    void SetDocument(const QTextDocument* document, int selectionStart = 0, int selectionEnd = 0);

    // Sets the device's page layout from the settings and lays the document
    // out: the number of pages, 0 when none can be laid out.
    int PageCount(QPagedPaintDevice& device);

    // Sets the device's page layout from the settings, then paints the pages
    // fromPage to toPage (counted from 1; 0 to 0 is every page). Returns the
    // number of pages painted; 0 when nothing could be, and Error() says why.
    int Print(QPagedPaintDevice& device, int fromPage = 0, int toPage = 0);

    // Why the last PageCount or Print laid out or painted nothing.
    const QString& Error() const { return error_; }

private:
    struct Laid;
    Laid LayOut(QPagedPaintDevice& device);
    int Fail(const QString& why);

    const QTextDocument* document_ = nullptr;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
    QString error_;
};

} // namespace merlow::printing
