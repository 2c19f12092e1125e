// The summary writer against its rules: every line's bytes, the number forms,
// the golden summary of the default calibrations and failures of the file.
#include "base/Win1252.h"
#include "richtext/RtfReader.h"
#include "summary/SummaryNumber.h"
#include "tests/summary/SummaryFixture.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace merlow;
using namespace merlow::richtext;
using namespace merlow::summary;

namespace {

// Thirteen lines that open the document whatever the options are, apart from the font name and
// size settings. The lone semicolon after \colortbl is entry 0, the reader's automatic colour; the
// nine entries after it are 1 to 9, so \cf2 in the body is the green 135 line and \cf8 the dark
// blue one.
const QList<QByteArray> kHeader = {
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fnil\\fcharset0 Ariel;}"
    "{\\f1\\fnil\\fcharset0 Courier New;}}",
    "{\\colortbl ;",
    "\\red210\\green0\\blue0;",
    "\\red0\\green135\\blue0;",
    "\\red0\\green0\\blue195;",
    "\\red0\\green120\\blue120;",
    "\\red150\\green75\\blue30;",
    "\\red180\\green0\\blue135;",
    "\\red0\\green150\\blue75;",
    "\\red0\\green0\\blue90;",
    "\\red0\\green0\\blue0;",
    "}",
    "\\viewkind4\\uc1\\pard\\f0 "};

// What stands between two cells of the calibration table; kT does the same for the LED table with
// one space less. There are two tabs because each later column has two stops. With tab unit 40, a
// figure starting at 1700 and ending before 3095 goes to 3095 with the first tab and to 3140, the
// next column's start, with the second.
const QByteArray kS = "    \\tab \\tab ";
const QByteArray kT = "   \\tab \\tab ";

QByteArray N(int v) { return QByteArray::number(v); }

// The colour indices that the body (everything after the header) selects.
QSet<int> BodyColours(const QList<QByteArray>& lines) {
    QSet<int> colours;
    // The space belongs to the match because it ends the control word, so the digits captured are
    // the whole index. fromLatin1 maps each byte to one character and cannot fail on any input.
    static const QRegularExpression cf(QStringLiteral(R"(\\cf(\d+) )"));
    for (qsizetype i = kHeader.size(); i < lines.size(); ++i) {
        for (const auto& m : cf.globalMatch(QString::fromLatin1(lines[i])))
            colours.insert(m.captured(1).toInt());
    }
    return colours;
}

} // namespace

// The rule behind the expected texts: round to six significant digits, then fill up with zeros to
// the decimals asked for. So 1234567 / 100 = 12345.67 becomes 12345.7 and prints as 12345.70. When
// rounding reaches seven integer digits, the exponent form takes over and drops trailing zeros:
// 999999.9 becomes 1E+6. INT32_MIN is there because its positive counterpart does not fit into 32
// bits.
TEST(SummaryNumber, TenthsAndHundredthsAtSixSignificantDigits) {
    struct Case {
        int32_t stored;
        int divisor;
        const char* separator;
        const char* expected;
    } cases[] = {
        {125, 10, ".", "12.5"},
        {0, 10, ".", "0.0"},
        {-15, 10, ".", "-1.5"},
        {12345, 100, ".", "123.45"},
        {7, 100, ".", "0.07"},
        {0, 100, ".", "0.00"},
        {-7, 100, ".", "-0.07"},
        {12345, 100, ",", "123,45"},
        {99999, 100, ".", "999.99"},
        {1000000, 100, ".", "10000.00"},   // ten thousand watts: the last decimal is 0
        {1234567, 100, ".", "12345.70"},
        {1000025, 100, ".", "10000.30"},   // an exact half goes away from zero
        {-1000025, 100, ".", "-10000.30"},
        {9999994, 10, ".", "999999.0"},    // six integer digits stay fixed
        {9999999, 10, ".", "1E+6"},        // 999999.9 rounds to seven digits
        {99999999, 100, ",", "1E+6"},
        {123456789, 100, ",", "1,23457E+6"},
        {INT32_MAX, 100, ".", "2.14748E+7"},
        {INT32_MIN, 10, ".", "-2.14748E+8"},
    };
    for (const Case& c : cases) {
        // The third argument is the number of decimals and has to go with the divisor: one for
        // tenths, two for hundredths.
        EXPECT_EQ(FormatSixDigits(c.stored, c.divisor, c.divisor == 10 ? 1 : 2, c.separator), c.expected)
            << c.stored << " / " << c.divisor;
    }
}

TEST(SummaryWriter, LayoutColoursTabsAndSizes) {
    // How the expected numbers arise, with tab unit 40 and base size 9: the left indent is 20 * 40
    // = 800 and the first line goes back 18 * 40 = 720, so text starts at 80. The second column
    // starts at 80 + 180 * 9 = 1700, its second stop is 155 * 9 = 1395 further on, and the next
    // column begins 5 * 9 = 45 after that. With tab unit 0 and size 12 the same sums give 2160,
    // 4020 and 4080.
    struct Case {
        bool colour;
        int32_t tabUnit, baseSize;
        // \fs counts half points, so base size 9 gives 18 for body text. Medium is two points
        // larger, 2 * 11 = 22, and large is four points larger, 2 * 13 = 26. In the wrapping case,
        // 20 * 107374183 = 2147483660 is past the 32-bit range and comes out as -2147483636, while
        // 18 * 107374183 still fits.
        QByteArray para, large, medium, body;
    } cases[] = {
        // Each column after the first has its own stops: its start and one
        // that its widest figure ends before.
        {true, 40, 9,
         "\\pard\\tx800 \\li800 \\fi-720 \\tx1700 \\tx3095 \\tx3140 \\tx4040 \\tx4085 \\tx5480 \\tx5525 \\tx6425 "
         "\\tx6470 \\tx7865 \\tx7910 ",
         "\\fs26 ", "\\fs22 ", "\\fs18 "},
        {false, 40, 9,
         "\\pard\\tx800 \\li800 \\fi-720 \\tx1700 \\tx3095 \\tx3140 \\tx4040 \\tx4085 \\tx5480 \\tx5525 \\tx6425 "
         "\\tx6470 \\tx7865 \\tx7910 ",
         "\\fs26 ", "\\fs22 ", "\\fs18 "},
        {true, 0, 12,
         "\\pard\\tx0 \\li0 \\fi-0 \\tx2160 \\tx4020 \\tx4080 \\tx5280 \\tx5340 \\tx7200 \\tx7260 \\tx8460 "
         "\\tx8520 \\tx10380 \\tx10440 ",
         "\\fs32 ", "\\fs28 ", "\\fs24 "},
        {false, 107374183, 9,
         "\\pard\\tx-2147483636 \\li-2147483636 \\fi-1932735294 \\tx214749986 \\tx214751381 \\tx214751426 "
         "\\tx214752326 \\tx214752371 \\tx214753766 \\tx214753811 \\tx214754711 \\tx214754756 \\tx214756151 "
         "\\tx214756196 ",
         "\\fs26 ", "\\fs22 ", "\\fs18 "}, // 32-bit products wrap
    };
    const CalibrationRecord fwd = DefaultCalibration("fwd"), ref = DefaultCalibration("ref");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colour << " tab unit " << c.tabUnit);
        // The braces fill the options by position: colour, tab unit, base size. The locale is not
        // given and keeps its default.
        const QList<QByteArray> lines =
            SummaryLines(WriteSummaryBytes(fwd, ref, {c.colour, c.tabUnit, c.baseSize}));
        ASSERT_EQ(lines.size(), 76);
        EXPECT_EQ(lines.mid(0, kHeader.size()), kHeader) << "the colour table is written in full either way";
        EXPECT_EQ(lines[13], "\\cf0 " + c.large + "\\b MERLOW calibration summary\\b0");
        EXPECT_TRUE(lines[14].startsWith(c.medium + "     ") && lines[14].endsWith(c.body + "\\par \\par"));
        const QByteArray heading = c.colour ? "\\cf8 " : "\\cf0 ";
        // A line of the file is not a line on the page: this one holds the section's heading, a
        // \par and the first value.
        EXPECT_TRUE(lines[15].startsWith(heading + "LED display scaling - this determines LED display ADC levels."
                                                   "\\par \\tab Forward watts per LED  =  \\b "));
        EXPECT_EQ(lines[22], heading + c.medium +
                                 "\\b PIC16F876 ADC ouptut / forward & reflected watts calibration" + c.body +
                                 "\\b0 \\par \\par ");
        EXPECT_EQ(lines[23], c.para + (c.colour ? "\\cf4 " : "\\cf0 ") +
                                 "\\b Data entered: \\tab \\tab \\tab \\tab \\tab \\tab \\tab Data normalised:\\b0 ");
        EXPECT_EQ(lines[59], "\\par  ");
        EXPECT_EQ(lines[60], heading + c.medium + "\\b LED display ADC output switching levels" + c.body +
                                 "\\b0 \\par \\par ");
        EXPECT_EQ(lines[61], c.para + "\\b " + (c.colour ? "\\cf2 LED\\tab \\tab \\cf3 " : "\\cf0 LED\\tab \\tab \\cf0 ") +
                                 "fwd\\tab \\tab ref\\tab \\tab ref*10\\b0 ");
        EXPECT_EQ(lines[75], "\\par }");
        // Mono output still writes a \cf at these places, with index 0, so both modes have the
        // same lines. In colour, the table entries 1, 5, 7 and 9 are defined but not selected by
        // the body.
        EXPECT_EQ(BodyColours(lines), c.colour ? QSet<int>({0, 2, 3, 4, 6, 8}) : QSet<int>({0}));
    }
}

// Gives each figure under test a value that would show up in the wrong cell or with the wrong
// scale, then compares whole rows. The all-zero case fixes how an untouched record prints,
// including the step column, which does not come from the records.
TEST(SummaryWriter, ValuesInEveryCell) {
    CalibrationRecord zero;
    CalibrationRecord fwd, ref;
    fwd.WattsLed = 125;
    ref.WattsLed = -15;
    fwd.WattsdB = 12345;
    ref.WattsdB = 999; // the reflected record's own figure is not part of the summary
    ref.MismatchWatts = 7;
    // A point is the ADC reading followed by its watts in hundredths, so this row prints -3 and
    // 123.45. Negative readings and watts are printed with their sign, not clipped.
    fwd.Points[0] = {-3, 12345};
    ref.Points[0] = {1023, -7};
    fwd.Table[0] = 1000000;
    ref.Table[0] = INT32_MAX;
    fwd.Points[31] = {992, 1234567};
    fwd.LedThresholds[11] = -1;
    ref.LedThresholds[11] = 1023;
    ref.LedThresholdsX10[11] = 2147483647;

    struct Case {
        const char* name;
        // References, so the records must outlive the table; all three are locals of this test.
        const CalibrationRecord &fwd, &ref;
        QList<QByteArray> scaling;                   // the value of each scaling line
        QByteArray firstRow, lastRow, lastLed;
    } cases[] = {
        {"all zero", zero, zero, {"0.0", "0.0", "0.00", "0.0"},
         "\\cf6 0" + kS + "\\cf3 0.00" + kS + "\\cf6 0" + kS + "\\cf3 0.00" + kS + "\\cf6 0" + kS + "\\cf3 0.00" + kS +
             "\\cf3 0.00\\par ",
         "\\cf6 0" + kS + "\\cf3 0.00" + kS + "\\cf6 0" + kS + "\\cf3 0.00" + kS + "\\cf6 992" + kS + "\\cf3 0.00" + kS +
             "\\cf3 0.00\\par ",
         "\\cf2 12" + kT + "\\cf3 0" + kT + "\\cf3 0" + kT + "\\cf3 0\\par "},
        {"assorted", fwd, ref, {"12.5", "-1.5", "123.45", "0.7"},
         "\\cf6 -3" + kS + "\\cf3 123.45" + kS + "\\cf6 1023" + kS + "\\cf3 -0.07" + kS + "\\cf6 0" + kS +
             "\\cf3 10000.00" + kS + "\\cf3 2.14748E+7\\par ",
         "\\cf6 992" + kS + "\\cf3 12345.70" + kS + "\\cf6 0" + kS + "\\cf3 0.00" + kS + "\\cf6 992" + kS +
             "\\cf3 0.00" + kS + "\\cf3 0.00\\par ",
         "\\cf2 12" + kT + "\\cf3 -1" + kT + "\\cf3 1023" + kT + "\\cf3 2147483647\\par "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QByteArray> lines = SummaryLines(WriteSummaryBytes(c.fwd, c.ref));
        ASSERT_EQ(lines.size(), 76);
        // The four scaling values have two different scales. Those per LED and the mismatch are
        // tenths, so 125 gives 12.5 and 7 gives 0.7; the figure per dB is hundredths, so 12345
        // gives 123.45.
        EXPECT_TRUE(lines[15].endsWith("\\tab Forward watts per LED  =  \\b " + c.scaling[0] + "\\b0 \\par "));
        EXPECT_EQ(lines[16], "\\tab Reflected watts per LED  =  \\b " + c.scaling[1] + "\\b0 \\par ");
        EXPECT_EQ(lines[18], "\\tab Forward watts per dB  =  \\b " + c.scaling[2] + "\\b0 \\par ");
        EXPECT_EQ(lines[20], "\\tab Reflected mismatch watts  =  \\b " + c.scaling[3] + "\\b0 \\par ");
        // The row constants count from one and the list from zero. The first row is therefore at
        // kFirstCalibrationRow - 1 and the 32nd at kFirstCalibrationRow + 30; in the same way the
        // 12th LED is at kFirstLedRow + 10.
        EXPECT_EQ(lines[kFirstCalibrationRow - 1], c.firstRow);
        EXPECT_EQ(lines[kFirstCalibrationRow + 30], c.lastRow);
        EXPECT_EQ(lines[kFirstLedRow + 10], c.lastLed);
        for (int i = 0; i < kCalPointCount; ++i) {
            // The separator in front of the number rules out a match in the first column, which
            // opens the line.
            EXPECT_TRUE(lines[kFirstCalibrationRow - 1 + i].contains(kS + "\\cf6 " + N(32 * i) + kS))
                << "the fifth column counts 0 to 992 whatever the records hold";
        }
        for (int n = 1; n <= kLedCount; ++n)
            EXPECT_TRUE(lines[kFirstLedRow - 2 + n].startsWith("\\cf2 " + N(n) + kT + "\\cf3 "));
    }
}

// The separator must reach both number forms, tenths in the scaling lines and hundredths in the
// table, and the date must follow the same locale.
TEST(SummaryWriter, CommaLocaleSeparatesDecimalsAndDatesItsOwnWay) {
    CalibrationRecord fwd, ref;
    fwd.WattsLed = 125;
    fwd.Points[0] = {100, 12345};
    const QLocale german(QLocale::German, QLocale::Germany);
    // Read before the summary is written and again afterwards; if the two differ, the date in the
    // summary could be either and is not compared.
    const QDate today = QDate::currentDate();
    SummaryOptions options;
    options.locale = german;
    const QList<QByteArray> lines = SummaryLines(WriteSummaryBytes(fwd, ref, options));
    ASSERT_EQ(lines.size(), 76);
    if (QDate::currentDate() == today) {
        EXPECT_EQ(lines[kDateLine - 1],
                  "\\fs22      " + german.toString(today, QLocale::ShortFormat).toLatin1() + "\\fs18 \\par \\par");
    }
    EXPECT_TRUE(lines[15].endsWith("=  \\b 12,5\\b0 \\par "));
    EXPECT_TRUE(lines[kFirstCalibrationRow - 1].startsWith("\\cf6 100" + kS + "\\cf3 123,45" + kS));
}

// Locales whose date or decimal separator code page 1252 cannot hold: those
// characters go in as \uN escapes, so readers show them and never a '?';
// in every other locale the bytes are the code page's, as they always were.
TEST(SummaryWriter, EveryLocaleReadsBackWithItsOwnCharacters) {
    const char* names[] = {"C", "en_GB", "en_US", "de_DE", "fr_FR", "es_ES", "sv_SE", "pt_BR", "ar_EG", "fa_IR",
                           "ne_NP", "my_MM", "bg_BG", "ru_RU", "el_GR", "ja_JP"};
    CalibrationRecord fwd, ref;
    fwd.WattsLed = 125;
    fwd.Points[0] = {100, 12345};
    for (const char* name : names) {
        const QLocale locale(QString::fromLatin1(name));
        SCOPED_TRACE(name);
        const QDate today = QDate::currentDate();
        const QString date = locale.toString(today, QLocale::ShortFormat);
        const QString tenths = Tenths(125, locale.decimalPoint());
        SummaryOptions options;
        options.locale = locale;
        const QByteArray bytes = WriteSummaryBytes(fwd, ref, options);
        const QList<QByteArray> lines = SummaryLines(bytes);
        ASSERT_EQ(lines.size(), 76);
        if (QDate::currentDate() != today)
            continue;
        // Encoding and decoding gives the text back only if code page 1252 holds every one of its
        // characters. This decides per locale, and for today's date, which of the two byte forms
        // is expected, so the list of names needs no flags of its own.
        const bool codePage = DecodeWin1252(EncodeWin1252(date + tenths)) == date + tenths;
        static const QRegularExpression escape(QStringLiteral(R"(\\u-?\d)"));
        if (codePage) {
            EXPECT_FALSE(escape.match(QString::fromLatin1(bytes)).hasMatch());
            EXPECT_EQ(lines[kDateLine - 1], "\\fs22      " + EncodeWin1252(date) + "\\fs18 \\par \\par");
            EXPECT_TRUE(lines[15].endsWith("=  \\b " + EncodeWin1252(tenths) + "\\b0 \\par "));
        } else {
            static const QRegularExpression stray(QStringLiteral(R"((?<!\\u-?\d{1,5})\?)"));
            EXPECT_FALSE(stray.match(QString::fromLatin1(bytes)).hasMatch()) << "every '?' follows a \\u escape";
        }
        QTextDocument doc;
        // Whichever byte form was written, our own reader has to bring back the original
        // characters, so the checks from here on are the same for all locales.
        ReadRtf(bytes, doc);
        const QStringList text = doc.toPlainText().split(QLatin1Char('\n'));
        ASSERT_GT(text.size(), 3);
        // Both sides are simplified because a locale's short date may contain white space of its
        // own, and the padding between title and date is not of interest here.
        EXPECT_EQ(text[0].simplified(), "MERLOW calibration summary " + date.simplified());
        EXPECT_TRUE(doc.toPlainText().contains("Forward watts per LED  =  " + tenths)) << tenths.toStdString();
        EXPECT_TRUE(doc.toPlainText().contains(Hundredths(12345, locale.decimalPoint())));
    }
}

// The whole summary of the default calibrations that the build provides,
// with the date masked.
TEST(SummaryWriter, DefaultCalibrationsMatchTheKeptSummary) {
    QList<QByteArray> lines = SummaryLines(WriteSummaryBytes(DefaultCalibration("fwd"), DefaultCalibration("ref")));
    ASSERT_EQ(lines.size(), 76);
    // The date's form is checked before it is masked, since the comparison with the kept file can
    // no longer notice a damaged date line. Two digits, two digits and four digits are what the
    // default locale gives.
    static const QRegularExpression date(QStringLiteral(R"(^\\fs22      \d\d/\d\d/\d{4}\\fs18 \\par \\par$)"));
    EXPECT_TRUE(date.match(QString::fromLatin1(lines[kDateLine - 1])).hasMatch()) << lines[kDateLine - 1].constData();
    lines[kDateLine - 1] = "\\fs22      DD/MM/YYYY\\fs18 \\par \\par";
    QFile kept(QStringLiteral(MERLOW_SUMMARY_GOLDEN));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << MERLOW_SUMMARY_GOLDEN;
    // SummaryLines drops the last line break, so it is added again here. The kept file is opened
    // without the Text flag, which would turn \r\n into \n and make the comparison fail.
    EXPECT_EQ(lines.join("\r\n") + "\r\n", kept.readAll());
}

// Two ways in which opening fails: the directory does not exist, or the file opens but takes no
// data. In the first case the writer must not create the directory, and later calls must raise
// instead of dropping their text unnoticed.
TEST(SummaryWriter, FileThatCannotBeCreatedRaisesAtOpen) {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/summary.rtf");
    SummaryWriter writer;
    EXPECT_THROW(writer.OpenDocument(path), RtfWriteError);
    EXPECT_THROW(writer.WriteTitle("x"), RtfWriteError) << "no file is open after a failed open";
    EXPECT_THROW(writer.CloseDocument(), RtfWriteError);
    EXPECT_FALSE(QFile::exists(path));

    SummaryWriter full;
    // /dev/full can be opened, and only writing to it fails. The error is seen at this call only
    // if the header actually reaches the device before OpenDocument returns, not at some later
    // flush.
    EXPECT_THROW(full.OpenDocument("/dev/full"), RtfWriteError) << "the header cannot be written";
}

// A file size limit makes one call's write fail part way: that call raises,
// the next raises too, and the file holds only what came before the limit.
TEST(SummaryWriter, WriteFailureRaisesAtTheFailingCall) {
    const CalibrationRecord fwd = DefaultCalibration("fwd"), ref = DefaultCalibration("ref");
    // Written in the parent without a limit, as the reference for what the child's files must
    // begin with.
    const QByteArray whole = WriteSummaryBytes(fwd, ref);
    const QList<QByteArray> lines = SummaryLines(whole);
    ASSERT_EQ(lines.size(), 76);
    // Where each call's lines end, in bytes.
    const int linesPerCall[] = {13, 2, 7, 1, 37, 1, 14, 1};
    std::vector<qsizetype> ends;
    qsizetype offset = 0, line = 0;
    for (int count : linesPerCall) {
        // The 2 is the \r\n that SummaryLines removed from each line. The check after the loop
        // shows that no byte is left over.
        for (int k = 0; k < count; ++k)
            offset += lines[line++].size() + 2;
        ends.push_back(offset);
    }
    ASSERT_EQ(offset, whole.size());

    // The limits fall inside the header, ten bytes into the calibration table, one byte before
    // that table's end, and inside the closing line. That last line is \par } with its line break,
    // 8 bytes, so stopping 3 bytes short still lands in the final call.
    for (const qsizetype limit : {qsizetype{100}, ends[3] + 10, ends[4] - 1, whole.size() - 3}) {
        // The failing call is the first whose end lies beyond the limit. upper_bound leaves out an
        // end equal to the limit, as a call that fits exactly succeeds. For ends[4] - 1 the result
        // is 4, the calibration table.
        const int expectedCall = static_cast<int>(std::upper_bound(ends.begin(), ends.end(), limit) - ends.begin());
        QTemporaryDir dir;
        const QString path = dir.filePath("summary.rtf");
        // The limit counts for a whole process and a lowered hard limit cannot normally be raised
        // again, so it is set in a child and the test process keeps its own.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // By default this signal ends the process at the first write beyond the limit. Once it
            // is ignored, the write fails with an error instead, which the writer can turn into an
            // exception.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit cap{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            setrlimit(RLIMIT_FSIZE, &cap);
            SummaryWriter writer(QLocale(QLocale::English, QLocale::UnitedKingdom));
            writer.BaseFontName = "Ariel";
            writer.BaseFontSize = 9;
            writer.TabUnit = 40;
            // The stops depend on both the font size and the tab unit, so this follows those
            // assignments. The settings match the default options behind the reference bytes; with
            // others, the file would not be a prefix of them.
            writer.PrepareTabs();
            writer.SetColourMode(true);
            // The ninth entry repeats CloseDocument so that the loop, which runs over the first
            // eight, can make a following call even when the eighth one fails.
            const std::function<void()> calls[] = {
                [&] { writer.OpenDocument(path); },
                [&] { writer.WriteTitle("MERLOW calibration summary"); },
                [&] { writer.WriteScaling(fwd, ref); },
                [&] { writer.WriteHeading("PIC16F876 ADC ouptut / forward & reflected watts calibration"); },
                [&] { writer.WriteCalibrationTable(fwd, ref); },
                [&] { writer.WriteHeading("LED display ADC output switching levels"); },
                [&] { writer.WriteLedTable(fwd, ref); },
                [&] { writer.CloseDocument(); },
                [&] { writer.CloseDocument(); }};
            for (int k = 0; k < 8; ++k) {
                try {
                    calls[k]();
                } catch (const RtfWriteError&) {
                    try {
                        calls[k + 1]();
                    } catch (const RtfWriteError&) {
                        // The exit code carries the result to the parent: 10 + k if call k raised
                        // and the next one did too, 1 if the next one went through, and 0 if
                        // nothing raised. _exit skips the exit handlers and stdio buffers
                        // inherited from the test process, which would otherwise run or be printed
                        // twice.
                        _exit(10 + k);
                    }
                    _exit(1);
                }
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Tells a child that ended by itself from one killed by a signal; the exit status has a
        // meaning only in the first case.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 10 + expectedCall) << "limit " << limit;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // A write that crosses the limit is cut short there, so the file ends exactly at the limit
        // and what it holds is the start of the full summary.
        EXPECT_EQ(written.size(), limit);
        EXPECT_TRUE(whole.startsWith(written));
    }
}
