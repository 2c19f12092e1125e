#pragma once
// The document as it prints: a scratch copy (the whole document or only a
// selection, in grey when asked, with the report title), laid out by Qt's
// own document layout at the device's resolution, scaled and cut into page
// tiles of the printable area. Rows laid out with tabs keep their natural
// width; running text wraps at the width of a tile.

#include "printing/PrintPage.h"

#include <QRectF>
#include <QTextDocument>

#include <memory>

class QPainter;
class QPaintDevice;

namespace merlow::printing {

struct PrintCopyRequest {
    const QTextDocument* source = nullptr;
    int selectionStart = 0, selectionEnd = 0;
    bool selectionOnly = false;
    bool grey = false;
    QString title; // printed at the top when not empty
};

std::unique_ptr<QTextDocument> MakePrintCopy(const PrintCopyRequest& request);

// Turns every colour of the document into its shade of grey.
void ToGrey(QTextDocument& doc);

// How the copy falls on pages: the drawing scale, one page's tile in layout
// units, and the rows and columns of tiles.
struct PageGrid {
    double scale = 1;
    QSizeF tile;
    int columns = 1, rows = 1;
    QSizeF used; // the extent of the content, layout units
};

// Lays `doc` out for pages whose printable area is `body` (device pixels).
PageGrid LayOutPages(QTextDocument& doc, QPaintDevice* device, QSizeF body, const ReportSettings& s);

// Paints the tile at (row, column) into `body`, centred as the page says.
void PaintTile(QPainter& painter, QTextDocument& doc, const PageGrid& grid, int row, int column, const QRectF& body,
               const PageLayout& page);

} // namespace merlow::printing
