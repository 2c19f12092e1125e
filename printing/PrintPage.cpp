#include "printing/PrintPage.h"

#include <array>
#include <cmath>

namespace merlow::printing {
namespace {

// Pixels per inch at which a font's height is given.
constexpr int kFontPixelsPerInch = 96;

// a * b / c rounded to the nearest, halves away from zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    return static_cast<int32_t>(std::lround(static_cast<double>(a) * b / c));
}

struct Paper {
    int32_t code;
    int32_t width, height; // portrait, thousandths of a millimetre
};

constexpr int32_t Inches(double inches) { return static_cast<int32_t>(inches * 25400 + 0.5); }

// The printer-driver paper codes whose sizes no other code shares.
constexpr std::array<Paper, 20> kPapers = {{
    {kPaperLetter, Inches(8.5), Inches(11)},
    {3, Inches(11), Inches(17)},        // Tabloid
    {kPaperLegal, Inches(8.5), Inches(14)},
    {6, Inches(5.5), Inches(8.5)},      // Statement
    {7, Inches(7.25), Inches(10.5)},    // Executive
    {kPaperA3, 297000, 420000},
    {kPaperA4, 210000, 297000},
    {kPaperA5, 148000, 210000},
    {12, 257000, 364000},               // B4 (JIS)
    {kPaperB5, 182000, 257000},         // B5 (JIS)
    {14, Inches(8.5), Inches(13)},      // Folio
    {20, Inches(4.125), Inches(9.5)},   // Envelope #10
    {27, 110000, 220000},               // Envelope DL
    {28, 162000, 229000},               // Envelope C5
    {30, 229000, 324000},               // Envelope C4
    {31, 114000, 162000},               // Envelope C6
    {33, 250000, 353000},               // B4 (ISO)
    {34, 176000, 250000},               // B5 (ISO)
    {66, 420000, 594000},               // A2
    {70, 105000, 148000},               // A6
}};

QString Millimetres(int32_t length) { return QString::number(length / 1000.0, 'f', 1) + QStringLiteral(" mm"); }

// The margins of one direction against the paper's extent in it.
QString TooLittleBetween(const char* sides, int32_t first, int32_t second, const char* across, int32_t extent) {
    if (int64_t{extent} - first - second >= kMinPrintableSide)
        return {};
    return QStringLiteral("The %1 margins (%2 and %3) leave less than %4 to print on the paper, which is %5 %6.")
        .arg(QLatin1String(sides), Millimetres(first), Millimetres(second), Millimetres(kMinPrintableSide),
             Millimetres(extent), QLatin1String(across));
}

} // namespace

QString NoPrintableAreaReason(const PageLayout& page) {
    QSize paper = page.PageSize();
    if (paper.width() <= 0 || paper.height() <= 0 || paper.width() > kMaxPaperSide ||
        paper.height() > kMaxPaperSide)
        return QStringLiteral("The paper size %1 x %2 cannot be printed: each side must be more than 0 and at most %3.")
            .arg(Millimetres(paper.width()), Millimetres(paper.height()), Millimetres(kMaxPaperSide));
    if (page.Orientation == PageOrientation::Landscape)
        paper.transpose();
    const PageMargins& m = page.Margins;
    const QString across = TooLittleBetween("left and right", m.Left, m.Right, "wide", paper.width());
    return across.isEmpty() ? TooLittleBetween("top and bottom", m.Top, m.Bottom, "tall", paper.height()) : across;
}

int32_t PrintFont::Size() const { return -MulDiv(height_, 72, kFontPixelsPerInch); }

void PrintFont::SetSize(int32_t points) { height_ = -MulDiv(points, kFontPixelsPerInch, 72); }

void PrintFont::SetHeight(int32_t pixels) { height_ = pixels; }

void PageLayout::SetDMPaper(int32_t code) {
    paper_ = code;
    for (const Paper& p : kPapers)
        if (p.code == code)
            size_ = QSize(p.width, p.height);
}

void PageLayout::SetPageSize(QSize size) {
    size_ = size;
    paper_ = kPaperUser;
    for (const Paper& p : kPapers)
        if (QSize(p.width, p.height) == size)
            paper_ = p.code;
}

} // namespace merlow::printing
