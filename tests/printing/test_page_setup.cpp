// The page setup dialog: what it is given comes back unchanged unless the
// user changes it, and each control writes the setting it stands for.
#include "printing/internal/LengthBox.h"
#include "printing/internal/PageSetupBindings.h"
#include "printing/internal/TitleEditor.h"
#include "printing/PageSetupDialog.h"
#include "printing/PrintProfile.h"
#include "tests/printing/PageSetupFinder.h"
#include "tests/support/UiHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::printing;

namespace {

// For dialogs whose boxes the test does not look at.
merlow::MessageHandler NoBoxes() {
    // Answers Ok to whatever is asked and records nothing, so a message can neither hold up a test
    // nor be noticed by it. RefusesAPageWithNothingToPrintOn needs to see its messages and takes
    // the fixture's Boxes() instead.
    return [](const merlow::MessageRequest&) { return merlow::MessageAnswer::Ok; };
}

// Values the controls cannot show exactly or at all: lengths that inches
// round, a pixel height that is no whole point size, a negative colour,
// numbers beyond the boxes' ranges, an uninstalled font, an empty line.
ReportSettings Awkward() {
    // Starts from the default settings, so what is not set below keeps its default and is compared
    // along with the rest.
    ReportSettings s;
    PageLayout& page = s.PrinterPage;
    page.Units = MeasurementUnits::Inches;
    // Lengths count thousandths of a millimetre. 21401 is 0.84256 in; a box showing 0.843 in would
    // read back as 21412, so a margin must not be taken from its box unless the user changed it.
    page.Margins = {21401, 18299, 12703, 12697};
    page.Header = 6101;
    page.Footer = 6349;
    page.SetPageSize(QSize(215001, 279399));
    page.ScaleFactor = 5000;
    page.FitToPagesByWide = 0;
    page.Scale = ScaleMode::Adjust;
    page.PageHeader.Font.Name = QStringLiteral("No Such Font");
    // At 96 pixels to the inch, 13 pixels are 13 * 72 / 96 = 9.75 points. A control that counts
    // whole points cannot return that, so the height has to survive beside the size it shows.
    page.PageHeader.Font.SetHeight(-13);
    page.PageHeader.Font.Color = -16777201;
    page.PageHeader.Font.Charset = 204;
    page.PageHeader.Font.Pitch = FontPitch::Fixed;
    // One empty line is not the same as no lines, though a text box looks empty for both. Emptying
    // a box gives an empty list (see the last case of EachControlWritesItsSetting), so this list
    // comes back only if an untouched box is not read.
    page.PageHeader.LeftTitle = {QString()};
    page.PageHeader.CenterTitle = {QStringLiteral("one"), QString(), QStringLiteral("[Page #]")};
    page.PageFooter.RightTitle = {QStringLiteral("Page [Page #] of [Total Pages]")};
    page.PageFooter.LeftTextAlignY = TextAlignY::CenterY;
    s.NumberFormat = PageNumberFormat::Roman;
    // The stored print profile holds neither the selection flag nor the report title, yet the
    // dialog has to hand both back.
    s.SelectionOnly = true;
    s.ReportTitle = QStringLiteral("kept");
    return s;
}

} // namespace

// Runs with plain defaults and with Awkward(), comparing the whole settings, so one control that
// rounds or clamps a value nobody edited is enough to fail it.
TEST(PageSetup, UntouchedDialogGivesBackWhatItGot) {
    for (const ReportSettings& given : {ReportSettings(), Awkward()}) {
        PageSetupDialog dialog(given, NoBoxes());
        // Checked before anything is touched: a difference here comes from filling the controls,
        // one at the end of the loop from visiting the tabs or switching units.
        EXPECT_EQ(dialog.Result(), given);
        // Looking at every tab and switching the units back and forth is no change either.
        for (int i = 0; i < Controls(dialog).Tabs->count(); ++i)
            Controls(dialog).Tabs->setCurrentIndex(i);
        // Going to the next entry, with the last wrapping round to the first, makes a real change
        // whichever units were given; setting the index already current would emit no change
        // signal and test nothing.
        const int units = Controls(dialog).Units->currentIndex();
        Controls(dialog).Units->setCurrentIndex((units + 1) % Controls(dialog).Units->count());
        Controls(dialog).Units->setCurrentIndex(units);
        EXPECT_EQ(dialog.Result(), given);
    }
}

// The stored profile names the control of each value it lets the user edit;
// the dialog has every one, and every choice list holds the value's texts.
TEST(PageSetup, EveryControlTheProfileNamesIsThere) {
    // Walks the profile's table rather than a list kept here, so a value added there with a
    // control name is looked for without changing the loop.
    PageSetupDialog dialog(DefaultPrintProfile(), NoBoxes());
    int named = 0;
    for (const PrintValue& value : PrintProfileValues()) {
        // An empty name marks a value the dialog offers no control for; such values are left out
        // of the count below.
        if (value.shownBy.isEmpty())
            continue;
        ++named;
        // The lookup goes by object name and accepts any class of object, so renaming a control in
        // the dialog without its table entry fails here.
        QObject* control = dialog.findChild<QObject*>(value.shownBy);
        ASSERT_NE(control, nullptr) << value.name.toStdString();
        // Only fixed lists have to hold every choice; an editable one also takes typed text.
        // findData compares the data stored with each entry, so it is the stored text that must be
        // present, not the label shown.
        if (auto* list = qobject_cast<QComboBox*>(control); list && !list->isEditable()) {
            for (const auto& [text, label] : value.choices)
                EXPECT_GE(list->findData(text), 0) << value.name.toStdString() << " " << text.toStdString();
        }
    }
    // Guards against a table that has lost its control names, for which the loop would check
    // nothing and pass. Variant() in the profile tests sets 45 values; without two charsets, two
    // pitches and two pixel heights, 39 remain. A new value with a control changes this number.
    EXPECT_EQ(named, 39) << "all but the charsets, pitches and pixel heights";
}

// Each case edits a fresh dialog through its controls and makes the matching change to a copy of
// the settings it was given. Because the whole settings are compared, a control that writes its
// own value but disturbs another fails too.
TEST(PageSetup, EachControlWritesItsSetting) {
    using Edit = std::function<void(PageSetupDialog&)>;
    using Expect = std::function<void(ReportSettings&)>;
    struct Case {
        // Shown by SCOPED_TRACE, since a failed comparison of whole settings does not tell which
        // case it belongs to.
        const char* name;
        Edit edit;
        // Applied to a copy of `given`, so it states only what differs from it.
        Expect expect;
    };
    const Case cases[] = {
        {"landscape", [](PageSetupDialog& d) { SelectChoice(Controls(d).Orientation, "poLandscape"); },
         [](ReportSettings& s) { s.PrinterPage.Orientation = PageOrientation::Landscape; }},
        {"left margin in millimetres", [](PageSetupDialog& d) { Controls(d).MarginLeft->setValue(30.0); },
         [](ReportSettings& s) { s.PrinterPage.Margins.Left = 30000; }},
        {"top margin in inches, others kept",
         [](PageSetupDialog& d) {
             // The units have to change first, because setValue counts in the units on show: 1.0
             // is then one inch, 25400 thousandths of a millimetre, and not 1000.
             SelectChoice(Controls(d).Units, "muInches");
             Controls(d).MarginTop->setValue(1.0);
         },
         [](ReportSettings& s) {
             // The other three margins are missing here on purpose: showing them in inches must
             // not round what is stored.
             s.PrinterPage.Units = MeasurementUnits::Inches;
             s.PrinterPage.Margins.Top = 25400;
         }},
        {"footer distance", [](PageSetupDialog& d) { Controls(d).FooterDistance->setValue(10.5); },
         [](ReportSettings& s) { s.PrinterPage.Footer = 10500; }},
        {"A3 paper", [](PageSetupDialog& d) { SelectChoice(Controls(d).Paper, QString::number(kPaperA3)); },
         [](ReportSettings& s) { s.PrinterPage.SetDMPaper(kPaperA3); }},
        {"typed width", [](PageSetupDialog& d) { Controls(d).PaperWidth->setValue(200.0); },
         [](ReportSettings& s) { s.PrinterPage.SetPageSize(QSize(200000, 297000)); }},
        {"centred both ways",
         [](PageSetupDialog& d) {
             Controls(d).CenterH->setChecked(true);
             Controls(d).CenterV->setChecked(true);
         },
         [](ReportSettings& s) { s.PrinterPage.CenterOnPageH = s.PrinterPage.CenterOnPageV = true; }},
        {"grey, down then over",
         [](PageSetupDialog& d) {
             Controls(d).GrayShading->setChecked(true);
             SelectChoice(Controls(d).Order, "poDownThenOver");
         },
         [](ReportSettings& s) {
             s.PrinterPage.GrayShading = true;
             s.PrinterPage.Order = PageOrder::DownThenOver;
         }},
        {"adjust to 50 %",
         [](PageSetupDialog& d) {
             Controls(d).Adjust->setChecked(true);
             Controls(d).ScaleFactor->setValue(50);
         },
         [](ReportSettings& s) {
             // A real change only because `given` is set to fit mode below.
             s.PrinterPage.Scale = ScaleMode::Adjust;
             s.PrinterPage.ScaleFactor = 50;
         }},
        {"fit 2 wide 3 tall, no shrink",
         [](PageSetupDialog& d) {
             Controls(d).FitWide->setValue(2);
             Controls(d).FitTall->setValue(3);
             Controls(d).ShrinkToWidth->setChecked(false);
         },
         [](ReportSettings& s) {
             // The scale mode is not mentioned because `given` is in fit mode already.
             s.PrinterPage.FitToPagesByWide = 2;
             s.PrinterPage.FitToPagesByTall = 3;
             s.ShrinkToPageWidth = false;
         }},
        {"numbering and titles",
         [](PageSetupDialog& d) {
             SelectChoice(Controls(d).NumberFormat, "pnfUpperRoman");
             SelectChoice(Controls(d).TitleMode, "tmNone");
             Controls(d).ReverseTitles->setChecked(true);
         },
         [](ReportSettings& s) {
             s.NumberFormat = PageNumberFormat::UpperRoman;
             s.TitleMode = ReportTitleMode::None;
             s.PrinterPage.ReverseTitlesOnEvenPages = true;
         }},
        {"header shown with lines at its centre, right part top-aligned",
         [](PageSetupDialog& d) {
             Controls(d).Header->Shown->setChecked(true);
             // Index 0 is the left part, 1 the centre and 2 the right, for the alignments as well.
             // The line break splits the text into two title lines, and [Page #] stays in the
             // setting as typed.
             Controls(d).Header->Text[1]->setPlainText("Calibration\n[Page #]");
             SelectChoice(Controls(d).Header->AlignY[2], "taBottom");
         },
         [](ReportSettings& s) {
             s.ShowPageHeader = true;
             s.PrinterPage.PageHeader.CenterTitle = {"Calibration", "[Page #]"};
             s.PrinterPage.PageHeader.RightTextAlignY = TextAlignY::Bottom;
         }},
        {"footer font",
         [](PageSetupDialog& d) {
             // Types the name instead of picking an entry, so the case does not depend on the list
             // offering this font.
             Controls(d).Footer->FontName->setEditText("DejaVu Sans");
             Controls(d).Footer->FontSize->setValue(12);
             Controls(d).Footer->Italic->setChecked(true);
             Controls(d).Footer->StrikeOut->setChecked(true);
             Controls(d).Footer->SetColor(0x0000FF);
         },
         [](ReportSettings& s) {
             PrintFont& font = s.PrinterPage.PageFooter.Font;
             font.Name = "DejaVu Sans";
             // Setting the size also sets the pixel height that belongs to it, -16 for 12 points,
             // so the dialog has to move both together to compare equal.
             font.SetSize(12);
             font.Style.italic = font.Style.strikeOut = true;
             // The low byte is red, so this is red and not blue.
             font.Color = 0x0000FF;
         }},
        {"footer hidden, its left text emptied",
         [](PageSetupDialog& d) {
             Controls(d).Footer->Shown->setChecked(false);
             Controls(d).Footer->Text[0]->setPlainText("");
         },
         [](ReportSettings& s) {
             s.ShowPageFooter = false;
             // Emptied text becomes a list without lines, not a list with one empty line.
             s.PrinterPage.PageFooter.LeftTitle.clear();
         }},
    };
    ReportSettings given;
    // Fit mode makes the "adjust to 50 %" case a change of mode as well as of number.
    given.PrinterPage.Scale = ScaleMode::Fit;
    // Gives the last case a text to empty. In the other cases it must come back as it is, leading
    // space included.
    given.PrinterPage.PageFooter.LeftTitle = {" Printed by MERLOW"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageSetupDialog dialog(given, NoBoxes());
        c.edit(dialog);
        ReportSettings expected = given;
        c.expect(expected);
        EXPECT_EQ(dialog.Result(), expected);
    }
}

// Follows the link both ways: a chosen paper fills in the size, and a typed size picks the paper
// it matches, or the custom entry if it matches none.
TEST(PageSetup, PaperAndSizeFollowEachOther) {
    PageSetupDialog dialog(ReportSettings(), NoBoxes());
    SelectChoice(Controls(dialog).Paper, QString::number(kPaperLetter));
    // The expected size comes from the page layout itself, so the dialog and the layout must agree
    // on what Letter measures.
    PageLayout letter;
    letter.SetDMPaper(kPaperLetter);
    EXPECT_EQ(Controls(dialog).PaperWidth->Length(), letter.PageSize().width());
    EXPECT_EQ(Controls(dialog).PaperHeight->Length(), letter.PageSize().height());
    Controls(dialog).PaperWidth->setValue(210.0);
    Controls(dialog).PaperHeight->setValue(297.0);
    // Looked at only after both edits, since 210 mm wide with Letter's height in between is not
    // A4.
    EXPECT_EQ(ChosenValue(Controls(dialog).Paper), kPaperA4);
    Controls(dialog).PaperWidth->setValue(100.0);
    // 100 by 297 mm is no listed paper, so the choice falls back to the custom entry.
    EXPECT_EQ(ChosenValue(Controls(dialog).Paper), kPaperUser);
    SelectChoice(Controls(dialog).Units, "muInches");
    EXPECT_EQ(Controls(dialog).PaperWidth->suffix(), " in");
    // 100 mm is 3.937 in; read back from a rounded 3.94 in it would be 100076. The length must
    // therefore not be recomputed from the number on show.
    EXPECT_EQ(Controls(dialog).PaperWidth->Length(), 100000);
}

// OK is refused while the page leaves nothing to print on, with the reason;
// once mended the dialog closes with the change.
TEST(PageSetup, RefusesAPageWithNothingToPrintOn) {
    // Its Boxes() handler notes each message in Messages, which lets the test count the refusals
    // and read their reasons.
    UiFixture ui;
    struct Case {
        const char* name;
        std::function<void(PageSetupDialog&)> edit;
        const char* reason;
    } cases[] = {
        {"200 mm left margin", [](PageSetupDialog& d) { Controls(d).MarginLeft->setValue(200.0); }, "left and right margins"},
        {"custom paper 30 mm tall",
         [](PageSetupDialog& d) {
             SelectChoice(Controls(d).Paper, QString::number(kPaperUser));
             Controls(d).PaperHeight->setValue(30.0);
         },
         "top and bottom margins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture serves both cases, so the first case's message has to go before messages are
        // counted again.
        ui.Messages.clear();
        PageSetupDialog dialog(ReportSettings(), ui.Boxes());
        // Without this the dialog would never be visible, and staying open after a refusal could
        // not be told from closing.
        dialog.show();
        c.edit(dialog);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        // Stops the test if no message came, because the next lines read the first one.
        ASSERT_EQ(ui.Messages.size(), 1);
        EXPECT_TRUE(ui.Messages[0].startsWith("Cannot use these page settings: "));
        EXPECT_TRUE(ui.Messages[0].contains(c.reason)) << ui.Messages[0].toStdString();
        // The same two steps mend either case: A4 replaces the custom sheet, and 25 mm replaces
        // the margin that was too wide.
        SelectChoice(Controls(dialog).Paper, QString::number(kPaperA4));
        Controls(dialog).MarginLeft->setValue(25.0);
        dialog.accept();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Still the one message from the refusal, so the second accept() raised none.
        EXPECT_EQ(ui.Messages.size(), 1);
    }
}

TEST(PageSetup, PagesCountInWordsAndTheProgramsTitleSidesAreReadOnly) {
    ReportSettings summary;
    // Marks a report whose left and right titles the program sets itself; the loop compares it
    // with one where the user may edit them.
    summary.TitleSidesFixed = true;
    for (const ReportSettings& given : {ReportSettings(), summary}) {
        PageSetupDialog dialog(given, NoBoxes());
        // One and two are used because the suffix has a singular and a plural, and text() includes
        // the suffix.
        Controls(dialog).FitWide->setValue(1);
        Controls(dialog).FitTall->setValue(2);
        EXPECT_EQ(Controls(dialog).FitWide->text(), "1 page wide");
        EXPECT_EQ(Controls(dialog).FitTall->text(), "2 pages tall");
        for (TitleEditor* title : {Controls(dialog).Header, Controls(dialog).Footer}) {
            EXPECT_EQ(title->Text[0]->isReadOnly(), given.TitleSidesFixed);
            EXPECT_EQ(title->Text[2]->isReadOnly(), given.TitleSidesFixed);
            // The centre part stays editable in both runs; only the sides are ever locked.
            EXPECT_FALSE(title->Text[1]->isReadOnly());
            // The dialog is never shown here, so isVisible() would be false in both runs.
            // isVisibleTo() asks whether the note would show if the editor did.
            EXPECT_EQ(title->FixedSidesNote->isVisibleTo(title), given.TitleSidesFixed);
        }
    }
}
