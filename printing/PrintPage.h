#pragma once
// The print settings of a report: its printer page (paper, margins,
// header and footer, scaling) and the report's own switches. The page setup
// dialog edits them, the stored print profile is applied to them and read
// back from them, and the renderer lays the document out by them. Lengths
// are in thousandths of a millimetre, as the profile stores them.

#include "printing/PrintConfig.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace merlow::printing {

// Paper codes of the printer-driver numbering the profile stores.
inline constexpr int32_t kPaperLetter = 1;
inline constexpr int32_t kPaperLegal = 5;
inline constexpr int32_t kPaperA3 = 8;
inline constexpr int32_t kPaperA4 = 9;
inline constexpr int32_t kPaperA5 = 11;
inline constexpr int32_t kPaperB5 = 13;
inline constexpr int32_t kPaperUser = 256; // a size that matches no known paper

// Bounds of a page that printing lays out: a side of the paper at most
// 2 m, and at least 5 mm each way left to print between the margins.
inline constexpr int32_t kMaxPaperSide = 2000000;
inline constexpr int32_t kMinPrintableSide = 5000;

// The font of a page header or footer. Size (points) and height (pixels at
// 96 per inch, negative for the character height) are one value seen two
// ways: setting either sets the other, so whichever is set last decides.
class PrintFont {
public:
    QString Name = QStringLiteral("Arial");
    int32_t Charset = 1;
    int32_t Color = 0; // 0x00BBGGRR, the stored 32-bit value
    FontPitch Pitch = FontPitch::Default;
    FontStyles Style;

    int32_t Size() const;
    int32_t Height() const { return height_; }
    void SetSize(int32_t points);
    void SetHeight(int32_t pixels);

    bool operator==(const PrintFont&) const = default;

private:
    int32_t height_ = -11;
};

// A page header or footer: three parts of text lines, each with its vertical
// alignment, under one font. "[Page #]" and "[Total Pages]" in a line are
// replaced on every page.
struct PrintTitle {
    QStringList LeftTitle, CenterTitle, RightTitle;
    TextAlignY LeftTextAlignY = TextAlignY::Top;
    TextAlignY CenterTextAlignY = TextAlignY::Top;
    TextAlignY RightTextAlignY = TextAlignY::Top;
    PrintFont Font;

    bool operator==(const PrintTitle&) const = default;
};

struct PageMargins {
    int32_t Left = 21400, Top = 18300, Right = 12700, Bottom = 12700;
    bool operator==(const PageMargins&) const = default;
};

// The printer page. Setting the paper code sets the page size to that
// paper's; setting the page size sets the code of the paper of that size
// (kPaperUser when none has it), so whichever is set last decides.
class PageLayout {
public:
    bool CenterOnPageH = false;
    bool CenterOnPageV = false;
    int32_t FitToPagesByTall = 1;
    int32_t FitToPagesByWide = 1;
    int32_t Footer = 6350; // distance of the footer from the paper's bottom edge
    int32_t Header = 6100; // distance of the header from the paper's top edge
    bool GrayShading = false;
    PageMargins Margins;
    MeasurementUnits Units = MeasurementUnits::Default;
    PrintTitle PageFooter;
    PrintTitle PageHeader;
    PageOrder Order = PageOrder::OverThenDown;
    bool ReverseTitlesOnEvenPages = false;
    int32_t ScaleFactor = 100; // percent, when the scale mode is adjust
    ScaleMode Scale = ScaleMode::Fit;
    PageOrientation Orientation = PageOrientation::Portrait;

    int32_t DMPaper() const { return paper_; }
    QSize PageSize() const { return size_; } // portrait width and height
    void SetDMPaper(int32_t code);
    void SetPageSize(QSize size);

    bool operator==(const PageLayout&) const = default;

private:
    int32_t paper_ = kPaperA4;
    QSize size_{210000, 297000};
};

// Why nothing can be printed on the page (the paper is no size or too big,
// or its margins leave too little between them), or empty when it can.
QString NoPrintableAreaReason(const PageLayout& page);

// The report: its printer page and its own switches.
struct ReportSettings {
    PageLayout PrinterPage;
    bool ShowPageFooter = true;
    bool ShowPageHeader = false;
    bool ShrinkToPageWidth = true;
    PageNumberFormat NumberFormat = PageNumberFormat::Numeral;
    ReportTitleMode TitleMode = ReportTitleMode::OnFirstPage;
    QString ReportTitle; // the summary's report has none
    bool SelectionOnly = false;
    // The left and right parts of header and footer are the program's, set
    // anew at every print; the page setup shows them read-only.
    bool TitleSidesFixed = false;

    bool operator==(const ReportSettings&) const = default;
};

} // namespace merlow::printing
