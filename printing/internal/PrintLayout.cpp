/*
 * Turns a document into printable pages in three calls that must come in this order: MakePrintCopy
 * builds and edits a private copy, LayOutPages chooses a scale and cuts the copy into a grid of
 * tiles, and PaintTile draws one tile per call. The layout itself lives inside the QTextDocument,
 * and the PageGrid only describes it. A grid is therefore good only until the document is edited
 * or laid out again.
 */
#include "printing/internal/PrintLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace merlow::printing {
namespace {

// The lower bound is also the floor of the search in FitScale. The shrink to page width in
// LayOutPages is not held to either bound.
constexpr double kMinScale = 0.05, kMaxScale = 10;
// Layout units of slack before content counts as wider than a tile.
constexpr double kWidthSlack = 0.5;
// A paragraph with a tab and at most this many characters is a row of a
// table laid out with tab stops; a longer one is running text.
constexpr int kMaxRowLength = 300;

// Brushes without a style or with a texture come back unchanged, since a texture takes its colours
// from its image. Others keep their alpha: pure red (255, 0, 0) weighs 255 * 11 / 32 and becomes
// grey 87. A grey maps to itself, so greying twice does no harm.
QBrush GreyBrush(QBrush b) {
    if (b.style() != Qt::NoBrush && b.style() != Qt::TexturePattern) {
        const int g = qGray(b.color().rgb());
        b.setColor(QColor(g, g, g, b.color().alpha()));
    }
    return b;
}

// Touches only properties that are set. Writing the others would turn an inherited default into an
// explicit value.
void GreyCharFormat(QTextCharFormat& f) {
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        f.setForeground(GreyBrush(f.foreground()));
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        f.setBackground(GreyBrush(f.background()));
    if (f.hasProperty(QTextFormat::TextUnderlineColor))
        f.setUnderlineColor(GreyBrush(f.underlineColor()).color());
}

// Handles frame and table colours, then goes down into the nested frames. Cell backgrounds live in
// the cell's own format, which the walk over text fragments in ToGrey does not reach. A merged
// cell is met once for each position it spans.
void GreyFrames(QTextFrame* frame) {
    QTextFrameFormat ff = frame->frameFormat();
    if (ff.hasProperty(QTextFormat::BackgroundBrush))
        ff.setBackground(GreyBrush(ff.background()));
    if (ff.hasProperty(QTextFormat::FrameBorderBrush))
        ff.setBorderBrush(GreyBrush(ff.borderBrush()));
    frame->setFrameFormat(ff);
    if (auto* table = qobject_cast<QTextTable*>(frame))
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                QTextCharFormat cf = cell.format();
                GreyCharFormat(cf);
                cell.setFormat(cf);
            }
    for (QTextFrame* child : frame->childFrames())
        GreyFrames(child);
}

void InsertTitle(QTextDocument& doc, const QString& title) {
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::Start);
    // Splits off an empty first paragraph, so the old first paragraph moves down with its format
    // intact. The fresh block format below then replaces what the new paragraph inherited,
    // including unbreakable lines.
    c.insertBlock();
    c.movePosition(QTextCursor::Start);
    QTextBlockFormat bf;
    bf.setAlignment(Qt::AlignHCenter);
    bf.setBottomMargin(doc.defaultFont().pointSizeF());
    QTextCharFormat cf;
    cf.setFontWeight(QFont::Bold);
    cf.setFontPointSize(doc.defaultFont().pointSizeF() * 1.5);
    c.setBlockFormat(bf);
    c.insertText(title, cf);
}

// Rows laid out with tab stops keep their natural width: a row that wrapped
// would put its values under the wrong columns. Running text still wraps.
void KeepRowsWhole(QTextDocument& doc) {
    QTextBlockFormat whole;
    whole.setNonBreakableLines(true);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // QTextBlock::length() counts the paragraph's separator, so a row passes with up to 299
        // characters of text. Merging leaves the paragraph's other settings alone.
        if (b.length() <= kMaxRowLength && b.text().contains(QLatin1Char('\t')))
            QTextCursor(b).mergeBlockFormat(whole);
    }
}

// Lays the document out in tiles of the body at `scale` and returns the grid.
PageGrid LayOutAt(QTextDocument& doc, QSizeF body, double scale) {
    PageGrid g;
    g.scale = scale;
    // PaintTile scales the painter, so the tile grows as the scale shrinks: a body 1000 pixels
    // wide at scale 0.5 gives a tile of 2000 units. Setting the page size makes the text wrap
    // again at that width.
    g.tile = QSizeF(body.width() / scale, body.height() / scale);
    doc.setPageSize(g.tile);
    const QTextBlock last = doc.lastBlock();
    const double bottom = doc.documentLayout()->blockBoundingRect(last).bottom();
    g.used = QSizeF(std::max(doc.idealWidth(), 0.0), bottom);
    const double wide = std::max(doc.documentLayout()->documentSize().width(), g.used.width());
    // The slack absorbs rounding: content 2000.4 units wide on tiles of 1000 gives ceil(1.9999) =
    // 2 columns, where the plain quotient would give 3.
    g.columns = std::max(1, int(std::ceil((wide - kWidthSlack) / g.tile.width())));
    g.rows = std::max(1, doc.pageCount());
    return g;
}

// Finds a scale of at most 1 at which the document takes no more than `wide` by `tall` pages. Each
// trial lays the document out again and leaves it at the last scale tried, so the caller must lay
// it out once more at the result.
double FitScale(QTextDocument& doc, QSizeF body, int wide, int tall) {
    const auto fits = [&](double s) {
        const PageGrid g = LayOutAt(doc, body, s);
        return g.columns <= wide && g.rows <= tall;
    };
    if (fits(1))
        return 1;
    // Bisection, starting at 0.525: `lo` moves up to each scale that fits and `hi` down to each
    // that does not. Sixteen halvings narrow the range to about 0.000015. If no trial fits, the
    // result is kMinScale, which is not tested itself.
    double lo = kMinScale, hi = 1;
    for (int i = 0; i < 16; ++i) {
        const double mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

} // namespace

void ToGrey(QTextDocument& doc) {
    // Walking the blocks also reaches text inside tables and frames, so GreyFrames is left with
    // borders and backgrounds.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        QTextBlockFormat bf = b.blockFormat();
        if (bf.hasProperty(QTextFormat::BackgroundBrush)) {
            bf.setBackground(GreyBrush(bf.background()));
            c.setBlockFormat(bf);
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QTextCharFormat cf = f.charFormat();
            GreyCharFormat(cf);
            // The first call drops the old selection and sets the anchor, the second extends it
            // over the fragment. The format written back began as the fragment's own, so font and
            // style survive.
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(cf);
        }
    }
    GreyFrames(doc.rootFrame());
}

// The source must not be null and stays unchanged, since every edit goes to the clone, which the
// caller owns.
std::unique_ptr<QTextDocument> MakePrintCopy(const PrintCopyRequest& r) {
    // A clone keeps the document's own defaults (font, tab width, options);
    // only the selection, with its formatting, goes back into it.
    std::unique_ptr<QTextDocument> doc(r.source->clone());
    if (r.selectionOnly) {
        // The character count includes the final paragraph separator: "abc" counts 4, and its last
        // cursor position is 3. Clamping keeps stale selection ends inside the document.
        const int last = doc->characterCount() - 1;
        QTextCursor from(doc.get());
        from.setPosition(std::clamp(r.selectionStart, 0, last));
        from.setPosition(std::clamp(r.selectionEnd, 0, last), QTextCursor::KeepAnchor);
        // The fragment must be taken before clear() removes the text it comes from.
        const QTextDocumentFragment selection = from.selection();
        doc->clear();
        QTextCursor(doc.get()).insertFragment(selection);
    }
    // Qt's default document margin would inset the text a second time, inside a body that already
    // leaves out the page margins.
    doc->setDocumentMargin(0);
    KeepRowsWhole(*doc);
    if (!r.title.isEmpty())
        InsertTitle(*doc, r.title);
    if (r.grey)
        ToGrey(*doc);
    return doc;
}

// The paint device is set first because every measurement that follows depends on its resolution.
// A ScaleFactor is a percentage, so 75 gives 0.75, while zero or less leaves the scale at 1.
PageGrid LayOutPages(QTextDocument& doc, QPaintDevice* device, QSizeF body, const ReportSettings& s) {
    doc.documentLayout()->setPaintDevice(device);
    const PageLayout& page = s.PrinterPage;
    double scale = 1;
    if (page.Scale == ScaleMode::Fit)
        scale = FitScale(doc, body, std::max(1, page.FitToPagesByWide), std::max(1, page.FitToPagesByTall));
    else if (page.ScaleFactor > 0)
        scale = std::clamp(page.ScaleFactor / 100.0, kMinScale, kMaxScale);
    PageGrid g = LayOutAt(doc, body, scale);
    if (s.ShrinkToPageWidth && g.columns > 1) {
        // The running text then fills the width of the widest row.
        const double wide = std::max(doc.documentLayout()->documentSize().width(), g.used.width());
        // Both widths make the new tile as wide as the widest row: a body of 1000 and a row of
        // 1250 give scale 0.8 and a tile of 1250. This also overrides a scale found by FitScale,
        // and the column count is set to 1 whatever the new layout measures.
        const double shrunk = body.width() / wide;
        g = LayOutAt(doc, body, shrunk);
        g.columns = 1;
    }
    return g;
}

void PaintTile(QPainter& painter, QTextDocument& doc, const PageGrid& grid, int row, int column, const QRectF& body,
               const PageLayout& page) {
    const QRectF tile(column * grid.tile.width(), row * grid.tile.height(), grid.tile.width(), grid.tile.height());
    // The content's share of this tile, in device pixels, is what gets centred. With 3000 units
    // used, tiles of 2000 and scale 0.5, column 1 holds 1000 units or 500 pixels, so a body of
    // 1000 shifts it by 250.
    const double w = std::clamp(grid.used.width() - tile.left(), 0.0, tile.width()) * grid.scale;
    const double h = std::clamp(grid.used.height() - tile.top(), 0.0, tile.height()) * grid.scale;
    const double dx = page.CenterOnPageH ? (body.width() - w) / 2 : 0;
    const double dy = page.CenterOnPageV ? (body.height() - h) / 2 : 0;
    painter.save();
    // The painter applies these to a point in reverse order: the tile's corner moves to the
    // origin, then the scale, then the shift into the body. The clip is set last and so is in
    // layout units, keeping neighbouring tiles off the page.
    painter.translate(body.left() + dx, body.top() + dy);
    painter.scale(grid.scale, grid.scale);
    painter.translate(-tile.topLeft());
    painter.setClipRect(tile);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = tile;
    // Text without a colour of its own takes this one, whatever palette the screen uses.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, ctx);
    painter.restore();
}

} // namespace merlow::printing
