// Page furniture and the arrangement of pages: numbering styles, reversed
// titles, centring, grey shading, and the order of pages of wide content.

#include "printing/PrintProfile.h"
#include "printing/internal/PageNumbers.h"
#include "richtext/RtfReader.h"
#include "printing/SummaryPrint.h"
#include "tests/printing/PdfReadBack.h"
#include "tests/summary/SummaryFixture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::richtext;
using namespace merlow::printing;
using namespace merlow::summary;

namespace {

// Prints doc_ to a PDF and reads the result back with poppler's tools. Each Print() writes the
// same out.pdf, so whatever a test needs from one print has to be read before the next.
class PrintPagesTest : public testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp leaves the test body unrun, so the tests need not ask for the tools
        // themselves.
        SKIP_WITHOUT_PDF_TOOLS();
        // Fixes face and size, as the number of lines on a page and the width of words depend on
        // them.
        doc_.setDefaultFont(QFont("DejaVu Sans", 10));
    }
    // The report as the summary prepares it with the stored defaults, in
    // adjust mode at 100 %, then changed by `adjust`; pages `from` to `to`.
    int Print(const std::function<void(PrintReport&)>& adjust, int from = 0, int to = 0) {
        PrintReport report;
        report.SetDocument(&doc_);
        PreparePrint(report, DefaultPrintProfile(), false);
        // The default profile fits everything on one page by one; adjust mode lets the text run
        // over as many pages as it needs. It is set before `adjust` runs, so a test can still
        // choose fit mode.
        report.Settings.PrinterPage.Scale = ScaleMode::Adjust;
        adjust(report);
        QPdfWriter writer(Pdf());
        const int pages = report.Print(writer, from, to);
        // Kept because the report is gone when this returns; it belongs to the latest print only.
        error_ = report.Error();
        return pages;
    }
    void Lines(int count, const QString& text) {
        QTextCursor c(&doc_);
        for (int i = 1; i <= count; ++i)
            c.insertText(text.arg(i, 3, 10, QChar('0')) + (i < count ? "\n" : ""));
    }
    // Gives the left edge of the first word that matches exactly, in points, or -1 if the page
    // does not have it. The tests use the sign to ask whether a word is on a page at all.
    double Left(int page, const QString& word) const {
        for (const PdfWord& w : PdfPageWords(Pdf(), page))
            if (w.text == word)
                return w.box.left();
        return -1;
    }
    QString Pdf() const { return dir_.filePath("out.pdf"); }

    QTemporaryDir dir_;
    QTextDocument doc_;
    QString error_;
};

// 72 points and 25.4 mm both make an inch, so a millimetre is about 2.835 points.
constexpr double kPointsPerMm = 72 / 25.4;

} // namespace

TEST(PageNumbers, EveryStyle) {
    struct Case {
        int number;
        PageNumberFormat format;
        const char* text;
    };
    // Letters go on like spreadsheet columns: after z (26) comes aa (27), and 53 = 2 * 26 + 1
    // gives BA. Zero has no Roman form and is printed as a digit.
    const Case cases[] = {
        {12, PageNumberFormat::Numeral, "12"},    {1, PageNumberFormat::Chars, "a"},
        {26, PageNumberFormat::Chars, "z"},       {27, PageNumberFormat::Chars, "aa"},
        {53, PageNumberFormat::UpperChars, "BA"}, {4, PageNumberFormat::Roman, "iv"},
        {14, PageNumberFormat::Roman, "xiv"},     {1994, PageNumberFormat::UpperRoman, "MCMXCIV"},
        {0, PageNumberFormat::UpperRoman, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPageNumber(c.number, c.format), c.text) << c.number;
    // Each occurrence of a field is replaced, and the total takes the same style as the page
    // number: 3 becomes c, 9 becomes i.
    EXPECT_EQ(ReplacePageFields("[Page #]/[Total Pages] [Page #]", 3, 9, PageNumberFormat::Chars), "c/i c");
}

TEST_F(PrintPagesTest, EvenPagesSwapTheTitlesSidesWhenAsked) {
    Lines(120, "Line %1");
    // The run without swapping shows that page 2 otherwise keeps the order of page 1.
    for (bool reversed : {false, true}) {
        const int pages = Print([&](PrintReport& r) {
            PageLayout& p = r.Settings.PrinterPage;
            r.Settings.ShowPageHeader = true;
            p.ReverseTitlesOnEvenPages = reversed;
            p.PageHeader.LeftTitle = {"West"};
            p.PageHeader.RightTitle = {"East"};
        });
        // The loop reads page 2, the first even page.
        ASSERT_GE(pages, 2);
        for (int page = 1; page <= 2; ++page) {
            const bool swapped = reversed && page == 2;
            EXPECT_EQ(Left(page, "West") < Left(page, "East"), !swapped) << page;
            // The footer comes with the prepared report: "Printed" is in its left part and "Page"
            // in its right, and the swap must reach it as well as the header.
            EXPECT_EQ(Left(page, "Printed") < Left(page, "Page"), !swapped) << page;
        }
    }
}

TEST_F(PrintPagesTest, ShortContentCentresOnThePage) {
    doc_.setPlainText("Middle");
    Print([](PrintReport& r) {
        r.Settings.PrinterPage.CenterOnPageH = true;
        r.Settings.PrinterPage.CenterOnPageV = true;
        // Without the footer the body is the only word on the page, which the size check below
        // relies on.
        r.Settings.ShowPageFooter = false;
    });
    const QList<PdfWord> words = PdfPageWords(Pdf(), 1);
    ASSERT_EQ(words.size(), 1);
    // The body lies between the margins: 21.4 to 210 - 12.7 across, 18.3 to 297 - 12.7 down.
    EXPECT_NEAR(words[0].box.center().x(), (21.4 + 210 - 12.7) / 2 * kPointsPerMm, 2);
    // (18.3 + 297 - 12.7) / 2 = 151.3 mm, about 429 points. The middle of the sheet would be 148.5
    // mm, about 421 points, which the tolerance of 3 keeps apart.
    EXPECT_NEAR(words[0].box.center().y(), (18.3 + 297 - 12.7) / 2 * kPointsPerMm, 3);
}

TEST_F(PrintPagesTest, GreyShadingPrintsNoColour) {
    ReadRtf(WriteSummaryBytes(DefaultCalibration("fwd"), DefaultCalibration("ref")), doc_);
    const auto colouredPixels = [&] {
        // 40 dots to the inch makes A4 about 331 by 468 pixels, enough to find colour and quick to
        // go through.
        const QImage image = PdfPageImage(Pdf(), 1, 40).convertToFormat(QImage::Format_RGB32);
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // A grey pixel has equal red, green and blue. The comparison adds one for a pixel
                // whose channels lie more than 16 apart, so slight deviations do not count.
                coloured += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 16;
            }
        return coloured;
    };
    // The plain print comes first to show that the count finds colour on this page; without it,
    // zero below would prove little.
    Print([](PrintReport&) {});
    EXPECT_GT(colouredPixels(), 100) << "the summary is in colour";
    Print([](PrintReport& r) {
        r.Settings.PrinterPage.GrayShading = true;
        // The footer is drawn apart from the document, so it gets a colour of its own to lose.
        r.Settings.PrinterPage.PageFooter.Font.Color = 0x0000FF; // red
    });
    EXPECT_EQ(colouredPixels(), 0);
}

TEST_F(PrintPagesTest, WideContentTilesInPageOrderOrShrinksToTheWidth) {
    // Lines that never wrap, half as wide again as the body of an A4 page.
    QPdfWriter probe(dir_.filePath("probe.pdf"));
    // The A4 body is 210 - 21.4 - 12.7 = 175.9 mm wide, here in the probe's units. The probe
    // writes no page; it lends its resolution to the font metrics.
    const double body = (210 - 21.4 - 12.7) / 25.4 * probe.logicalDpiX();
    const QFontMetricsF metrics(doc_.defaultFont(), &probe);
    QString wide = "W%1";
    // Grows the line a word at a time until it is at least one and a half bodies wide. Its start
    // then falls on the first page across and its end on the second, without needing a third.
    while (metrics.horizontalAdvance(wide + " E000") < 1.5 * body)
        wide += " filler";
    Lines(150, wide + " E%1");
    // The cursor selects the whole document, so the lines must be in place already. Were they
    // allowed to break, they would fit the body and no page would lie beside another.
    QTextCursor all(&doc_);
    all.select(QTextCursor::Document);
    QTextBlockFormat nowrap;
    nowrap.setNonBreakableLines(true);
    all.mergeBlockFormat(nowrap);

    const auto print = [&](PageOrder order, bool shrink) {
        return Print([&](PrintReport& r) {
            r.Settings.PrinterPage.Order = order;
            r.Settings.ShrinkToPageWidth = shrink;
        });
    };
    const int pages = print(PageOrder::OverThenDown, false);
    ASSERT_GE(pages, 4);
    ASSERT_EQ(pages % 2, 0) << "two pages wide";
    EXPECT_GE(Left(1, "W001"), 0);
    EXPECT_GE(Left(2, "E001"), 0) << "over, then down";
    // "W001" begins the line and "E001" ends it, so with two pages across they never share a page
    // at full size.
    EXPECT_LT(Left(2, "W001"), 0);
    EXPECT_EQ(print(PageOrder::DownThenOver, false), pages);
    EXPECT_GE(Left(1, "W001"), 0);
    EXPECT_LT(Left(2, "E001"), 0) << "down, then over";
    // Going down first, the left-hand pages take the first half of the numbers and the right-hand
    // ones follow: of 8 pages, page 5 is the top right one.
    EXPECT_GE(Left(pages / 2 + 1, "E001"), 0);

    const int shrunk = print(PageOrder::OverThenDown, true);
    // Shrinking leaves one page across instead of two, and the smaller lines also take up less
    // height.
    EXPECT_LT(shrunk, pages);
    EXPECT_GE(Left(1, "W001"), 0);
    EXPECT_GT(Left(1, "E001"), Left(1, "W001")) << "a whole line on one page";

    // Fitted to three pages tall: one page wide shrinks the lines to the
    // width, two pages wide keeps them at full size across two pages.
    for (const int wide : {1, 2}) {
        Print([&](PrintReport& r) {
            r.Settings.PrinterPage.Scale = ScaleMode::Fit;
            r.Settings.PrinterPage.FitToPagesByWide = wide;
            r.Settings.PrinterPage.FitToPagesByTall = 3;
            // Off, so that only the number of pages to fit to can make the lines smaller.
            r.Settings.ShrinkToPageWidth = false;
        });
        // The end of the first line tells the two apart: on page 1 if the line was shrunk to one
        // page, on page 2 if it runs on to the page beside it.
        EXPECT_EQ(Left(1, "E001") >= 0, wide == 1) << wide << " pages wide";
        EXPECT_EQ(Left(2, "E001") >= 0, wide == 2) << wide << " pages wide";
    }
}

TEST_F(PrintPagesTest, OnlyThePagesOfTheRangePrint) {
    Lines(200, "Line %1");
    // The number of pages depends on the font, so the ranges and texts below are built from it.
    const int all = Print([](PrintReport&) {});
    ASSERT_GE(all, 3);
    // Both ends of the range are included, and Print returns the pages it printed, not those the
    // report has.
    EXPECT_EQ(Print([](PrintReport&) {}, 2, 3), 2);
    EXPECT_EQ(ReadPdfInfo(Pdf()).pages, 2);
    EXPECT_TRUE(PdfPageText(Pdf(), 1).contains(QString("Page 2 of %1").arg(all))) << "pages keep their numbers";
    EXPECT_TRUE(PdfPageText(Pdf(), 2).contains(QString("Page 3 of %1").arg(all)));
    EXPECT_EQ(Print([](PrintReport&) {}, all, all + 5), 1) << "a range past the end stops at the last page";
    // A range that begins after the last page is not cut back but prints nothing, and the error
    // tells how many pages there are.
    EXPECT_EQ(Print([](PrintReport&) {}, all + 1, all + 2), 0);
    EXPECT_TRUE(error_.contains(QString("%1 page(s)").arg(all))) << error_.toStdString();
}

// A page that leaves nothing to print on lays out no page, and says why.
TEST_F(PrintPagesTest, NoPrintableAreaIsRefusedWithItsReason) {
    doc_.setPlainText("Body");
    struct Case {
        const char* name;
        std::function<void(PageLayout&)> change;
        // Part of the message expected, as the rest carries measurements.
        const char* reason; // empty: it prints
    } cases[] = {
        {"A4 as it is", [](PageLayout&) {}, ""},
        {"200 mm left margin", [](PageLayout& p) { p.Margins.Left = 200000; }, "left and right margins"},
        {"top and bottom meet", [](PageLayout& p) { p.Margins.Top = p.Margins.Bottom = 150000; },
         "top and bottom margins"},
        {"landscape A5 with 103 mm sides",
         [](PageLayout& p) {
             // A5 is 148 mm wide upright and 210 mm on its side. The reason must name the width of
             // the page as turned.
             p.SetDMPaper(kPaperA5);
             p.Orientation = PageOrientation::Landscape;
             p.Margins.Left = p.Margins.Right = 103000;
         },
         "which is 210.0 mm wide"},
        {"paper of 100 m", [](PageLayout& p) { p.SetPageSize(QSize(100000000, 150000000)); }, "at most 2000.0 mm"},
        {"paper of no size", [](PageLayout& p) { p.SetPageSize(QSize(0, 297000)); }, "more than 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int pages = Print([&](PrintReport& r) { c.change(r.Settings.PrinterPage); });
        // A page count of zero and a reason go together: the one case without a reason has to
        // print.
        EXPECT_EQ(pages > 0, *c.reason == 0);
        EXPECT_TRUE(error_.contains(QLatin1String(c.reason))) << error_.toStdString();
        // The same change on a layout of its own must give, word for word, the text that Print()
        // reported, so a caller can ask for the reason without printing.
        PageLayout page;
        c.change(page);
        EXPECT_EQ(NoPrintableAreaReason(page), error_);
    }
}

TEST_F(PrintPagesTest, FooterPartsTakeTheirAlignmentAndFont) {
    doc_.setPlainText("Body");
    const auto footerWords = [&] {
        // A word that occurs twice keeps the box of its last occurrence, so this suits only words
        // that are on the page once.
        QMap<QString, QRectF> boxes;
        for (const PdfWord& w : PdfPageWords(Pdf(), 1))
            boxes[w.text] = w.box;
        return boxes;
    };
    // A band 20 mm tall: from the bottom margin (25 mm) to 5 mm above the edge.
    const auto band = [](PrintReport& r) {
        r.Settings.PrinterPage.Margins.Bottom = 25000;
        r.Settings.PrinterPage.Footer = 5000;
        r.Settings.PrinterPage.PageFooter.LeftTextAlignY = TextAlignY::Top;
        r.Settings.PrinterPage.PageFooter.RightTextAlignY = TextAlignY::Bottom;
        r.Settings.PrinterPage.PageFooter.CenterTitle = {"Mid"};
        r.Settings.PrinterPage.PageFooter.CenterTextAlignY = TextAlignY::CenterY;
    };
    Print(band);
    // A copy, as the second print overwrites the file it was read from.
    QMap<QString, QRectF> small = footerWords();
    EXPECT_NEAR(small["Printed"].top(), (297 - 25) * kPointsPerMm, 2);
    EXPECT_NEAR(small["Page"].bottom(), (297 - 5) * kPointsPerMm, 2);
    // The band runs from 272 to 292 mm down the sheet, so its middle is at 282 mm, which is 297 -
    // 15.
    EXPECT_NEAR(small["Mid"].center().y(), (297 - 15) * kPointsPerMm, 2);
    EXPECT_NEAR(small["Mid"].center().x(), (21.4 + 210 - 12.7) / 2 * kPointsPerMm, 2);

    Print([&](PrintReport& r) {
        // Each print starts again from the stored defaults, so the band has to be set up once
        // more.
        band(r);
        r.Settings.PrinterPage.PageFooter.Font.SetSize(16);
    });
    const QMap<QString, QRectF> big = footerWords();
    // 16 points against the default footer's 8.
    EXPECT_NEAR(big["Printed"].height() / small["Printed"].height(), 2.0, 0.15);
    // The bottom-aligned part keeps its lower edge and grows upward.
    EXPECT_NEAR(big["Page"].bottom(), (297 - 5) * kPointsPerMm, 2);
}

TEST_F(PrintPagesTest, TheReportTitlePrintsAsItsModeSays) {
    Lines(120, "Line %1");
    const auto print = [&](ReportTitleMode mode, const QString& title) {
        return Print([&](PrintReport& r) {
            r.Settings.TitleMode = mode;
            r.Settings.ReportTitle = title;
        });
    };
    // An empty title prints nothing even in a mode that asks for one. The page count makes sure
    // that there is a page 2 to look at further down.
    ASSERT_GE(print(ReportTitleMode::OnFirstPage, {}), 2);
    EXPECT_FALSE(PdfPageText(Pdf(), 1).contains("Bench report")) << "the summary has none";
    print(ReportTitleMode::OnFirstPage, "Bench report");
    // pdftotext pads the text with spaces and line breaks to keep its layout. simplified() reduces
    // them to single spaces, so the title can be seen directly before the first line.
    EXPECT_TRUE(PdfPageText(Pdf(), 1).simplified().startsWith("Bench report Line 001"));
    EXPECT_FALSE(PdfPageText(Pdf(), 2).contains("Bench report"));
    // The title is still set, so its absence is due to the mode alone.
    print(ReportTitleMode::None, "Bench report");
    EXPECT_FALSE(PdfPageText(Pdf(), 1).contains("Bench report"));
}
