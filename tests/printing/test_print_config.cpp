// The print profile: stored texts loaded onto a report and saved back.

#include "printing/PrintProfile.h"
#include "settings/KeyStore.h"
#include "settings/SectionStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace merlow;
using namespace merlow::printing;

namespace {

// A profile's values as stored, by name.
using Texts = std::map<QString, QString>;

// A store of its own for each profile written.
class ProfileStore {
public:
    // Writes the texts with one KeyStore and loads the report through a second one on the same
    // file, so the values have to pass through the file. The report starts out as plain
    // ReportSettings.
    ReportSettings Load(const Texts& stored) {
        // The counter gives each call a new file, so no value from an earlier profile can stand in
        // for one that was not written.
        const QString file = dir_.filePath(QStringLiteral("%1.conf").arg(++files_));
        settings::KeyStore key(file);
        for (const auto& [name, text] : stored)
            key.SetValue(SummaryPrintSection().name, name, text);
        // The second store reads the file, so the values must be written out before it is opened.
        EXPECT_TRUE(key.Flush());
        ReportSettings report;
        settings::KeyStore reread(file);
        settings::Load(reread, SummaryPrintSection(), report);
        return report;
    }
    // The way back: saves the report, then reads each value of the profile's table as text from a
    // fresh store. Load and Saved share the file counter and so never meet in one file.
    Texts Saved(const ReportSettings& report) {
        const QString file = dir_.filePath(QStringLiteral("%1.conf").arg(++files_));
        settings::KeyStore key(file);
        settings::Save(key, SummaryPrintSection(), report);
        EXPECT_TRUE(key.Flush());
        settings::KeyStore reread(file);
        Texts texts;
        // Goes by the table and not by what the file holds. A value that was not saved becomes
        // "(missing)", because an empty text is a proper value, as for a font without styles.
        for (const PrintValue& value : PrintProfileValues())
            texts[value.name] = reread.Value(SummaryPrintSection().name, value.name).value_or("(missing)");
        return texts;
    }

private:
    // Removes the files when the store goes out of scope.
    QTemporaryDir dir_;
    int files_ = 0;
};

Texts DefaultTexts() {
    Texts texts;
    // The preset is read without asking whether there is one, so each value in the table must have
    // it.
    for (const PrintValue& value : PrintProfileValues())
        texts[value.name] = *value.preset;
    return texts;
}

// Profile k takes the k-th text of every enumeration (wrapping), and
// numbers, flags, fonts and paper that differ from profile to profile.
Texts Variant(int k) {
    // k has to be 0 to 4. The papers, sizes, styles and number formats have five entries and are
    // indexed by k or 4 - k without wrapping; the shorter lists wrap by modulo. More profiles
    // would need longer tables.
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
    // Each code stands with its own size because a loaded size picks the paper again: code 1 with
    // A4's size would come back as A4. The custom sheet measures 100 by 150 mm.
    static const Paper papers[] = {{9, 210000, 297000}, {1, 215900, 279400}, {8, 297000, 420000},
                                   {kPaperUser, 100000, 150000}, {5, 215900, 355600}};
    static const int32_t sizes[] = {8, 10, 12, 7, 36};
    const auto n = [](int64_t v) { return QString::number(v); };
    Texts p = DefaultTexts();
    p["CenterOnPageH"] = n(k % 2);
    // Follows another pattern than the horizontal flag, so exchanging the two shows: profile 3
    // centres only horizontally, profile 4 only vertically.
    p["CenterOnPageV"] = n(k % 3 == 1);
    p["DMPaper"] = n(papers[k].code);
    p["PageSizeX"] = n(papers[k].x);
    p["PageSizeY"] = n(papers[k].y);
    p["FitToPagesByTall"] = n(k + 1);
    // Runs 3, 2, 1, 0, -1, and the right margin below runs from 0 to -4: zero and negative numbers
    // must come back as they were stored, not clamped.
    p["FitToPagesByWide"] = n(3 - k);
    p["Footer"] = n(1000 * k);
    p["Header"] = n(7000 + k);
    p["GrayShading"] = n(k % 2 == 0);
    p["MarginsBottom"] = n(10000 + k);
    p["MarginsLeft"] = n(20000 - k);
    p["MarginsRight"] = n(-k);
    p["MarginsTop"] = n(30000 * k);
    p["MeasurementUnits"] = units[k % 3];
    for (const char* part : {"Footer", "Header"}) {
        const QString page = QStringLiteral("Page") + part;
        // Shifts the header's choices against the footer's, so a value stored under the wrong part
        // is noticed. In profile 0 the footer's centre is taTop and the header's taBottom.
        const int shift = part[0] == 'H' ? 2 : 0;
        p[page + "CenterTextAlignY"] = align[(k + shift) % 3];
        p[page + "LeftTextAlignY"] = align[(k + 1 + shift) % 3];
        p[page + "RightTextAlignY"] = align[(k + 2 + shift) % 3];
        // The header takes the sizes and styles from the far end: 36 points against the footer's 8
        // in profile 0. Only in profile 2 do both get the same entry.
        const int size = part[0] == 'H' ? sizes[4 - k] : sizes[k];
        // Height and size describe one font; a consistent pair reads back alike.
        p[page + "FontSize"] = n(size);
        // Points to pixels at 96 to the inch, rounded to the nearest by adding half the divisor,
        // negative as heights are stored here: 10 points give (960 + 36) / 72 = 13, so -13. It
        // must round as the font does, which works out its height anew when the size is loaded.
        p[page + "FontHeight"] = n(-((size * 96 + 36) / 72));
        p[page + "Pitch"] = pitch[(k + shift) % 3];
        p[page + "FontStyle"] = styles[part[0] == 'H' ? 4 - k : k];
    }
    // Both charsets stay within 0 to 255, since only the low eight bits of a larger number survive
    // loading.
    p["PageFooterFontCharset"] = n(255 - k);
    p["PageHeaderFontCharset"] = n(k * 50);
    p["PageFooterFontColor"] = n(k == 1 ? -16777201 : 0x00FF8040 + k);
    // Profile 2 stores the smallest 32-bit number, -2147483648, and the footer has a negative
    // colour in profile 1. Both have to keep their sign.
    p["PageHeaderFontColor"] = n(k == 2 ? int32_t(0x80000000) : k);
    p["PageFooterFontName"] = k % 2 ? "Courier New" : "DejaVu Sans";
    p["PageHeaderFontName"] = QString("Font %1").arg(k);
    p["PageOrder"] = order[k % 2];
    p["ReverseTitlesOnEvenPages"] = n(k % 2);
    p["ReportTitleMode"] = title[k % 3];
    p["ScaleFactor"] = n(25 * (k + 1));
    p["ScaleMode"] = scale[k % 2];
    p["ShowPageFooter"] = n(k % 2 == 0);
    p["ShowPageHeader"] = n(k % 2);
    p["ShrinkToPageWidth"] = n(k % 3 == 0);
    p["Orientation"] = orient[(k + 1) % 2];
    p["PageNumberFormat"] = numbers[k];
    return p;
}

} // namespace

// Loads from a file without values and expects the built-in defaults, which must also save as the
// table's presets.
TEST(PrintProfile, WithoutAStoredProfileTheSummaryPrintsOnA4) {
    ProfileStore store;
    const ReportSettings r = store.Load({});
    EXPECT_EQ(r, DefaultPrintProfile());
    // The numbers are written out from here on because the comparison above would still hold if
    // the defaults themselves changed.
    const PageLayout& page = r.PrinterPage;
    EXPECT_EQ(page.DMPaper(), kPaperA4);
    EXPECT_EQ(page.PageSize(), QSize(210000, 297000));
    // Left comes first, then top, in thousandths of a millimetre: 21.4 and 18.3 mm.
    EXPECT_EQ(page.Margins, (PageMargins{21400, 18300, 12700, 12700}));
    EXPECT_EQ(page.Header, 6100);
    EXPECT_EQ(page.Footer, 6350);
    EXPECT_EQ(page.Orientation, PageOrientation::Portrait);
    EXPECT_EQ(page.Scale, ScaleMode::Fit);
    EXPECT_EQ(page.FitToPagesByWide, 1);
    EXPECT_EQ(page.FitToPagesByTall, 1);
    EXPECT_TRUE(r.ShrinkToPageWidth);
    EXPECT_TRUE(r.ShowPageFooter);
    EXPECT_FALSE(r.ShowPageHeader);
    EXPECT_EQ(page.PageFooter.Font.Name, "Times New Roman");
    EXPECT_EQ(page.PageFooter.Font.Size(), 8);
    // Belongs to the 8 points above: 8 * 96 / 72 = 10.67, rounded to 11 pixels.
    EXPECT_EQ(page.PageFooter.Font.Height(), -11);
    EXPECT_EQ(page.PageFooter.CenterTextAlignY, TextAlignY::Bottom);
    EXPECT_EQ(page.PageHeader.Font.Name, "Arial");
    EXPECT_EQ(page.PageHeader.Font.Style, (FontStyles{true, false, false, false}));
    EXPECT_EQ(page.PageHeader.LeftTextAlignY, TextAlignY::Top);
    EXPECT_EQ(r.TitleMode, ReportTitleMode::OnFirstPage);
    EXPECT_EQ(r.NumberFormat, PageNumberFormat::Numeral);
    // Saving what was loaded from nothing must give each preset text exactly, so the table's
    // presets and the report's defaults cannot drift apart.
    EXPECT_EQ(store.Saved(r), DefaultTexts());
}

TEST(PrintProfile, LoadThenSaveKeepsEveryValue) {
    ProfileStore store;
    for (int k = 0; k < 5; ++k) {
        const Texts p = Variant(k);
        const Texts back = store.Saved(store.Load(p));
        // Goes through the texts that were written. at() throws for a name the profile's table
        // does not have, so a misspelt key in Variant() fails the test instead of passing unseen.
        for (const auto& [name, text] : p)
            EXPECT_EQ(back.at(name), text) << name.toStdString() << " in profile " << k;
    }
}

// Texts match exactly or take their table's fallback; numbers that do not
// read take their default; later values override earlier ones.
TEST(PrintProfile, StoredTextsAndNumbersAsTheReportSeesThem) {
    ProfileStore store;
    Texts p = DefaultTexts();
    p["ScaleMode"] = "smfit";
    p["PageHeaderFontStyle"] = "BI";
    // Letters that name no style are passed over, and the B between them still counts.
    p["PageFooterFontStyle"] = "xBx";
    p["PageNumberFormat"] = "pnfroman";
    p["PageFooterCenterTextAlignY"] = "";
    p["ReportTitleMode"] = "x";
    // 0x1FE is 510, one bit too wide for a byte; the low eight bits leave 254, which is what is
    // saved below.
    p["PageFooterFontCharset"] = QString::number(0x1FE);
    p["DMPaper"] = "1"; // Letter, then an explicit A4 size
    p["PageFooterFontHeight"] = "-11";
    p["PageFooterFontSize"] = "12"; // the size comes after the height and decides
    p["MarginsTop"] = "abc";
    // A number must read as a whole: "12px" does not count as 12 but gives the default margin,
    // just as "abc" does.
    p["MarginsLeft"] = "12px";
    const ReportSettings report = store.Load(p);
    const PageLayout& page = report.PrinterPage;
    // The fallback for an unknown text is not the default for a missing value: scaling defaults to
    // Fit but falls back to Adjust, and the title mode defaults to OnFirstPage but falls back to
    // None.
    EXPECT_EQ(page.Scale, ScaleMode::Adjust);
    EXPECT_EQ(page.PageHeader.Font.Style, (FontStyles{true, true, false, false}));
    EXPECT_EQ(page.PageFooter.Font.Style, (FontStyles{true, false, false, false}));
    EXPECT_EQ(report.NumberFormat, PageNumberFormat::Numeral);
    EXPECT_EQ(page.PageFooter.CenterTextAlignY, TextAlignY::CenterY);
    EXPECT_EQ(report.TitleMode, ReportTitleMode::None);
    EXPECT_EQ(page.DMPaper(), kPaperA4);
    EXPECT_EQ(page.PageSize(), QSize(210000, 297000));
    EXPECT_EQ(page.PageFooter.Font.Size(), 12);
    EXPECT_EQ(page.Margins.Top, 18300);
    EXPECT_EQ(page.Margins.Left, 21400);

    // Saving writes what the report understood, not the texts it was given, so odd spellings are
    // gone after one round.
    Texts saved = store.Saved(report);
    EXPECT_EQ(saved["ScaleMode"], "smAdjust");
    EXPECT_EQ(saved["PageFooterFontStyle"], "B");
    EXPECT_EQ(saved["PageNumberFormat"], "pnfNumeral");
    EXPECT_EQ(saved["PageFooterCenterTextAlignY"], "taCenterY");
    EXPECT_EQ(saved["PageFooterFontCharset"], "254");
    // The stored -11 gave way to the height for 12 points: 12 * 96 / 72 = 16.
    EXPECT_EQ(saved["PageFooterFontHeight"], "-16");
    EXPECT_EQ(saved["PageFooterFontSize"], "12");

    // Style letters count only as capitals, so this gives no style at all.
    saved["PageHeaderFontStyle"] = "bi";
    saved["PageNumberFormat"] = "pnfUpperRoman";
    saved["PageSizeX"] = "215900"; // a Letter-sized page names Letter
    saved["PageSizeY"] = "279400";
    // The paper code in these texts is still the one for A4, so Letter can only come from the
    // size, which is applied after it.
    const ReportSettings again = store.Load(saved);
    EXPECT_EQ(again.PrinterPage.PageHeader.Font.Style, FontStyles{});
    EXPECT_EQ(again.NumberFormat, PageNumberFormat::UpperRoman);
    EXPECT_EQ(again.PrinterPage.DMPaper(), kPaperLetter);
}

// Copying the profile onto a report leaves what the profile does not hold.
TEST(PrintProfile, CopyingTouchesOnlyTheStoredValues) {
    ProfileStore store;
    // Title, selection flag and centre title are not part of the profile; they are filled in so
    // that a copy of the whole settings would wipe them.
    ReportSettings report;
    report.ReportTitle = QStringLiteral("kept");
    report.SelectionOnly = true;
    report.PrinterPage.PageHeader.CenterTitle = {QStringLiteral("centre")};
    // A profile far from the defaults, so that a value the copy forgets differs from the report's
    // own.
    const ReportSettings profile = store.Load(Variant(3));
    CopyPrintProfile(profile, report);
    // Compares saved texts and not the settings themselves, which must differ in the three values
    // kept.
    EXPECT_EQ(store.Saved(report), store.Saved(profile));
    EXPECT_EQ(report.ReportTitle, "kept");
    EXPECT_TRUE(report.SelectionOnly);
    EXPECT_EQ(report.PrinterPage.PageHeader.CenterTitle, QStringList{"centre"});
}
