// The summary's print layer, printed into PDF files and read back by
// poppler: page size, header and footer, numbering, scaling, selection.

#include "config/ProgramSettings.h"
#include "summary/SummaryNumber.h"
#include "richtext/RtfReader.h"
#include "printing/SummaryPrint.h"
#include "tests/printing/PdfReadBack.h"
#include "tests/summary/SummaryFixture.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/ToolProcess.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QPdfWriter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace merlow;
using namespace merlow::richtext;
using namespace merlow::printing;
using namespace merlow::summary;

namespace {

QTextDocument* NumberedLines(int count, QTextDocument* doc) {
    QTextCursor c(doc);
    for (int i = 1; i <= count; ++i)
        c.insertText(QString("Line %1 of the long calibration document").arg(i, 3, 10, QChar('0')) +
                     (i < count ? "\n" : ""));
    return doc;
}

// A private settings store and a scratch folder for the PDF files.
class PrintPdfTest : public testing::Test {
protected:
    // A skip raised in SetUp also keeps the test body from running.
    void SetUp() override {
        SKIP_WITHOUT_PDF_TOOLS();
    }
    // Builds a new store on the same file at each call, so what StoreProfile saves is what
    // StoredProfile reads next.
    merlow::config::SettingsStore Store() const { return merlow::config::SettingsStore(dir_.filePath("MerLow.conf")); }
    ReportSettings StoredProfile() const {
        // Loading starts from default settings; with nothing stored yet, the tests print with the
        // defaults.
        merlow::config::ProgramSettings settings;
        (void)Store().Load(settings);
        return settings.SummaryPrint;
    }
    // Prints `doc` prepared as the summary editor prepares it, after `adjust`
    // has changed the report as a page setup would.
    PdfInfo Print(const QTextDocument& doc, const std::function<void(PrintReport&)>& adjust = {},
                  std::pair<int, int> selection = {0, 0}) {
        // The order matters: the document and selection are set first, then the stored profile is
        // applied, and adjust comes last so that its changes win over the profile.
        PrintReport report;
        report.SetDocument(&doc, selection.first, selection.second);
        // Two equal positions mean no selection, which is what the default {0, 0} gives.
        PreparePrint(report, StoredProfile(), selection.first != selection.second);
        if (adjust)
            adjust(report);
        {
            // The inner block destroys the writer before the PDF is read back, so that the file is
            // complete by then.
            QPdfWriter writer(Pdf());
            pages_ = report.Print(writer);
        }
        return ReadPdfInfo(Pdf());
    }
    // Starts from the profile already stored, so successive calls add up: a test can store the Fit
    // mode first and the page count in a later call. The assertion leaves this function but not
    // the calling test.
    void StoreProfile(const std::function<void(ReportSettings&)>& change) {
        merlow::config::ProgramSettings settings;
        settings.SummaryPrint = StoredProfile();
        change(settings.SummaryPrint);
        ASSERT_TRUE(Store().Save(settings, merlow::config::Stored::SummaryPrint));
    }
    // Each Print overwrites this one file, so words needed for a later comparison have to be read
    // before the next Print.
    QString Pdf() const { return dir_.filePath("out.pdf"); }

    QTemporaryDir dir_;
    // The page count as the print layer reports it, to be compared with the count read from the
    // PDF.
    int pages_ = 0;
};

// Trims the ends and turns each run of white space into one space, so that the gaps between
// columns do not matter in comparisons.
QString Squeezed(QString text) { return text.simplified(); }

// The page's lines that hold more than white space, squeezed.
QStringList PageLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << Squeezed(line);
    return lines;
}

} // namespace

TEST_F(PrintPdfTest, WithoutAStoredProfileTheSummaryPrintsOnA4WithTheFooterOnly) {
    QTextDocument doc;
    ReadRtf(WriteSummaryBytes(DefaultCalibration("fwd"), DefaultCalibration("ref")), doc);
    const PdfInfo info = Print(doc);
    // A4 in points: 210 mm / 25.4 * 72 = 595.3 and 297 mm / 25.4 * 72 = 841.9.
    EXPECT_NEAR(info.pageSize.width(), 595, 1);
    EXPECT_NEAR(info.pageSize.height(), 842, 1);
    ASSERT_GE(info.pages, 1);
    EXPECT_EQ(info.pages, pages_);
    for (int page = 1; page <= info.pages; ++page) {
        const QString text = PdfPageText(Pdf(), page);
        const QStringList lines = PageLines(text);
        // Guards the last() below, which needs a line to return.
        ASSERT_FALSE(lines.isEmpty());
        // The footer is the page's last line: attribution left, numbers right.
        const QString footer = lines.last();
        EXPECT_TRUE(footer.startsWith("Printed by MERLOW 1.1.1.0 on ")) << footer.toStdString();
        EXPECT_TRUE(footer.endsWith(QString("Page %1 of %2").arg(page).arg(info.pages))) << footer.toStdString();
        // The footer accounts for the one "Page " on the sheet; a header with a page number in the
        // same form would make it two.
        EXPECT_EQ(text.count("Page "), 1) << "no header";
    }
    const QString first = PdfPageText(Pdf(), 1);
    EXPECT_TRUE(Squeezed(first).startsWith("MERLOW calibration summary"));
    EXPECT_TRUE(first.contains("Reflected mismatch watts = 4.0"));
    // The body starts at the top and left margins (18.3 and 21.4 mm).
    const QList<PdfWord> words = PdfPageWords(Pdf(), 1);
    ASSERT_FALSE(words.isEmpty());
    EXPECT_EQ(words.first().text, "MERLOW");
    // Millimetres to points: 21.4 / 25.4 * 72 is about 60.7 from the left, and 18.3 mm is about
    // 51.9 from the top.
    EXPECT_NEAR(words.first().box.left(), 21.4 / 25.4 * 72, 2);
    EXPECT_NEAR(words.first().box.top(), 18.3 / 25.4 * 72, 4);
}

TEST_F(PrintPdfTest, AStoredProfileComesOutAsStored) {
    StoreProfile([](ReportSettings& p) {
        PageLayout& page = p.PrinterPage;
        page.Orientation = PageOrientation::Landscape;
        page.SetDMPaper(kPaperLetter);
        p.ShowPageHeader = true;
        p.NumberFormat = PageNumberFormat::UpperRoman;
        // Margins are held in thousandths of a millimetre, so 40000 is the 40 mm that the
        // positions below are checked against. The header distance of 15000 is 15 mm in the same
        // way.
        page.Margins.Left = page.Margins.Top = 40000;
        page.Margins.Right = page.Margins.Bottom = 30000;
        page.Header = 15000;
        page.Scale = ScaleMode::Adjust;
        page.ScaleFactor = 50;
    });
    QTextDocument doc;
    NumberedLines(200, &doc);
    // The header text is set on the report after the profile has been applied, not stored with it.
    // "[Page #]" prints as the page number alone, in the profile's number format.
    const auto centreHeader = [](PrintReport& r) { r.Settings.PrinterPage.PageHeader.CenterTitle = {"[Page #]"}; };
    const PdfInfo info = Print(doc, centreHeader);
    // Letter turned sideways: 11 by 8.5 inches at 72 points each is 792 by 612.
    EXPECT_NEAR(info.pageSize.width(), 792, 1);
    EXPECT_NEAR(info.pageSize.height(), 612, 1);
    ASSERT_GE(info.pages, 2);
    const char* roman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII"};
    // Keeps the index into the table of numerals below in range.
    ASSERT_LE(info.pages, 8);
    for (int page = 1; page <= info.pages; ++page) {
        const QStringList lines = PageLines(PdfPageText(Pdf(), page));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.first(), roman[page - 1]);
        EXPECT_TRUE(lines.last().endsWith(QString("Page %1 of %2").arg(roman[page - 1], roman[info.pages - 1])));
    }
    const QList<PdfWord> words = PdfPageWords(Pdf(), 1);
    ASSERT_GE(words.size(), 3);
    EXPECT_EQ(words[0].text, "I");
    EXPECT_NEAR(words[0].box.top(), 15.0 / 25.4 * 72, 3) << "the header's distance from the top";
    // The header is centred between the margins and not on the sheet. The middle of 40 mm and
    // 279.4 - 30 = 249.4 mm is 144.7 mm, about 410 points, whereas the middle of the sheet would
    // be 396.
    EXPECT_NEAR((words[0].box.left() + words[0].box.right()) / 2, (40.0 + (279.4 - 30.0)) / 2 / 25.4 * 72, 2);
    EXPECT_EQ(words[1].text, "Line");
    EXPECT_NEAR(words[1].box.left(), 40.0 / 25.4 * 72, 2) << "the left margin";
    EXPECT_NEAR(words[1].box.top(), 40.0 / 25.4 * 72, 4) << "the top margin";

    // Half size: the lines stand half as far apart as at full size.
    const QList<PdfWord> half = PdfPageWords(Pdf(), 1);
    // Prints the same profile again, with the factor of 50 overridden to 100 in the report and not
    // in the store.
    Print(doc, [&](PrintReport& r) {
        centreHeader(r);
        r.Settings.PrinterPage.ScaleFactor = 100;
    });
    // Measures from the second to the third "Line" word on the page. Fewer than three give 0,
    // which the check on full below turns into a failure instead of a match of two zeros.
    const auto lineGap = [](const QList<PdfWord>& w) {
        QList<double> tops;
        for (const PdfWord& word : w)
            if (word.text == "Line")
                tops << word.box.top();
        return tops.size() > 2 ? tops[2] - tops[1] : 0.0;
    };
    const double full = lineGap(PdfPageWords(Pdf(), 1));
    EXPECT_GT(full, 0);
    EXPECT_NEAR(lineGap(half) * 2, full, 0.5);
}

TEST_F(PrintPdfTest, OnlyTheSelectionPrints) {
    QTextDocument doc;
    // The font is named here because the check further down looks for its bold face in the PDF.
    doc.setDefaultFont(QFont("DejaVu Sans", 10));
    doc.setPlainText("Alpha first paragraph\nBravo second paragraph\nCharlie third paragraph");
    const QString plain = doc.toPlainText();
    QTextCursor bold(&doc);
    // Bold covers the word "second" and nothing else, so the bold face can reach the PDF only
    // through the selected part.
    bold.setPosition(plain.indexOf("second"));
    bold.setPosition(plain.indexOf(" paragraph\nCharlie"), QTextCursor::KeepAnchor);
    QTextCharFormat heavy;
    heavy.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(heavy);
    // From the middle of one word to the end of the next, selected backwards.
    Print(doc, {}, {plain.indexOf(" paragraph\nCharlie"), plain.indexOf("avo")});
    const QStringList lines = PageLines(PdfPageText(Pdf(), 1));
    // One line for the selection and one for the footer. The selection runs from position 34 back
    // to 24, which is "avo second"; the other two paragraphs must leave no line.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "avo second");
    EXPECT_TRUE(lines[1].endsWith("Page 1 of 1"));
    EXPECT_TRUE(PdfFontList(Pdf()).contains("DejaVuSans-Bold")) << "the selection keeps its formatting";

    Print(doc);
    EXPECT_TRUE(PdfPageText(Pdf(), 1).contains("Alpha first paragraph")) << "no selection: the whole document";
}

TEST_F(PrintPdfTest, FitToPagesBoundsThePageCount) {
    QTextDocument doc;
    NumberedLines(400, &doc);
    StoreProfile([](ReportSettings& p) { p.PrinterPage.Scale = ScaleMode::Adjust; });
    // The page count without fitting. At least 4 pages make sure that the 1 and 2 below come from
    // real shrinking.
    const int natural = Print(doc).pages;
    EXPECT_GE(natural, 4);
    StoreProfile([](ReportSettings& p) { p.PrinterPage.Scale = ScaleMode::Fit; });
    const PdfInfo one = Print(doc);
    EXPECT_EQ(one.pages, 1);
    const QString text = PdfPageText(Pdf(), 1);
    EXPECT_TRUE(text.contains("Line 001 of the long calibration document"));
    // First and last line together on the page show that the text was shrunk and not cut off.
    EXPECT_TRUE(text.contains("Line 400 of the long calibration document"));
    // Changes the height alone; the Fit mode stored just above remains in force.
    StoreProfile([](ReportSettings& p) { p.PrinterPage.FitToPagesByTall = 2; });
    EXPECT_EQ(Print(doc).pages, 2);
}

namespace {

// The exit code and error text describe the command's own end only when finished is true;
// otherwise it was killed.
struct CtlResult {
    bool finished = false;
    int code = -1;
    QString err;
};

// merlowctl summary of the default calibrations with `args`, its settings in
// `config`; `limit` caps the size of every file it writes (0: no cap), as a
// full disk would.
CtlResult SummaryCommand(const QStringList& args, const QString& config, rlim_t limit = 0,
                         const std::function<void()>& whileRunning = {}, bool ordinaryUser = false) {
    QProcess p;
    // Starts from the full environment so that the command runs as usual, and replaces just the
    // settings folder, which keeps the user's own settings out of the test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config);
    p.setProcessEnvironment(env);
    if (limit > 0) {
        // Runs in the child between fork and exec, so the limit applies to the command and not to
        // the test process. An ignored signal stays ignored across exec, so a write beyond the cap
        // fails with an error instead of ending the command.
        p.setChildProcessModifier([limit] {
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit together; the child ends with the command, so nothing has to be
            // restored.
            const rlimit cap{limit, limit};
            setrlimit(RLIMIT_FSIZE, &cap);
        });
    }
    const QStringList all = QStringList{"summary", MERLOW_BIN_DIR "/Caldata/Dalmo_default.fwd",
                                        MERLOW_BIN_DIR "/Caldata/Dalmo_default.ref"} +
                            args;
    const QStringList command = ordinaryUser ? CommandAsOrdinaryUser(ToolPath("merlowctl"), all)
                                             : QStringList{ToolPath("merlowctl")} + all;
    p.start(command.first(), command.mid(1));
    // Called after the start and before the wait, for a test that has to do its part while the
    // command is running.
    if (whileRunning)
        whileRunning();
    CtlResult r;
    r.finished = p.waitForFinished(20000);
    // A command that hangs is killed and waited for, so that no running process is left when the
    // QProcess is destroyed.
    if (!r.finished)
        p.kill(), p.waitForFinished();
    r.code = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

// Each failure says why, exits 1 and leaves no broken PDF: a file that was
// there before stays as it was, nothing else is left in the folder.
TEST(SummaryPdfCommand, FailuresSayWhyAndLeaveNothingBroken) {
    QTemporaryDir dir, noArea;
    {
        // The block destroys the QSettings object, which writes the file before the command reads
        // it.
        QSettings store(noArea.filePath("Dalmo/MerLow.conf"), QSettings::IniFormat);
        // 200 mm in thousandths of a millimetre; together with the right margin this leaves no
        // width for text on the page.
        store.setValue("DxSummaryPrinting/MarginsLeft", "200000");
    }
    QTemporaryDir out;
    const QString pdf = out.filePath("summary.pdf");
    struct Case {
        const char* name;
        QString target, config;
        rlim_t limit;
        const char* reason;
    } cases[] = {
        {"folder missing", out.filePath("gone/summary.pdf"), dir.path(), 0, "the folder"},
        {"nothing to print on", pdf, noArea.path(), 0, "left and right margins"},
        {"disk full", pdf, dir.path(), 4096, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back before each case, so that a file damaged in one case cannot affect the next. It
        // is written by the test process, which the cap does not touch.
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the PDF of yesterday");
        old.close();
        const CtlResult r = SummaryCommand({"--pdf", c.target}, c.config, c.limit);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        // The margins fail whatever the output file is, so that message need not name the target;
        // the others must.
        EXPECT_TRUE(r.err.contains(c.target) || std::string(c.reason) == "left and right margins")
            << r.err.toStdString();
        // The user should read the command's own reason and not Qt's painter warnings.
        EXPECT_FALSE(r.err.contains("QPainter")) << r.err.toStdString();
        QFile kept(pdf);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "the PDF of yesterday");
        // Hidden files are listed too, so a temporary file with a leading dot would show up.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"summary.pdf"});
    }
    // A folder this user may enter but not write in (run as an ordinary
    // user, since root writes anywhere).
    QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const CtlResult r = SummaryCommand({"--pdf", out.filePath("new.pdf")}, QString(), 0, {}, true);
    // Write permission comes back before the checks, since the temporary folder could not be
    // cleaned up without it.
    QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("cannot write " + out.filePath("new.pdf") + ": Permission denied"))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out.filePath("new.pdf")));
}

// A pipe as the RTF output: the PDF is made from the summary in memory, so
// the command ends once the pipe's reader has the summary.
TEST(SummaryPdfCommand, APipeForTheSummaryDoesNotHang) {
    SKIP_WITHOUT_PDF_TOOLS();
    QTemporaryDir dir;
    const QString fifo = dir.filePath("summary.fifo"), pdf = dir.filePath("summary.pdf");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray piped;
    // Opening a pipe for writing blocks until someone opens it for reading, and the other way
    // round. The reader therefore has to run while the command does; reading after the wait would
    // leave both sides stuck.
    const CtlResult r = SummaryCommand({"-o", fifo, "--pdf", pdf}, dir.path(), 0, [&] {
        QFile reader(fifo);
        if (reader.open(QIODevice::ReadOnly))
            piped = reader.readAll();
    });
    ASSERT_TRUE(r.finished) << "the command hung";
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(piped.startsWith("{\\rtf1"));
    // The closing part shows that the whole summary came through the pipe, not just its beginning.
    EXPECT_TRUE(piped.endsWith("\\par }\r\n"));
    EXPECT_TRUE(PdfPageText(pdf, 1).contains("MERLOW calibration summary"));
}

TEST(SummaryPdfCommand, PrintsWithoutADisplay) {
    SKIP_WITHOUT_PDF_TOOLS();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("summary.pdf");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables the command can neither find a display server nor be told which
    // platform plugin to use, and must manage by itself.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    env.insert("XDG_CONFIG_HOME", dir.path());
    p.setProcessEnvironment(env);
    p.start(ToolPath("merlowctl"), {"summary", MERLOW_BIN_DIR "/Caldata/Dalmo_default.fwd",
                                    MERLOW_BIN_DIR "/Caldata/Dalmo_default.ref", "--pdf", pdf});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Making a PDF must not also write the summary to standard output.
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    const QString text = PdfPageText(pdf, 1);
    EXPECT_TRUE(text.contains("MERLOW calibration summary"));
    EXPECT_TRUE(text.contains("Forward watts per LED = 10.0"));
    EXPECT_TRUE(text.contains("Printed by MERLOW"));
    EXPECT_NEAR(ReadPdfInfo(pdf).pageSize.width(), 595, 1);
}

// The summary's rows keep their natural width whatever the page: at the
// defaults on A4, A5 and Letter, with wide margins, at 200 % (shrunk to the
// width) and landscape, every row of both tables prints on one line.
TEST_F(PrintPdfTest, SummaryRowsNeverWrap) {
    const CalibrationRecord fwd = DefaultCalibration("fwd"), ref = DefaultCalibration("ref");
    QTextDocument doc;
    ReadRtf(WriteSummaryBytes(fwd, ref), doc);
    // The rows as they should read on the page, with cells joined by single spaces because
    // PageLines squeezes the printed lines in the same way.
    QStringList rows;
    auto h = [](int32_t v) { return Hundredths(v, "."); };
    // Four cells come from the calibration points and three from the table, whose first cell
    // counts in steps of 32: row 3 starts it with 96.
    for (int i = 0; i < kCalPointCount; ++i)
        rows << QStringList{QString::number(fwd.Points[i].ADC), h(fwd.Points[i].Watts),
                            QString::number(ref.Points[i].ADC), h(ref.Points[i].Watts), QString::number(32 * i),
                            h(fwd.Table[i]), h(ref.Table[i])}
                    .join(' ');
    // LEDs are numbered from 1 although the arrays start at 0, and the tenfold column exists for
    // the reflected side alone.
    for (int n = 0; n < kLedCount; ++n)
        rows << QStringList{QString::number(n + 1), QString::number(fwd.LedThresholds[n]),
                            QString::number(ref.LedThresholds[n]), QString::number(ref.LedThresholdsX10[n])}
                    .join(' ');
    // An empty adjust prints with the profile as it stands; the other cases change the report and
    // not the store.
    struct Case {
        const char* name;
        std::function<void(PrintReport&)> adjust;
    } cases[] = {
        {"A4", {}},
        {"A5", [](PrintReport& r) { r.Settings.PrinterPage.SetDMPaper(kPaperA5); }},
        {"Letter", [](PrintReport& r) { r.Settings.PrinterPage.SetDMPaper(kPaperLetter); }},
        {"A4, 60 mm margins", [](PrintReport& r) { r.Settings.PrinterPage.Margins.Left = r.Settings.PrinterPage.Margins.Right = 60000; }},
        {"A5 at 200 %", [](PrintReport& r) {
             r.Settings.PrinterPage.SetDMPaper(kPaperA5);
             r.Settings.PrinterPage.Scale = ScaleMode::Adjust;
             r.Settings.PrinterPage.ScaleFactor = 200;
         }},
        {"A5 landscape", [](PrintReport& r) {
             r.Settings.PrinterPage.SetDMPaper(kPaperA5);
             r.Settings.PrinterPage.Orientation = PageOrientation::Landscape;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfInfo info = Print(doc, c.adjust);
        ASSERT_GE(info.pages, 1);
        // Lines from all pages go into one set, so a row may fall on whichever page it likes. A
        // wrapped row becomes two shorter lines and matches none.
        QSet<QString> lines;
        for (int page = 1; page <= info.pages; ++page)
            for (const QString& line : PageLines(PdfPageText(Pdf(), page)))
                lines.insert(line);
        for (const QString& row : rows)
            EXPECT_TRUE(lines.contains(row)) << row.toStdString();
    }
}

namespace {

// Where each cell of the summary's tables starts, row by row: the head rows
// (cut into their cells) and the rows of figures, in page order, each row
// its words on one line.
struct TableRows {
    QList<QList<qreal>> calibration, led; // the head row first
};

TableRows SummaryTableRows(const QList<PdfWord>& words) {
    // The map sorts by the rounded height, so words whose tops round to the same tenth of a point
    // form one line, and lines come out from top to bottom.
    QMap<int, QList<PdfWord>> lines; // by the line's top, in tenths of a point
    for (const PdfWord& w : words)
        lines[qRound(w.box.top() * 10)] << w;
    // A line counts as a row of figures when all its words match, which drops headings, prose and
    // the footer. Seven figures go to the calibration table, any other number of them to the LED
    // table.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+([.][0-9]+)?$"));
    // The PDF gives single words, so a head cell such as "fwd adc" arrives as two. These 13 words
    // make up 7 cells.
    const QStringList calibrationHead{"fwd", "adc", "fwd", "w", "ref", "adc", "ref", "w", "adc", "fwd", "w", "ref", "w"};
    const QStringList ledHead{"LED", "fwd", "ref", "ref*10"};
    TableRows rows;
    for (const QList<PdfWord>& line : lines) {
        QStringList texts;
        QList<qreal> starts;
        for (const PdfWord& w : line) {
            texts << w.text;
            starts << w.box.left();
        }
        // Takes the start of each cell's first word: words 0, 2, 4 and 6 open two-word cells, 8 is
        // the lone "adc", and 9 and 11 open the last two. The row is prepended because the map
        // sorts by height alone, so figures high on a later page can come before the head.
        if (texts == calibrationHead)
            rows.calibration.prepend({starts[0], starts[2], starts[4], starts[6], starts[8], starts[9], starts[11]});
        else if (texts == ledHead)
            rows.led.prepend(starts);
        else if (!texts.filter(number).isEmpty() && texts.filter(number).size() == texts.size())
            (texts.size() == 7 ? rows.calibration : rows.led) << starts;
    }
    return rows;
}

// Every row of both tables starts its cells where the head row does.
void ExpectColumnsLineUp(const QList<PdfWord>& words) {
    const TableRows rows = SummaryTableRows(words);
    // One head plus all rows. A lost or wrapped row changes the count, and the assertion also
    // guarantees that first() below has a row to return.
    ASSERT_EQ(rows.calibration.size(), 1 + kCalPointCount);
    ASSERT_EQ(rows.led.size(), 1 + kLedCount);
    for (const QList<QList<qreal>>* table : {&rows.calibration, &rows.led}) {
        const QList<qreal>& head = table->first();
        for (const QList<qreal>& row : *table) {
            // Has to hold before the loop uses the same index in both lists.
            ASSERT_EQ(row.size(), head.size());
            for (qsizetype k = 0; k < row.size(); ++k)
                EXPECT_NEAR(row[k], head[k], 0.5) << "column " << k + 1;
        }
    }
}

} // namespace

// Watts of every width up to 99 999.99 W stay in their columns, under their
// heads, in both tables: printed through the print layer, and as LibreOffice
// lays the file out (its face for "Ariel" is wider than ours).
TEST_F(PrintPdfTest, SummaryColumnsLineUpForEveryFigure) {
    const CalibrationRecord fwd = WideRecord(DefaultCalibration("fwd"), 0);
    const CalibrationRecord ref = WideRecord(DefaultCalibration("ref"), 1);
    SummaryOptions options;
    options.tabUnit = 60; // about what the editor measures on a usual screen font
    // The same bytes go to the print layer and to LibreOffice, so both are judged on one file.
    const QByteArray rtf = WriteSummaryBytes(fwd, ref, options);
    QTextDocument doc;
    ReadRtf(rtf, doc);
    const PdfInfo info = Print(doc);
    QList<PdfWord> words;
    for (int page = 1; page <= info.pages; ++page)
        words += PdfPageWords(Pdf(), page);
    {
        // The block ends the trace, so that it does not label failures of the LibreOffice part.
        SCOPED_TRACE("printed");
        ExpectColumnsLineUp(words);
    }

    // Looked up after the first half has been checked, so a machine without LibreOffice still
    // tests the print layer.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "soffice is not installed (LibreOffice)";
    // A profile of its own keeps the conversion apart from the user's LibreOffice settings and
    // from an instance that is already running.
    QTemporaryDir profile;
    const QString file = dir_.filePath("summary.rtf");
    {
        QFile out(file);
        // Also catches a short write. The block closes the file before LibreOffice opens it.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(rtf) == rtf.size());
    }
    QProcess soffice;
    soffice.start(office, {"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(), "--headless",
                           "--norestore", "--convert-to", "pdf", "--outdir", dir_.path(), file});
    ASSERT_TRUE(soffice.waitForFinished(120000));
    // The converter keeps the base name, so summary.rtf becomes summary.pdf in the output folder
    // and out.pdf is left alone.
    const QString pdf = dir_.filePath("summary.pdf");
    // Drops the words of the first PDF; left in, they would spoil the row counts.
    words.clear();
    for (int page = 1; page <= ReadPdfInfo(pdf).pages; ++page)
        words += PdfPageWords(pdf, page);
    SCOPED_TRACE("LibreOffice");
    ExpectColumnsLineUp(words);
}
