// The print block applied to a report and read back.

#include "printing/PrintProfiles.h"
#include "printing/PrintConfig.h"
#include "printing/PrintPage.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::printing;

namespace {

PrintSettings StoredDefaults() {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    PrintSettings print;
    ReadPrintSettings(PrintProfile::Summary, print);
    return print;
}

PrintSettings ApplyThenCapture(const PrintSettings& stored) {
    ReportSettings report;
    ApplyPrintSettings(stored, report);
    PrintSettings captured;
    CapturePrintSettings(report, captured);
    return captured;
}

// Profile k takes the k-th value of every enumeration (wrapping), and
// numbers, flags, fonts and paper that differ from profile to profile.
PrintSettings Variant(int k) {
    static const char* align[] = {"taTop", "taCenterY", "taBottom"};
    static const char* units[] = {"muDefault", "muInches", "muMillimeters"};
    static const char* pitch[] = {"fpDefault", "fpVariable", "fpFixed"};
    static const char* order[] = {"poOverThenDown", "poDownThenOver"};
    static const char* scale[] = {"smAdjust", "smFit"};
    static const char* title[] = {"tmNone", "tmOnFirstPage", "tmOnEveryTopPage"};
    static const char* orient[] = {"poPortrait", "poLandscape"};
    static const char* numbers[] = {"pnfNumeral", "pnfChars", "pnfUpperChars", "pnfRoman", "pnfUpperRoman"};
    static const char* styles[] = {"", "B", "IS", "BIUS", "U"};
    struct Paper { int32_t code, x, y; };
    static const Paper papers[] = {{9, 210000, 297000}, {1, 215900, 279400}, {8, 297000, 420000},
                                   {kPaperUser, 100000, 150000}, {5, 215900, 355600}};
    static const int32_t sizes[] = {8, 10, 12, 7, 36};
    PrintSettings p = StoredDefaults();
    p.CenterOnPageH = k % 2;
    p.CenterOnPageV = k % 3 == 1;
    p.DMPaper = papers[k].code;
    p.PageSizeX = papers[k].x;
    p.PageSizeY = papers[k].y;
    p.FitToPagesByTall = k + 1;
    p.FitToPagesByWide = 3 - k;
    p.Footer = 1000 * k;
    p.Header = 7000 + k;
    p.GrayShading = k % 2 == 0;
    p.MarginsBottom = 10000 + k, p.MarginsLeft = 20000 - k, p.MarginsRight = -k, p.MarginsTop = 30000 * k;
    p.MeasurementUnits = units[k % 3];
    p.PageFooterCenterTextAlignY = align[k % 3];
    p.PageFooterLeftTextAlignY = align[(k + 1) % 3];
    p.PageFooterRightTextAlignY = align[(k + 2) % 3];
    p.PageHeaderCenterTextAlignY = align[(k + 2) % 3];
    p.PageHeaderLeftTextAlignY = align[k % 3];
    p.PageHeaderRightTextAlignY = align[(k + 1) % 3];
    p.PageFooterFontCharset = 255 - k;
    p.PageHeaderFontCharset = k * 50;
    p.PageFooterFontColor = k == 1 ? -16777201 : 0x00FF8040 + k;
    p.PageHeaderFontColor = k == 2 ? int32_t(0x80000000) : k;
    // Height and size describe one font; a consistent pair reads back alike.
    p.PageFooterFontSize = sizes[k];
    p.PageFooterFontHeight = -((sizes[k] * 96 + 36) / 72);
    p.PageHeaderFontSize = sizes[4 - k];
    p.PageHeaderFontHeight = -((sizes[4 - k] * 96 + 36) / 72);
    p.PageFooterFontName = k % 2 ? "Courier New" : "DejaVu Sans";
    p.PageHeaderFontName = QString("Font %1").arg(k);
    p.PageFooterPitch = pitch[k % 3];
    p.PageHeaderPitch = pitch[(k + 1) % 3];
    p.PageFooterFontStyle = styles[k];
    p.PageHeaderFontStyle = styles[4 - k];
    p.PageOrder = order[k % 2];
    p.ReverseTitlesOnEvenPages = k % 2;
    p.ReportTitleMode = title[k % 3];
    p.ScaleFactor = 25 * (k + 1);
    p.ScaleMode = scale[k % 2];
    p.ShowPageFooter = k % 2 == 0;
    p.ShowPageHeader = k % 2;
    p.ShrinkToPageWidth = k % 3 == 0;
    p.Orientation = orient[(k + 1) % 2];
    p.PageNumberFormat = numbers[k];
    return p;
}

} // namespace

TEST(PrintApply, ApplyThenCaptureKeepsEveryValue) {
    const PrintSettings defaults = StoredDefaults();
    EXPECT_EQ(ApplyThenCapture(defaults), defaults);
    for (int k = 0; k < 5; ++k) {
        const PrintSettings p = Variant(k);
        const PrintSettings back = ApplyThenCapture(p);
        EXPECT_EQ(back, p) << "profile " << k;
        // Names the value that differs.
        for (const PrintSettingField& f : PrintSettingFields()) {
            if (auto m = std::get_if<QString PrintSettings::*>(&f.member)) {
                EXPECT_EQ(back.**m, p.**m) << f.name << " in profile " << k;
            } else if (auto n = std::get_if<int32_t PrintSettings::*>(&f.member)) {
                EXPECT_EQ(back.**n, p.**n) << f.name << " in profile " << k;
            } else if (auto b = std::get_if<bool PrintSettings::*>(&f.member)) {
                EXPECT_EQ(back.**b, p.**b) << f.name << " in profile " << k;
            }
        }
    }
}

TEST(PrintApply, StoredTextsAndNumbersAsTheReportSeesThem) {
    PrintSettings p = StoredDefaults();
    p.ScaleMode = "smfit";
    p.PageHeaderFontStyle = "BI";
    p.PageFooterFontStyle = "xBx";
    p.PageNumberFormat = "pnfroman";
    p.PageFooterFontCharset = 0x1FE;
    p.DMPaper = 1;             // Letter, then an explicit A4 size
    p.PageFooterFontHeight = -11;
    p.PageFooterFontSize = 12; // the size comes after the height and decides
    ReportSettings report;
    ApplyPrintSettings(p, report);
    const PageLayout& page = report.PrinterPage;
    EXPECT_EQ(page.Scale, ScaleMode::Adjust);
    EXPECT_EQ(page.PageHeader.Font.Style, (FontStyles{true, true, false, false}));
    EXPECT_EQ(page.PageFooter.Font.Style, (FontStyles{true, false, false, false}));
    EXPECT_EQ(report.NumberFormat, PageNumberFormat::Numeral);
    EXPECT_EQ(page.DMPaper(), kPaperA4);
    EXPECT_EQ(page.PageSize(), QSize(210000, 297000));
    EXPECT_EQ(page.PageFooter.Font.Size(), 12);

    PrintSettings captured;
    CapturePrintSettings(report, captured);
    EXPECT_EQ(captured.ScaleMode, "smAdjust");
    EXPECT_EQ(captured.PageFooterFontStyle, "B");
    EXPECT_EQ(captured.PageNumberFormat, "pnfNumeral");
    EXPECT_EQ(captured.PageFooterFontCharset, 0xFE);
    EXPECT_EQ(captured.PageFooterFontHeight, -16);
    EXPECT_EQ(captured.PageFooterFontSize, 12);

    captured.PageHeaderFontStyle = "bi";
    captured.PageNumberFormat = "pnfUpperRoman";
    captured.PageSizeX = 215900; // a Letter-sized page names Letter
    captured.PageSizeY = 279400;
    ApplyPrintSettings(captured, report);
    EXPECT_EQ(report.PrinterPage.PageHeader.Font.Style, FontStyles{});
    EXPECT_EQ(report.NumberFormat, PageNumberFormat::UpperRoman);
    EXPECT_EQ(report.PrinterPage.DMPaper(), kPaperLetter);
}
