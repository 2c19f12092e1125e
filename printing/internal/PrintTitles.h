#pragma once
// Page headers and footers: where their band lies on the page, and the
// painting of their three parts with the page numbers filled in.

#include "printing/PrintPage.h"

#include <QFont>
#include <QRectF>

class QPainter;
class QPaintDevice;

namespace merlow::printing {

// A 0x00BBGGRR colour; the system colours (top byte 0xFF) print black.
QColor PrintColor(int32_t color, bool grey);
// The title font, sized in points for `device`.
QFont TitleFont(const PrintFont& font, QPaintDevice* device);

// Page geometry in device pixels, from the paper's top-left corner.
struct PageGeometry {
    QSizeF paper;
    QRectF body; // inside the four margins
    double headerDistance = 0, footerDistance = 0;
};

struct TitlePage {
    int page = 1, total = 1;
    PageNumberFormat format = PageNumberFormat::Numeral;
    bool swapSides = false; // reversed titles on an even page
    bool grey = false;
};

// Header: from its distance below the paper's top edge down to the top
// margin (at least one text height). Footer: from the bottom margin down to
// its distance above the paper's bottom edge (at least one text height).
QRectF TitleBand(const PrintTitle& title, const PageGeometry& g, bool header, QPaintDevice* device);

void PaintTitle(QPainter& painter, const PrintTitle& title, const QRectF& band, const TitlePage& page);

} // namespace merlow::printing
