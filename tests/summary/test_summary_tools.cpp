// merlowctl summary, and LibreOffice reading the summary as an outside reader.
#include "summary/SummaryNumber.h"
#include "tests/summary/SummaryFixture.h"
#include "tests/support/ToolProcess.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::summary;

namespace {

// Both files come from the build directory. The tests run merlowctl on these paths and take the
// expected values from DefaultCalibration("fwd") and DefaultCalibration("ref"), so the two sources
// have to hold the same records.
const QString kFwd = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.fwd");
const QString kRef = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.ref");

struct CtlRun {
    int code = -1;
    QByteArray out, err;
};

// merlowctl in a British locale with its own, empty settings store unless
// `config` names one.
CtlRun Ctl(const QStringList& args, const QString& config, const QString& locale = "en_GB.UTF-8") {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // On Unix, QSettings looks for user settings under XDG_CONFIG_HOME, so each run sees the store
    // of its own temporary directory and not that of whoever runs the tests. LC_ALL outranks LANG
    // and the other LC_ variables, which makes the locale independent of the machine's
    // environment.
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("LC_ALL", locale);
    p.setProcessEnvironment(env);
    p.start(ToolPath("merlowctl"), QStringList{"summary"} + args);
    p.waitForFinished(10000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Replaces the line that changes from day to day, so that two summaries written on either side of
// midnight still compare equal. kDateLine counts from one, hence the subtraction. A shorter output
// is left as it is and simply fails the comparison. The final line break is dropped, so mask both
// sides of a comparison.
QByteArray MaskDate(const QByteArray& summary) {
    QList<QByteArray> lines = SummaryLines(summary);
    if (lines.size() >= kDateLine)
        lines[kDateLine - 1] = "DATE";
    return lines.join("\r\n");
}

// A file that cannot be opened gives an empty array, the same as an empty file; callers that must
// tell a failure apart assert that the result is not empty.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE expands to a plain return. A failed open therefore leaves only
// this helper, with the test marked as failed but still running. The file is closed on return, so
// a process started afterwards sees all the bytes.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Checks the tool against the library on both of its output paths: standard output with explicit
// options, then a file with none. The second half also shows that the tool's defaults with an
// empty settings store are the defaults of WriteSummaryBytes.
TEST(MerlowctlSummary, WritesWhatTheWriterWrites) {
    QTemporaryDir dir;
    const CalibrationRecord fwd = DefaultCalibration("fwd"), ref = DefaultCalibration("ref");
    SummaryOptions mono;
    mono.colour = false;
    mono.tabUnit = 0;
    const CtlRun toStdout = Ctl({kFwd, kRef, "--mono", "--tab-unit", "0"}, dir.path());
    ASSERT_EQ(toStdout.code, 0) << toStdout.err.constData();
    EXPECT_EQ(MaskDate(toStdout.out), MaskDate(WriteSummaryBytes(fwd, ref, mono)));

    const QString out = dir.filePath("cal.rtf");
    WriteFile(out, QByteArray(5000, 'x')); // an existing file is emptied first
    const CtlRun toFile = Ctl({kFwd, kRef, "-o", out}, dir.path());
    ASSERT_EQ(toFile.code, 0) << toFile.err.constData();
    EXPECT_TRUE(toFile.out.isEmpty());
    EXPECT_EQ(MaskDate(ReadAll(out)), MaskDate(WriteSummaryBytes(fwd, ref)));
}

// Precedence of the colour choice: a flag beats the stored setting, and the stored setting beats
// the built-in default.
TEST(MerlowctlSummary, ColourComesFromTheSettingsUnlessAFlagSays) {
    QTemporaryDir noStore, monoStore;
    WriteFile(monoStore.filePath("Dalmo/MerLow.conf"), "[Display]\nPrintInColor=0\n");
    struct Case {
        QString config;
        QStringList flags;
        bool colour;
    } cases[] = {
        {noStore.path(), {}, true}, // the documented default
        {monoStore.path(), {}, false},
        {monoStore.path(), {"--colour"}, true},
        {noStore.path(), {"--mono"}, false},
    };
    for (const Case& c : cases) {
        const CtlRun run = Ctl(QStringList{kFwd, kRef} + c.flags, c.config);
        ASSERT_EQ(run.code, 0) << run.err.constData();
        // Headings select \cf8 in colour and \cf0 in mono. The body has to be searched for this,
        // since the colour table is written in both modes and would not tell them apart.
        EXPECT_EQ(run.out.contains("\\cf8 "), c.colour) << c.flags.join(' ').toStdString();
    }
    // The tool only reads the store: even the run where --colour overrides PrintInColor=0 must
    // leave the file byte for byte as it was.
    EXPECT_EQ(ReadAll(monoStore.filePath("Dalmo/MerLow.conf")), "[Display]\nPrintInColor=0\n");
}

TEST(MerlowctlSummary, UsesTheUsersLocale) {
    QTemporaryDir dir;
    // Taken before the run and compared again afterwards. If midnight passes in between, the tool
    // may have printed either day, so the date check is left out.
    const QDate today = QDate::currentDate();
    const CtlRun run = Ctl({kFwd, kRef}, dir.path(), "de_DE.UTF-8");
    ASSERT_EQ(run.code, 0) << run.err.constData();
    const QList<QByteArray> lines = SummaryLines(run.out);
    ASSERT_EQ(lines.size(), 76);
    // Index 15 is the sixteenth line, which ends with the forward watts per LED. The stored figure
    // is in tenths, so 100 prints as 10,0 here and would print as 10.0 in the British locale.
    EXPECT_TRUE(lines[15].endsWith("=  \\b 10,0\\b0 \\par "));
    if (QDate::currentDate() == today) {
        EXPECT_TRUE(lines[kDateLine - 1].contains(
            QLocale(QLocale::German, QLocale::Germany).toString(today, QLocale::ShortFormat).toLatin1()));
    }
}

// Exit code 1 stands for input or output that failed and 2 for a command line that was refused. In
// both cases the message goes to standard error, and neither standard output nor the output path
// receives anything.
TEST(MerlowctlSummary, FailuresWriteNothing) {
    QTemporaryDir dir;
    const QString shortFile = dir.filePath("short.fwd"), longFile = dir.filePath("long.ref");
    // A calibration file is 752 bytes long. One byte less gives the 751 of the expected message,
    // and one byte more in the next line gives 753, so both sides of the exact size are tested.
    WriteFile(shortFile, ReadAll(kFwd).left(751));
    WriteFile(longFile, ReadAll(kRef) + "x");
    const QString out = dir.filePath("out.rtf");
    struct Case {
        QStringList args;
        int code;
        const char* message;
    } cases[] = {
        {{dir.filePath("none.fwd"), kRef, "-o", out}, 1, "cannot read a calibration"},
        {{shortFile, kRef, "-o", out}, 1, "751 bytes"},
        {{kFwd, longFile, "-o", out}, 1, "753 bytes"},
        {{kFwd, kRef, "-o", dir.filePath("missing/out.rtf")}, 1, "Error creating RTF file"},
        {{kFwd, kRef, "-o", "/dev/full"}, 1, "Error creating RTF file"},
        {{kFwd, kRef, "--colour", "--mono"}, 2, "usage"},
        {{kFwd, kRef, "--tab-unit", "wide"}, 2, "not a whole number"},
        {{kFwd}, 2, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlRun run = Ctl(c.args, dir.path());
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
        EXPECT_TRUE(run.out.isEmpty());
        // Checked after every case, including those that name another output path, so a file left
        // behind by one case cannot go unnoticed in the next.
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
    }
    // /dev/full opens normally and then refuses every write with "no space left". Tidying up after
    // a failed write must not extend to deleting a device node.
    EXPECT_TRUE(QFileInfo("/dev/full").exists()) << "a device that refused the summary stays";
}

// LibreOffice (headless, with a profile of its own) converts our summary to
// text: the title, every value and the 0..992 column come out, cell by cell.
TEST(SummaryLibreOffice, ReadsTheTitleAndEveryValue) {
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "soffice is not installed (LibreOffice)";
    QTemporaryDir dir, profile;
    const CalibrationRecord fwd = DefaultCalibration("fwd"), ref = DefaultCalibration("ref");
    const QString rtf = dir.filePath("summary.rtf");
    WriteFile(rtf, WriteSummaryBytes(fwd, ref));
    QProcess soffice;
    // With a profile directory of its own, this run does not hand the job to a LibreOffice that is
    // already open. The converter keeps the base name and changes the extension, so summary.rtf
    // becomes summary.txt in the output directory.
    soffice.start(office,
                  {"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(), "--headless",
                   "--norestore", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir.path(), rtf});
    ASSERT_TRUE(soffice.waitForFinished(120000));
    QString text = QString::fromUtf8(ReadAll(dir.filePath("summary.txt")));
    // An empty text also covers a conversion that produced no file, because ReadAll returns
    // nothing for it.
    ASSERT_FALSE(text.isEmpty()) << soffice.readAllStandardError().constData();
    // LibreOffice keeps runs of spaces as alternating spaces and six-per-em
    // spaces, and opens the text with a byte order mark.
    text.remove(QChar(0xFEFF)).replace(QChar(0x2006), QLatin1Char(' '));

    // simplified() turns the tabs and padding between cells into one space, so a row compares as
    // plain text whatever its column positions. Being a set, it says nothing about the order of
    // the rows or how often one occurs.
    QSet<QString> rows; // each line's cells, joined by single spaces
    for (const QString& line : text.split(QRegularExpression("\r?\n")))
        rows.insert(line.simplified());
    const QString today = QLocale(QLocale::English, QLocale::UnitedKingdom).toString(QDate::currentDate(),
                                                                                    QLocale::ShortFormat);
    EXPECT_TRUE(rows.contains("MERLOW calibration summary " + today)) << "the title and the date share a line";
    EXPECT_TRUE(rows.contains("PIC16F876 ADC ouptut / forward & reflected watts calibration"));
    auto h = [](int32_t v) { return Hundredths(v, "."); };
    auto t = [](int32_t v) { return Tenths(v, "."); };
    EXPECT_TRUE(rows.contains("Forward watts per LED = " + t(fwd.WattsLed)));
    EXPECT_TRUE(rows.contains("Reflected watts per LED = " + t(ref.WattsLed)));
    EXPECT_TRUE(rows.contains("Forward watts per dB = " + h(fwd.WattsdB)));
    EXPECT_TRUE(rows.contains("Reflected mismatch watts = " + t(ref.MismatchWatts)));
    for (int i = 0; i < kCalPointCount; ++i) {
        // Seven cells in column order: forward ADC and watts, reflected ADC and watts, the step 32
        // * i, then both table values. With 32 points the step runs from 0 to 32 * 31 = 992.
        const QString row = QStringList{QString::number(fwd.Points[i].ADC), h(fwd.Points[i].Watts),
                                        QString::number(ref.Points[i].ADC), h(ref.Points[i].Watts),
                                        QString::number(32 * i), h(fwd.Table[i]), h(ref.Table[i])}
                                .join(' ');
        EXPECT_TRUE(rows.contains(row)) << row.toStdString();
    }
    for (int n = 0; n < kLedCount; ++n) {
        // LEDs are numbered from 1 while the threshold arrays start at 0, so the row for LED 1
        // reads index 0. Only the reflected record supplies a times-ten column.
        const QString row = QStringList{QString::number(n + 1), QString::number(fwd.LedThresholds[n]),
                                        QString::number(ref.LedThresholds[n]),
                                        QString::number(ref.LedThresholdsX10[n])}
                                .join(' ');
        EXPECT_TRUE(rows.contains(row)) << row.toStdString();
    }
}

// In locales beyond code page 1252 LibreOffice shows the date and the decimal
// separator as the locale writes them, never a '?'.
TEST(SummaryLibreOffice, ReadsDatesAndSeparatorsOfOtherScripts) {
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "soffice is not installed (LibreOffice)";
    QTemporaryDir dir, profile;
    const CalibrationRecord fwd = DefaultCalibration("fwd"), ref = DefaultCalibration("ref");
    const QDate today = QDate::currentDate();
    const char* names[] = {"ar_EG", "bg_BG", "my_MM"};
    QStringList files;
    for (const char* name : names) {
        SummaryOptions options;
        options.locale = QLocale(QString::fromLatin1(name));
        // The locale name doubles as the base name of the file, which is how the converted text is
        // found again below. All the files go to a single soffice run, which saves starting it
        // once per locale.
        files << dir.filePath(QString::fromLatin1(name) + ".rtf");
        WriteFile(files.last(), WriteSummaryBytes(fwd, ref, options));
    }
    QProcess soffice;
    soffice.start(office,
                  QStringList{"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(), "--headless",
                              "--norestore", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir.path()} +
                      files);
    ASSERT_TRUE(soffice.waitForFinished(120000));
    // The summaries may carry either day once midnight has passed, so nothing is compared in that
    // case.
    if (QDate::currentDate() != today)
        return;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QLocale locale(QString::fromLatin1(name));
        const QString text = QString::fromUtf8(ReadAll(dir.filePath(QString::fromLatin1(name) + ".txt")));
        ASSERT_FALSE(text.isEmpty()) << soffice.readAllStandardError().constData();
        // The summary has no question mark in its own wording, so one in the converted text would
        // be a character that was lost on the way.
        EXPECT_FALSE(text.contains('?'));
        EXPECT_TRUE(text.contains(locale.toString(today, QLocale::ShortFormat)));
        EXPECT_TRUE(text.contains("Forward watts per LED") &&
                    text.contains(Tenths(fwd.WattsLed, locale.decimalPoint())));
    }
}
