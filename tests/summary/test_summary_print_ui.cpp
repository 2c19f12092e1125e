// The summary editor's printing offscreen: the information window, the
// question after the preview and what it stores, the page setup, and what
// reaches the printer.
#include "base/ProgramFolders.h"
#include "printing/PrintProfile.h"
#include "help/HtmlHelp.h"
#include "help/HelpViewer.h"
#include "config/ProgramSettings.h"
#include "printing/internal/LengthBox.h"
#include "printing/internal/PageSetupBindings.h"
#include "printing/PageSetupDialog.h"
#include "tests/printing/PageSetupFinder.h"
#include "printing/PrintInfoDialog.h"
#include "printing/SummaryPrint.h"
#include "summary/SummaryEditor.h"
#include "tests/summary/CupsServer.h"
#include "tests/summary/EditorControls.h"
#include "tests/printing/PdfReadBack.h"
#include "tests/support/UiHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

#include <gtest/gtest.h>

#include <cups/cups.h>

using namespace merlow;
using namespace merlow::config;
using namespace merlow::printing;
using namespace merlow::summary;

namespace {

// Compared character for character, both when answering the question and when checking the
// messages, so the space before the question mark counts. If the editor's wording changes, this
// has to change with it.
const QString kQuestion = QStringLiteral("Do you want to save your changes as defaults for this workstation ?");

// A file that is missing or cannot be opened reads as empty, so a test that needs the store to
// exist has to check for content as well.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A test sets what the dialogs would answer through the seams, triggers a tool button, and then
// looks at the messages, the report's settings, the printed PDF or the store. The editor never
// writes the store in these tests: it leaves a profile in KeptPrintSettings and the test saves it
// with StoreWhatTheEditorKept.
struct SummaryPrintTest : testing::Test, UiFixture {
    SummaryPrintTest() : help(nullptr) { OpenEditor(); }
    // The editor as the main window opens it: with the stored summary profile.
    void OpenEditor() {
        // The profile is handed over when the editor is built, so a later change in the store
        // needs a new editor. Functions a test has already put into the seams stay in force,
        // because the new editor gets the same object. The text goes back to the three words, in
        // which "beta" lies between positions 6 and 10.
        SummaryEditorSettings settings;
        settings.Print = StoredSettings().SummaryPrint;
        editor = std::make_unique<SummaryEditor>(settings, help, Boxes(), nullptr, seams);
        editor->Editor->setPlainText(QStringLiteral("alpha beta gamma"));
    }
    // What the main window does with a profile the editor kept.
    void StoreWhatTheEditorKept() {
        // After No there is no kept profile and the file is not touched, which lets a test compare
        // the store byte for byte.
        if (editor->KeptPrintSettings) {
            // Starts from the settings as stored now, so that the summary profile is the one part
            // that differs in what is saved.
            ProgramSettings settings = StoredSettings();
            settings.SummaryPrint = *editor->KeptPrintSettings;
            EXPECT_TRUE(Store().Save(settings, Stored::SummaryPrint));
        }
    }
    // Answers the question after the preview, and counts it.
    void AnswerQuestion(MessageAnswer answer) {
        // The answer is captured by value because the handler runs long after this method has
        // returned. Other messages, such as the warning about margins, get a plain Ok and do not
        // use up the answer.
        Recorder.AnswerWith([answer](const MessageRequest& r) {
            if (r.text != kQuestion)
                return MessageAnswer::Ok;
            EXPECT_EQ(r.buttons, MessageButtons::YesNo);
            EXPECT_EQ(r.icon, MessageIcon::Question);
            return answer;
        });
    }
    // A stored summary profile at full size, not fitted to one page.
    void StoreAdjustedToFullSize() {
        // Call this before setting a long text: it ends in OpenEditor, which replaces the editor
        // and its text. Without it the 300 lines would not be sure to run over several pages.
        StoreProfile([](ReportSettings& p) { p.PrinterPage.Scale = ScaleMode::Adjust; });
    }
    // Changes the stored summary profile and opens the editor afresh with it.
    void StoreProfile(const std::function<void(ReportSettings&)>& change) {
        // Read, change, save, reopen: the change works on the profile already stored, so fields it
        // leaves alone keep their stored values.
        ProgramSettings settings = StoredSettings();
        change(settings.SummaryPrint);
        EXPECT_TRUE(Store().Save(settings, Stored::SummaryPrint));
        OpenEditor();
    }
    // A stored summary profile with some values away from their defaults.
    ReportSettings StoreProfile() {
        // Filled inside the change, after the last assignment, so the caller gets exactly the
        // profile that was saved, untouched fields included. The change runs before StoreProfile
        // returns, so capturing the local by reference holds.
        ReportSettings stored;
        StoreProfile([&](ReportSettings& p) {
            // Lengths are in thousandths of a millimetre: 25000 is 25 mm.
            p.PrinterPage.Margins.Left = 25000;
            p.NumberFormat = PageNumberFormat::UpperRoman;
            p.PrinterPage.Scale = ScaleMode::Adjust;
            p.PrinterPage.ScaleFactor = 80;
            p.PrinterPage.PageHeader.Font.Style = {true, true, false, false};
            p.ShowPageHeader = true;
            stored = p;
        });
        return stored;
    }
    // The stored profile as "name=value" lines, so a difference reads plainly.
    QStringList StoredProfile() const { return Described(StoredSettings().SummaryPrint); }
    // The lines come in the order of PrintProfileValues for any profile, so two lists can be
    // compared directly. A field that is not in that table would not show up as a difference.
    static QStringList Described(const ReportSettings& profile) {
        QStringList lines;
        for (const PrintValue& value : PrintProfileValues())
            lines << value.name + QLatin1Char('=') + value.text(profile);
        return lines;
    }

    help::HtmlHelp help;
    // The printing windows the editor asks through, shared with it.
    std::shared_ptr<SummaryEditorServices> seams = std::make_shared<SummaryEditorServices>();
    // Declared last so that it is destroyed first, before the help and the seams it was given.
    std::unique_ptr<SummaryEditor> editor;
};

} // namespace

TEST_F(SummaryPrintTest, PrintButtonsAreOffered) {
    EXPECT_TRUE(editor_controls::Command(*editor, "ToolButton_Print")->isEnabled());
    EXPECT_TRUE(editor_controls::Command(*editor, "ToolButton_PrintSetup")->isEnabled());
    // One counter serves both buttons: 1 and then 2 shows that each button asked once and that the
    // setup did not ask for a printer. Both answers are false, which means cancelled, so nothing
    // is printed or previewed.
    int asked = 0;
    seams->askPrinter = [&](QPrinter&) {
        ++asked;
        return false;
    };
    editor_controls::Command(*editor, "ToolButton_Print")->trigger();
    EXPECT_EQ(asked, 1);
    seams->askPrintInfo = [&] {
        ++asked;
        return false;
    };
    editor_controls::Command(*editor, "ToolButton_PrintSetup")->trigger();
    EXPECT_EQ(asked, 2);
}

// Both print dialogs, the editor's and the preview's, offer a From/To range
// of the report's pages; the preview's print job carries the summary's title.
TEST_F(SummaryPrintTest, PrintDialogsOfferTheReportsPages) {
    StoreAdjustedToFullSize();
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    editor->Editor->setPlainText(lines.join('\n'));
    int seen = 0, pages = 0;
    // Run once for the editor's print dialog and once for the preview's. It takes the page count
    // by reference, since that is worked out further down. A failed ASSERT leaves just this
    // lambda, so the count in "seen" is what tells the test that the dialog really came.
    const auto expectRange = [&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ++seen;
        EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_EQ(dialog->minPage(), 1);
        EXPECT_EQ(dialog->maxPage(), pages);
        EXPECT_EQ(dialog->printer()->fromPage(), 1);
        EXPECT_EQ(dialog->printer()->toPage(), pages);
        // These fields belong to Qt's own dialog and may be absent, so they are checked where they
        // exist.
        for (const char* name : {"pagesRadioButton", "pagesLineEdit"}) {
            if (auto* field = dialog->findChild<QWidget*>(name)) {
                EXPECT_TRUE(field->isHidden()) << name << ": the server-side page field is not offered";
            }
        }
        dialog->reject();
    };
    QPrinter probe(QPrinter::HighResolution);
    // PreparePrint carries the editor's present state into the report, so it has to come before
    // the pages are counted.
    editor->PreparePrint();
    pages = editor->Report.PageCount(probe);
    // With a single page the range 1 to 1 would prove nothing about the dialog's limits.
    ASSERT_GE(pages, 3);
    // Has to be set before the trigger, which does not return until the modal dialog is closed. No
    // askPrinter is set here, so the real dialog opens.
    OnNextModal(expectRange);
    editor_controls::Command(*editor, "ToolButton_Print")->trigger();
    EXPECT_EQ(seen, 1);

    // Answers for the information window, so the next modal window is the preview itself.
    seams->askPrintInfo = [] { return true; };
    OnNextModal([&](QWidget* modal) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->printer()->docName(), "Calibration summary");
        auto* print = modal->findChild<QAction*>("PrintAction");
        ASSERT_NE(print, nullptr);
        // Set from inside the preview's handler, because the print dialog opens on top of the
        // preview while that is still running.
        OnNextModal(expectRange);
        print->trigger();
        EXPECT_TRUE(modal->isVisible()) << "a cancelled print leaves the preview open";
        preview->reject();
    });
    editor_controls::Command(*editor, "ToolButton_PrintSetup")->trigger();
    EXPECT_EQ(seen, 2);
}

// The range chosen in the print dialog is what reaches the printer.
TEST_F(SummaryPrintTest, OnlyTheChosenPagesArePrinted) {
    SKIP_WITHOUT_PDF_TOOLS();
    StoreAdjustedToFullSize();
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    editor->Editor->setPlainText(lines.join('\n'));
    const QString pdf = Dir.filePath("range.pdf");
    // Does to the printer what a user would do in the dialog: pages 2 to 2, sent to a PDF that can
    // be read back.
    seams->askPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 2);
        return true;
    };
    editor_controls::Command(*editor, "ToolButton_Print")->trigger();
    // The report has several pages but the file has one, so page 1 of the PDF is page 2 of the
    // report.
    ASSERT_EQ(ReadPdfInfo(pdf).pages, 1);
    const QString page = PdfPageText(pdf, 1);
    EXPECT_FALSE(page.contains("Line 1\n"));
    // The printed number and total are still those of the whole report, not "Page 1 of 1". The
    // word boundary holds the total to one digit, so "Page 2 of 30" would not match.
    EXPECT_TRUE(page.contains(QRegularExpression("Page 2 of [3-9]\\b")));
    EXPECT_TRUE(Messages.isEmpty());
}

// A stored page that leaves nothing to print on: Print says why before any
// printer is asked; print setup says so before the preview, and the
// preview's Print says why instead of sending nothing.
TEST_F(SummaryPrintTest, APageWithNothingToPrintOnIsSaid) {
    // A left margin of 200 mm, which together with the right margin leaves no width on the paper.
    StoreProfile([](ReportSettings& p) { p.PrinterPage.Margins.Left = 200000; });
    int asked = 0;
    // Counts and then agrees, so if the editor did ask, printing would go on. The count of 0 below
    // shows that the page is checked first.
    seams->askPrinter = [&](QPrinter&) { return ++asked, true; };
    editor_controls::Command(*editor, "ToolButton_Print")->trigger();
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Cannot print \"Calibration summary\": The left and right margins"))
        << Messages[0].toStdString();

    // The messages below are counted from the start of print setup, without the one from Print.
    Messages.clear();
    AnswerQuestion(MessageAnswer::No);
    seams->askPrintInfo = [] { return true; };
    OnNextModal([&](QWidget* modal) {
        auto* print = modal->findChild<QAction*>("PrintAction");
        ASSERT_NE(print, nullptr);
        print->trigger();
        static_cast<QDialog*>(modal)->reject();
    });
    editor_controls::Command(*editor, "ToolButton_PrintSetup")->trigger();
    // In order: the warning before the preview, the refusal from the preview's Print, and the
    // question once the preview is closed. A page that cannot be printed still leads to the
    // question.
    ASSERT_EQ(Messages.size(), 3);
    EXPECT_TRUE(Messages[0].contains("leave nothing to print on") && Messages[0].contains("left and right margins"));
    EXPECT_TRUE(Messages[1].startsWith("Cannot print \"Calibration summary\": The left and right margins"));
    EXPECT_EQ(Messages[2], kQuestion);
}

// The window itself, its help, and Exit: no preview and no question follow.
TEST_F(SummaryPrintTest, InformationWindowAndExit) {
    int previews = 0;
    seams->showPreview = [&] { ++previews; };
    // Set to the program's help file so that the test can see, after the window has shown its own
    // topic, that this setting was left alone.
    const QString ownersHelp = DataFolder() + help::kMainHelpFile;
    help.SetChmFile(ownersHelp);
    bool seen = false;
    OnNextModal([&](QWidget* modal) {
        auto* window = qobject_cast<PrintInfoDialog*>(modal);
        ASSERT_NE(window, nullptr);
        seen = true;
        EXPECT_EQ(window->windowTitle(), " Summary builder SUMMARY printing setup");
        EXPECT_EQ(window->size(), QSize(472, 189));
        // Equal minimum and maximum sizes mean that the window cannot be resized.
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        // In the order of RzLabel1 to RzLabel5 and compared exactly, spacing included.
        const char* texts[] = {
            "Click Proceed to display a print preview window. This allows margin setting.",
            "You can click the page-setup button to set header and footer parameters, paper size etc etc.",
            "After closing the preview window you will be given the option of saving your changes as default "
            "settings for this workstation.",
            "Note that printer selection and paper source are not saved and so wil l not be applied to subsequent "
            "printing.",
            "Thus Quillmark always defaults to the default printer and paper source settings.  To alter these, you "
            "have to change the workstation's default printer/source or change the printer/source at the time of "
            "printing."};
        QLabel* labels[5];
        // The labels are collected first because the next loop compares each one's position with
        // the one before it, to show that they stand below each other in reading order.
        for (int i = 0; i < 5; ++i)
            labels[i] = window->findChild<QLabel*>(QStringLiteral("RzLabel%1").arg(i + 1));
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(labels[i]->text(), texts[i]);
            EXPECT_EQ(labels[i]->palette().color(QPalette::WindowText), QColor(0, 0, 128));
            if (i > 0) {
                EXPECT_GT(labels[i]->y(), labels[i - 1]->y());
            }
        }
        EXPECT_EQ(window->findChild<QPushButton*>("RzBitBtn_Proceed")->text(), "Proceed");
        EXPECT_EQ(window->findChild<QPushButton*>("RzBitBtn_Exit")->text(), "Exit");
        EXPECT_EQ(window->findChild<QPushButton*>("RzBitBtn_Help")->text(), "Help");

        window->findChild<QPushButton*>("RzBitBtn_Help")->click();
        EXPECT_TRUE(window->isVisible()) << "the window stays open for its help";
        ASSERT_NE(help.Viewer(), nullptr);
        EXPECT_TRUE(help.Viewer()->FilePath().endsWith("/Dazezira.chm"));
        EXPECT_EQ(help.Viewer()->CurrentTopic(), "/printing.htm");
        // Ends the modal window, and with it the trigger below. The checks on the help viewer
        // therefore come before this click.
        window->findChild<QPushButton*>("RzBitBtn_Exit")->click();
    });
    editor_controls::Command(*editor, "ToolButton_PrintSetup")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(Messages.isEmpty());
    // Neither opening the editor nor leaving by Exit may create the store.
    EXPECT_FALSE(QFile::exists(StorePath()));
    // The editor's own help is still the program's.
    EXPECT_EQ(help.ChmFile(), ownersHelp);
    editor_controls::Command(*editor, "ToolButton_Help")->trigger();
    ASSERT_NE(help.Viewer(), nullptr);
    EXPECT_EQ(help.Viewer()->CurrentTopic(), "/summary.htm");
    help.Close();
}

// After the preview, whatever happened in it: No keeps the store as it was
// to the byte, Yes stores the profile as applied with the preview's changes.
TEST_F(SummaryPrintTest, QuestionAfterPreviewDecidesWhatIsStored) {
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        SCOPED_TRACE(answer == MessageAnswer::Yes ? "Yes" : "No");
        // Each answer starts from an empty store, and StoreProfile then opens a new editor, so
        // nothing kept in the first round reaches the second.
        QFile::remove(StorePath());
        const ReportSettings stored = StoreProfile();
        const QByteArray before = ReadAll(StorePath());
        // Guards the comparison for No: two missing files would both read as empty and pass as
        // unchanged.
        ASSERT_TRUE(before.contains("[DxSummaryPrinting]"));
        Messages.clear();
        AnswerQuestion(answer);
        int previews = 0;
        seams->askPrintInfo = [] { return true; };
        // Changes the report's settings in the way the real preview does, and checks on the way in
        // that they already hold the stored profile.
        seams->showPreview = [&] {
            ++previews;
            EXPECT_EQ(editor->Report.Settings.PrinterPage.Margins.Left, 25000) << "the stored profile is applied";
            editor->Report.Settings.PrinterPage.Orientation = PageOrientation::Landscape;
        };
        editor_controls::Command(*editor, "ToolButton_PrintSetup")->trigger();
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(Messages, QStringList{kQuestion});
        EXPECT_EQ(editor->KeptPrintSettings.has_value(), answer == MessageAnswer::Yes);
        StoreWhatTheEditorKept();
        if (answer == MessageAnswer::No) {
            EXPECT_EQ(ReadAll(StorePath()), before);
        } else {
            // One field differs from what was stored. The margin of 25000, the scale of 80 and the
            // other stored values have to come through the preview unchanged.
            ReportSettings expected = stored;
            expected.PrinterPage.Orientation = PageOrientation::Landscape;
            EXPECT_EQ(StoredProfile(), Described(expected));
        }
    }
}

// With nothing stored, Yes after an untouched preview stores the defaults.
TEST_F(SummaryPrintTest, YesWithoutStoredProfileStoresTheDefaults) {
    // Taken while there is no store, so these are the values a missing profile reads as.
    const QStringList defaults = StoredProfile();
    AnswerQuestion(MessageAnswer::Yes);
    seams->askPrintInfo = [] { return true; };
    seams->showPreview = [] {};
    editor_controls::Command(*editor, "ToolButton_PrintSetup")->trigger();
    StoreWhatTheEditorKept();
    // Needed beside the next check: with nothing written, the profile would read as the same
    // defaults and that check would pass anyway.
    EXPECT_TRUE(ReadAll(StorePath()).contains("[DxSummaryPrinting]"));
    EXPECT_EQ(StoredProfile(), defaults);
}

// The real preview: its page setup is ours and its orientation buttons set
// the report's orientation; each change shows in the preview at once and
// is what Yes stores.
TEST_F(SummaryPrintTest, ChangesInThePreviewAreWhatGetsStored) {
    AnswerQuestion(MessageAnswer::Yes);
    seams->askPrintInfo = [] { return true; };
    bool previewed = false;
    OnNextModal([&](QWidget* modal) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        ASSERT_NE(preview, nullptr);
        previewed = true;
        // Asks the printer afresh at each call, since the page setup changes the layout in
        // between.
        const auto shownSize = [preview] { return preview->printer()->pageLayout().pageSize().sizePoints(); };
        EXPECT_EQ(preview->printer()->pageLayout().orientation(), QPageLayout::Portrait);
        QAction* landscape = nullptr;
        // Found by its visible text, so this relies on Qt's English wording.
        for (QAction* action : preview->findChildren<QAction*>())
            if (action->text() == "Landscape")
                landscape = action;
        ASSERT_NE(landscape, nullptr);
        landscape->trigger();
        EXPECT_EQ(preview->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_TRUE(landscape->isChecked());

        auto* pageSetup = preview->findChild<QAction*>("PageSetupAction");
        ASSERT_NE(pageSetup, nullptr);
        EXPECT_TRUE(pageSetup->isEnabled());
        OnNextModal([](QWidget* dialog) {
            auto* setup = qobject_cast<PageSetupDialog*>(dialog);
            ASSERT_NE(setup, nullptr);
            // The page setup opens with the orientation just set by the preview's button, which
            // shows that both work on the same settings.
            EXPECT_EQ(ChosenText(Controls(*setup).Orientation), "poLandscape");
            SelectChoice(Controls(*setup).Paper, QString::number(kPaperA5));
            // The box works in millimetres: 30.0 here is stored as MarginsLeft=30000.
            Controls(*setup).MarginLeft->setValue(30.0);
            setup->accept();
        });
        pageSetup->trigger();
        EXPECT_EQ(shownSize(), QPageSize(QPageSize::A5).sizePoints()) << "the preview shows the change";
        EXPECT_TRUE(landscape->isChecked());
        preview->reject();
    });
    editor_controls::Command(*editor, "ToolButton_PrintSetup")->trigger();
    ASSERT_TRUE(previewed);
    EXPECT_EQ(Messages, QStringList{kQuestion});
    StoreWhatTheEditorKept();
    const QStringList stored = StoredProfile();
    // The paper is stored upright, 148 by 210 mm, although the orientation is landscape: the two
    // are kept apart and the sides are not swapped. MarginsTop was not touched in the dialog and
    // has to keep its value.
    for (const char* line : {"Orientation=poLandscape", "DMPaper=11", "PageSizeX=148000", "PageSizeY=210000",
                             "MarginsLeft=30000", "MarginsTop=18300"})
        EXPECT_TRUE(stored.contains(line)) << line << " in " << stored.join(' ').toStdString();
}

TEST_F(SummaryPrintTest, SelectionDecidesSelectionOnly) {
    // textCursor gives a copy, so a selection takes effect only once it is set back with
    // setTextCursor. Positions 6 to 10 cover "beta".
    QTextCursor cursor = editor->Editor->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    editor->Editor->setTextCursor(cursor);
    editor->PreparePrint();
    EXPECT_TRUE(editor->Report.Settings.SelectionOnly);
    cursor.clearSelection();
    editor->Editor->setTextCursor(cursor);
    // The choice is made anew at each PreparePrint, so an earlier selection must not linger in the
    // report's settings.
    editor->PreparePrint();
    EXPECT_FALSE(editor->Report.Settings.SelectionOnly);
}

// What the print dialog's printer receives: the selection or everything;
// nothing when the dialog is cancelled.
TEST_F(SummaryPrintTest, PrintSendsTheSelectionOrTheWholeDocument) {
    SKIP_WITHOUT_PDF_TOOLS();
    struct Case {
        int from, to;
        bool confirm;
        QStringList present, absent;
    };
    // "beta" selected, then a bare caret inside "alpha" that prints everything, then the same
    // caret with the dialog cancelled. Equal positions also clear the selection left by the case
    // before.
    const Case cases[] = {
        {6, 10, true, {"beta"}, {"alpha", "gamma"}},
        {3, 3, true, {"alpha", "beta", "gamma"}, {}},
        {3, 3, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const QString pdf = Dir.filePath("print.pdf");
        // The cases share one file name, so a file left by the case before would hide that nothing
        // was printed.
        QFile::remove(pdf);
        QTextCursor cursor = editor->Editor->textCursor();
        cursor.setPosition(c.from);
        cursor.setPosition(c.to, QTextCursor::KeepAnchor);
        editor->Editor->setTextCursor(cursor);
        // The PDF is set up even when the answer is a cancel, so output sent by mistake would land
        // where the test looks for it.
        seams->askPrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return c.confirm;
        };
        editor_controls::Command(*editor, "ToolButton_Print")->trigger();
        if (!c.confirm) {
            EXPECT_FALSE(QFile::exists(pdf));
            continue;
        }
        EXPECT_EQ(ReadPdfInfo(pdf).pages, 1);
        const QString printed = PdfPageText(pdf, 1);
        for (const QString& word : c.present)
            EXPECT_TRUE(printed.contains(word)) << word.toStdString() << " in " << printed.toStdString();
        for (const QString& word : c.absent)
            EXPECT_FALSE(printed.contains(word)) << word.toStdString() << " in " << printed.toStdString();
        EXPECT_TRUE(printed.contains("Printed by MERLOW"));
    }
}

// A real print queue that refuses jobs: Print says why and no job is made.
// Taking jobs again, it gets the job and nothing is said.
TEST_F(SummaryPrintTest, APrinterThatRefusesJobsIsSaid) {
    CupsServer cups;
    if (!cups.Missing.isEmpty())
        GTEST_SKIP() << cups.Missing.toStdString();
    cupsSetServer(cups.Socket().toUtf8().constData()); // where an earlier test looked already
    seams->askPrinter = [&](QPrinter& printer) {
        // If the printer does not take the queue's name, the answer is a cancel, and the missing
        // message then fails the test instead of a job going elsewhere.
        printer.setPrinterName(cups.Queue);
        return printer.printerName() == cups.Queue;
    };
    ASSERT_TRUE(cups.Admin("cupsreject", {cups.Queue}));
    editor_controls::Command(*editor, "ToolButton_Print")->trigger();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Cannot print \"" + kSummaryJobTitle + "\": the printer Q is not accepting jobs"))
        << Messages[0].toStdString();
    // The refusal is found out before anything is sent, so no job is left in the queue.
    EXPECT_EQ(cups.Jobs(), 0);

    // The editor and the seam stay as they were and just the queue changes, so the editor has to
    // ask for the queue's state again at each print.
    ASSERT_TRUE(cups.Admin("cupsaccept", {cups.Queue}));
    Messages.clear();
    editor_controls::Command(*editor, "ToolButton_Print")->trigger();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // The job may show up some time after Print returns, so the server is polled. A count of
    // exactly 1 also shows that the refused attempt left nothing behind.
    EXPECT_TRUE(WaitUntil([&] { return cups.Jobs() == 1; }, 20000));
}
