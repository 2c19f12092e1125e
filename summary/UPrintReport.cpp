/*
 * Prints a rich-text document on a paged device, tile by tile, with optional headers and footers.
 * Print turns the page settings into a device layout and into pixel rectangles, makes a print copy
 * of the document, splits it into a grid of rows and columns and paints one tile per page.
 * SetDocument has to come first, since without a document Print returns 0.
 */
#include "summary/UPrintReport.h"

#include "summary/UPrintLayout.h"
#include "summary/UPrintTitles.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace merlow {
namespace {

QPageLayout PageLayoutOf(const TPrinterPage& page) {
    const QSize size = page.PageSize();
    // The settings count thousandths of a millimetre: 210000 by 297000 becomes 210 by 297 mm. The
    // size goes in unturned, because QPageLayout applies the orientation itself.
    const QPageSize paper(QSizeF(size.width() / 1000.0, size.height() / 1000.0), QPageSize::Millimeter, QString(),
                          QPageSize::FuzzyMatch);
    const TPageMargins& m = page.Margins;
    const QMarginsF margins(m.Left / 1000.0, m.Top / 1000.0, m.Right / 1000.0, m.Bottom / 1000.0);
    const auto orientation =
        page.Orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Full-page mode: painting starts at the paper's corner and the margins
    // are ours to honour, whatever the printer's own minimum.
    QPageLayout layout(paper, orientation, margins, QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

PageGeometry GeometryOf(const TPrinterPage& page, const QPaintDevice& device) {
    // Pixels per thousandth of a millimetre, 25400 of which make an inch: at 600 dpi a margin of
    // 12700 comes to 300 pixels.
    const double px = device.logicalDpiX() / 25400.0, py = device.logicalDpiY() / 25400.0;
    QSizeF paper(page.PageSize().width() * px, page.PageSize().height() * py);
    if (page.Orientation == PageOrientation::Landscape)
        paper = QSizeF(page.PageSize().height() * px, page.PageSize().width() * py);
    const TPageMargins& m = page.Margins;
    PageGeometry g;
    g.paper = paper;
    g.body = QRectF(QPointF(m.Left * px, m.Top * py), QPointF(paper.width() - m.Right * px, paper.height() - m.Bottom * py));
    g.headerDistance = page.Header * py;
    g.footerDistance = page.Footer * py;
    return g;
}

} // namespace

void TPrintReport::SetDocument(const QTextDocument* document, int selectionStart, int selectionEnd) {
    document_ = document;
    // The ends may come in either order: 40 and 10 are kept as 10 and 40.
    selectionStart_ = std::min(selectionStart, selectionEnd);
    selectionEnd_ = std::max(selectionStart, selectionEnd);
}

int TPrintReport::Print(QPagedPaintDevice& device) const {
    if (!document_)
        return 0;
    const TPrinterPage& page = Settings.PrinterPage;
    if (!device.setPageLayout(PageLayoutOf(page)))
        return 0;
    const PageGeometry geometry = GeometryOf(page, device);
    // Margins that meet or cross leave no body. Returning here comes before painter.begin, so no
    // print job has been started.
    if (geometry.body.width() < 1 || geometry.body.height() < 1)
        return 0;
    PrintCopyRequest request{document_, selectionStart_, selectionEnd_, Settings.SelectionOnly, page.GrayShading, {}};
    // The report's title goes onto the copy's first page; the summary's has none.
    if (Settings.TitleMode != ReportTitleMode::None)
        request.title = Settings.ReportTitle;
    const auto doc = MakePrintCopy(request);
    const PageGrid grid = LayOutPages(*doc, &device, geometry.body.size(), Settings);
    const int total = grid.rows * grid.columns;

    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < total; ++i) {
        // The painter's begin has already opened the first page; asking for another before tile 0
        // would put out a blank sheet first.
        if (i > 0 && !device.newPage())
            break;
        const bool overThenDown = page.Order == PageOrder::OverThenDown;
        // With 2 rows and 3 columns, i = 1 is row 0, column 1 when going over then down, and row
        // 1, column 0 when going down first.
        const int row = overThenDown ? i / grid.columns : i % grid.rows;
        const int column = overThenDown ? i % grid.columns : i / grid.rows;
        PaintTile(painter, *doc, grid, row, column, geometry.body, page);
        const TitlePage titlePage{i + 1, total, Settings.NumberFormat,
                                  page.ReverseTitlesOnEvenPages && (i + 1) % 2 == 0, page.GrayShading};
        if (Settings.ShowPageHeader)
            PaintTitle(painter, page.PageHeader, TitleBand(page.PageHeader, geometry, true, &device), titlePage);
        if (Settings.ShowPageFooter)
            PaintTitle(painter, page.PageFooter, TitleBand(page.PageFooter, geometry, false, &device), titlePage);
    }
    painter.end();
    return total;
}

} // namespace merlow
