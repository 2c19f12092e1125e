/*
 * Lays a document out on a paged device and paints a range of its pages. PageCount and Print both
 * start with LayOut, which sets the device's page layout, measures the page in device pixels,
 * makes a print copy of the document and splits it into a grid of tiles. Print then turns page
 * numbers into grid cells and paints each tile with its header and footer. Nothing laid out is
 * kept between calls, so a change to Settings takes effect at the next call. Failures travel
 * through error_.
 */
#include "printing/PrintReport.h"

#include "printing/internal/PrintLayout.h"
#include "printing/internal/PrintTitles.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>

namespace merlow::printing {
namespace {

// Converts thousandths of a millimetre to millimetres, so 210000 becomes 210. The paper size is
// passed unturned together with the orientation, because QPageLayout swaps the sides for landscape
// itself.
QPageLayout PageLayoutOf(const PageLayout& page) {
    const QSize size = page.PageSize();
    const QPageSize paper(QSizeF(size.width() / 1000.0, size.height() / 1000.0), QPageSize::Millimeter, QString(),
                          QPageSize::FuzzyMatch);
    const PageMargins& m = page.Margins;
    const QMarginsF margins(m.Left / 1000.0, m.Top / 1000.0, m.Right / 1000.0, m.Bottom / 1000.0);
    const auto orientation =
        page.Orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Full-page mode: painting starts at the paper's corner and the margins
    // are ours to honour, whatever the printer's own minimum.
    QPageLayout layout(paper, orientation, margins, QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

// Measures the page in the device's logical pixels: 25400 thousandths of a millimetre make an
// inch, so a margin of 12700 at 600 dpi is 300 pixels. The two axes are scaled apart because their
// resolutions may differ. Unlike PageLayoutOf, this must swap the paper's sides for landscape by
// hand.
PageGeometry GeometryOf(const PageLayout& page, const QPaintDevice& device) {
    const double px = device.logicalDpiX() / 25400.0, py = device.logicalDpiY() / 25400.0;
    QSizeF paper(page.PageSize().width() * px, page.PageSize().height() * py);
    if (page.Orientation == PageOrientation::Landscape)
        paper = QSizeF(page.PageSize().height() * px, page.PageSize().width() * py);
    const PageMargins& m = page.Margins;
    PageGeometry g;
    g.paper = paper;
    g.body = QRectF(QPointF(m.Left * px, m.Top * py), QPointF(paper.width() - m.Right * px, paper.height() - m.Bottom * py));
    g.headerDistance = page.Header * py;
    g.footerDistance = page.Footer * py;
    return g;
}

} // namespace

// Takes the selection's ends in either order, as a selection made backwards has its start after
// its end. The pointer is kept without a copy of the document.
void PrintReport::SetDocument(const QTextDocument* document, int selectionStart, int selectionEnd) {
    document_ = document;
    selectionStart_ = std::min(selectionStart, selectionEnd);
    selectionEnd_ = std::max(selectionStart, selectionEnd);
}

// Returns 0, the page count of a failure, so that Print can record the reason and leave in one
// statement.
int PrintReport::Fail(const QString& why) {
    error_ = why;
    return 0;
}

// The page layout set on the device and the document laid out on it; a
// null copy when that failed (the report's error says why).
struct PrintReport::Laid {
    PageGeometry geometry;
    std::unique_ptr<QTextDocument> doc;
    PageGrid grid;
};

PrintReport::Laid PrintReport::LayOut(QPagedPaintDevice& device) {
    // Clears the reason left by an earlier call, so that Error() speaks of this one.
    error_.clear();
    Laid laid;
    if (!document_) {
        Fail(QStringLiteral("There is no document to print."));
        return laid;
    }
    const PageLayout& page = Settings.PrinterPage;
    // Margins that leave no room are refused before the device's layout is touched.
    if (const QString reason = NoPrintableAreaReason(page); !reason.isEmpty()) {
        Fail(reason);
        return laid;
    }
    if (!device.setPageLayout(PageLayoutOf(page))) {
        Fail(QStringLiteral("The printer does not take paper of %1 x %2 mm with these margins.")
                 .arg(page.PageSize().width() / 1000.0)
                 .arg(page.PageSize().height() / 1000.0));
        return laid;
    }
    // From here on the page is measured with the device's own resolution, and the body's size
    // becomes the size of a grid tile.
    laid.geometry = GeometryOf(page, device);
    PrintCopyRequest request{document_, selectionStart_, selectionEnd_, Settings.SelectionOnly, page.GrayShading, {}};
    // The report's title goes onto the copy's first page; the summary's has none.
    if (Settings.TitleMode != ReportTitleMode::None)
        request.title = Settings.ReportTitle;
    laid.doc = MakePrintCopy(request);
    laid.grid = LayOutPages(*laid.doc, &device, laid.geometry.body.size(), Settings);
    return laid;
}

int PrintReport::PageCount(QPagedPaintDevice& device) {
    const Laid laid = LayOut(device);
    return laid.doc ? laid.grid.rows * laid.grid.columns : 0;
}

int PrintReport::Print(QPagedPaintDevice& device, int fromPage, int toPage) {
    // The layout is set on the device before the painter begins, so that it holds from the first
    // page.
    const Laid laid = LayOut(device);
    if (!laid.doc)
        return 0;
    const PageGrid& grid = laid.grid;
    const int total = grid.rows * grid.columns;
    const int first = fromPage > 0 ? fromPage : 1;
    // The end is cut to the report's length, the start is not: of 5 pages, 4 to 9 prints 4 and 5,
    // while 7 to 9 fails below. That check comes before the painter begins, so a wrong range
    // starts no job.
    const int last = toPage > 0 ? std::min(toPage, total) : total;
    if (first > last)
        return Fail(QStringLiteral("The report has %1 page(s); pages %2 to %3 are not among them.")
                        .arg(total)
                        .arg(first)
                        .arg(toPage));

    const PageLayout& page = Settings.PrinterPage;
    QPainter painter;
    if (!painter.begin(&device))
        return Fail(QStringLiteral("The printer or file could not be opened for printing."));
    // Render hints need an active painter, so this has to follow begin().
    painter.setRenderHint(QPainter::Antialiasing);
    int painted = 0;
    for (int i = first - 1; i < last; ++i) {
        // begin() already opened the first page, so a new one is asked for only before the later
        // ones. A refusal ends the loop, and painted then counts the pages done so far.
        if (painted > 0 && !device.newPage())
            break;
        // Maps the page index to a tile. With 2 rows and 3 columns, index 4 is row 1, column 1
        // when going over first (4 / 3 and 4 % 3), and row 0, column 2 when going down first (4 %
        // 2 and 4 / 2).
        const bool overThenDown = page.Order == PageOrder::OverThenDown;
        const int row = overThenDown ? i / grid.columns : i % grid.rows;
        const int column = overThenDown ? i % grid.columns : i / grid.rows;
        PaintTile(painter, *laid.doc, grid, row, column, laid.geometry.body, page);
        // Titles count pages within the whole report, so printing pages 4 to 5 of 9 still numbers
        // them 4 and 5 of 9. The sides are swapped on pages 2, 4 and so on when the setting asks
        // for it.
        const TitlePage titlePage{i + 1, total, Settings.NumberFormat,
                                  page.ReverseTitlesOnEvenPages && (i + 1) % 2 == 0, page.GrayShading};
        if (Settings.ShowPageHeader)
            PaintTitle(painter, page.PageHeader, TitleBand(page.PageHeader, laid.geometry, true, &device), titlePage);
        if (Settings.ShowPageFooter)
            PaintTitle(painter, page.PageFooter, TitleBand(page.PageFooter, laid.geometry, false, &device), titlePage);
        ++painted;
    }
    // Ending the painter closes the job, and a device may report a failure only then, so the count
    // is returned after this check.
    if (!painter.end())
        return Fail(QStringLiteral("The printer or file did not take the pages."));
    return painted;
}

} // namespace merlow::printing
