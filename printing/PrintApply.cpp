// Apply and capture of the print block: the settings of the stored profile
// onto a report and back, in the stored order, because later settings
// override earlier ones where they meet (the size after the paper code, the
// font size after its height).

#include "printing/PrintSettings.h"
#include "printing/PrintConfig.h"
#include "printing/PrintPage.h"

namespace merlow::printing {
namespace {

// Member pointers to the fields of one title in the flat PrintSettings, so that ApplyTitle and
// CaptureTitle each serve both footer and header. The tables below fill it by position, with
// centre before left and right. Several members share a type, so two swapped entries would still
// compile and would put one setting in another's place.
struct TitleFields {
    QString PrintSettings::*center;
    QString PrintSettings::*left;
    QString PrintSettings::*right;
    int32_t PrintSettings::*charset;
    int32_t PrintSettings::*color;
    int32_t PrintSettings::*height;
    QString PrintSettings::*name;
    QString PrintSettings::*pitch;
    int32_t PrintSettings::*size;
    QString PrintSettings::*style;
};

using P = PrintSettings;
// With this table, p.*f.left reads PageFooterLeftTextAlignY; with the next one, the same
// expression reads the header's field.
constexpr TitleFields kFooterFields = {&P::PageFooterCenterTextAlignY, &P::PageFooterLeftTextAlignY,
                                       &P::PageFooterRightTextAlignY,  &P::PageFooterFontCharset,
                                       &P::PageFooterFontColor,        &P::PageFooterFontHeight,
                                       &P::PageFooterFontName,         &P::PageFooterPitch,
                                       &P::PageFooterFontSize,         &P::PageFooterFontStyle};
constexpr TitleFields kHeaderFields = {&P::PageHeaderCenterTextAlignY, &P::PageHeaderLeftTextAlignY,
                                       &P::PageHeaderRightTextAlignY,  &P::PageHeaderFontCharset,
                                       &P::PageHeaderFontColor,        &P::PageHeaderFontHeight,
                                       &P::PageHeaderFontName,         &P::PageHeaderPitch,
                                       &P::PageHeaderFontSize,         &P::PageHeaderFontStyle};

void ApplyTitle(const P& p, const TitleFields& f, PrintTitle& title) {
    title.CenterTextAlignY = TextAlignYFromText(p.*f.center);
    title.LeftTextAlignY = TextAlignYFromText(p.*f.left);
    title.RightTextAlignY = TextAlignYFromText(p.*f.right);
    PrintFont& font = title.Font;
    font.Charset = p.*f.charset;
    font.Color = p.*f.color;
    // Height and size share one stored value in PrintFont, so the SetSize call below replaces what
    // is set here. A stored size of 10 points ends as 10 * 96 / 72 = 13.3, rounded to a height of
    // -13, whatever height was stored.
    font.SetHeight(p.*f.height);
    font.Name = p.*f.name;
    font.Pitch = FontPitchFromText(p.*f.pitch);
    font.SetSize(p.*f.size);
    font.Style = FontStylesFromText(p.*f.style);
}

// The reverse of ApplyTitle. Height and size are both read from the font's one height, so they
// agree: -13 pixels is captured with size 10, from 9.75 rounded.
void CaptureTitle(const PrintTitle& title, const TitleFields& f, P& p) {
    p.*f.center = TextAlignYToText(title.CenterTextAlignY);
    p.*f.left = TextAlignYToText(title.LeftTextAlignY);
    p.*f.right = TextAlignYToText(title.RightTextAlignY);
    const PrintFont& font = title.Font;
    // Only the low byte is kept, so the stored charset lies between 0 and 255.
    p.*f.charset = font.Charset & 0xFF;
    p.*f.color = font.Color;
    p.*f.height = font.Height();
    p.*f.name = font.Name;
    p.*f.pitch = FontPitchToText(font.Pitch);
    p.*f.size = font.Size();
    p.*f.style = FontStylesToText(font.Style);
}

} // namespace

void ApplyPrintSettings(const PrintSettings& p, ReportSettings& printer) {
    PageLayout& page = printer.PrinterPage;
    page.CenterOnPageH = p.CenterOnPageH;
    page.CenterOnPageV = p.CenterOnPageV;
    // Sets the paper code and, for a code in the paper table, its size. Both are provisional until
    // SetPageSize runs below.
    page.SetDMPaper(p.DMPaper);
    page.FitToPagesByTall = p.FitToPagesByTall;
    page.FitToPagesByWide = p.FitToPagesByWide;
    page.Footer = p.Footer;
    page.GrayShading = p.GrayShading;
    page.Header = p.Header;
    page.Margins.Bottom = p.MarginsBottom;
    page.Margins.Left = p.MarginsLeft;
    page.Margins.Right = p.MarginsRight;
    page.Margins.Top = p.MarginsTop;
    page.Units = MeasurementUnitsFromText(p.MeasurementUnits);
    ApplyTitle(p, kFooterFields, page.PageFooter);
    ApplyTitle(p, kHeaderFields, page.PageHeader);
    page.Order = PageOrderFromText(p.PageOrder);
    // Must stay after SetDMPaper, as it replaces the size and works out the code again from it.
    // The stored size thus decides both: an A4 code stored with 100000 by 200000 ends as
    // kPaperUser, and with 215900 by 279400 as Letter. In the other order, a listed code would
    // overwrite a custom size.
    page.SetPageSize(QSize(p.PageSizeX, p.PageSizeY));
    page.ReverseTitlesOnEvenPages = p.ReverseTitlesOnEvenPages;
    page.ScaleFactor = p.ScaleFactor;
    page.Scale = ScaleModeFromText(p.ScaleMode);
    page.Orientation = OrientationFromText(p.Orientation);
    printer.ShowPageFooter = p.ShowPageFooter;
    printer.ShowPageHeader = p.ShowPageHeader;
    printer.ShrinkToPageWidth = p.ShrinkToPageWidth;
    printer.NumberFormat = PageNumberFormatFromText(p.PageNumberFormat);
    printer.TitleMode = ReportTitleModeFromText(p.ReportTitleMode);
}

// Reads the report without changing it, and fills the same fields that ApplyPrintSettings reads.
void CapturePrintSettings(const ReportSettings& printer, PrintSettings& p) {
    const PageLayout& page = printer.PrinterPage;
    p.CenterOnPageH = page.CenterOnPageH;
    p.CenterOnPageV = page.CenterOnPageV;
    // After ApplyPrintSettings this is the code found from the size, which may differ from the
    // code that was stored.
    p.DMPaper = page.DMPaper();
    p.FitToPagesByTall = page.FitToPagesByTall;
    p.FitToPagesByWide = page.FitToPagesByWide;
    p.Footer = page.Footer;
    p.GrayShading = page.GrayShading;
    p.Header = page.Header;
    p.MarginsBottom = page.Margins.Bottom;
    p.MarginsLeft = page.Margins.Left;
    p.MarginsRight = page.Margins.Right;
    p.MarginsTop = page.Margins.Top;
    p.MeasurementUnits = MeasurementUnitsToText(page.Units);
    CaptureTitle(page.PageFooter, kFooterFields, p);
    CaptureTitle(page.PageHeader, kHeaderFields, p);
    p.PageOrder = PageOrderToText(page.Order);
    // The size is stored as the page holds it, not turned for landscape; the orientation goes into
    // its own field below. Swapping the sides here would make the next lookup by size miss the
    // paper.
    p.PageSizeX = page.PageSize().width();
    p.PageSizeY = page.PageSize().height();
    p.ReverseTitlesOnEvenPages = page.ReverseTitlesOnEvenPages;
    p.ScaleFactor = page.ScaleFactor;
    p.ScaleMode = ScaleModeToText(page.Scale);
    p.Orientation = OrientationToText(page.Orientation);
    p.ShowPageFooter = printer.ShowPageFooter;
    p.ShowPageHeader = printer.ShowPageHeader;
    p.ShrinkToPageWidth = printer.ShrinkToPageWidth;
    p.PageNumberFormat = PageNumberFormatToText(printer.NumberFormat);
    p.ReportTitleMode = ReportTitleModeToText(printer.TitleMode);
}

} // namespace merlow::printing
