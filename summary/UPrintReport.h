#pragma once
// The print component of the summary: one report that lays a rich-text
// document (or a part of it) out on pages by its settings and paints them
// on any paged device: a printer, the preview's printer, or a PDF writer.

#include "settings/UPrintPage.h"

class QPagedPaintDevice;
class QTextDocument;

namespace merlow {

class TPrintReport {
public:
    TPrintReportSettings Settings;

    // The document to print; it must outlive the report's use of it. The
    // selection (character positions) is what prints when SelectionOnly is on.
    void SetDocument(const QTextDocument* document, int selectionStart = 0, int selectionEnd = 0);

    // Sets the device's page layout from the settings, then paints every
    // page. Returns the number of pages painted (0 when nothing could be).
    int Print(QPagedPaintDevice& device) const;

private:
    const QTextDocument* document_ = nullptr;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
};

} // namespace merlow
