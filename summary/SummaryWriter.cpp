#include "summary/SummaryWriter.h"

#include "base/Int32Math.h"
#include "base/Win1252.h"
#include "summary/SummaryNumber.h"

#include <QBuffer>
#include <QDate>

#include <algorithm>
#include <array>

namespace merlow::summary {

namespace {

const QByteArray kMono = QByteArrayLiteral("\\cf0 ");

struct Rgb {
    int32_t red, green, blue;
};

// Written as three halves of each base component.
constexpr std::array<Rgb, 9> kColourTable = {{{140, 0, 0},
                                              {0, 90, 0},
                                              {0, 0, 130},
                                              {0, 80, 80},
                                              {100, 50, 20},
                                              {120, 0, 90},
                                              {0, 100, 50},
                                              {0, 0, 60},
                                              {0, 0, 0}}};

QByteArray Integer(int32_t value) { return QByteArray::number(value); }

QByteArray ColourComponent(int32_t base) { return Integer(Div32(Mul32(3, base), 2)); }

// Text in code page 1252 where it can be; any other character goes in as
// RTF's Unicode escape (\uN with N the signed 16-bit code unit) followed by
// one fallback character for readers that skip it (the header sets \uc1).
QByteArray RtfText(const QString& text) {
    QByteArray bytes = EncodeWin1252(text);
    if (!bytes.contains('?'))
        return bytes;
    bytes.clear();
    for (QChar c : text) {
        const QByteArray one = EncodeWin1252(QString(c));
        if (one != "?" || c == QLatin1Char('?'))
            bytes += one;
        else
            bytes += "\\u" + QByteArray::number(static_cast<int16_t>(c.unicode())) + '?';
    }
    return bytes;
}

const QByteArray kCalibrationSeparator = QByteArrayLiteral("    \\tab \\tab ");
const QByteArray kLedSeparator = QByteArrayLiteral("   \\tab \\tab ");

} // namespace

SummaryWriter::SummaryWriter(const QLocale& locale)
    : locale_(locale), decimalSeparator_(locale.decimalPoint()), TitleColour(kMono), HeadingColour(kMono),
      EnteredColour(kMono), AdcColour(kMono), WattsColour(kMono), LedColour(kMono) {}

SummaryWriter::~SummaryWriter() = default;

// Each value of the tables is followed by two tabs: the first must reach a
// stop inside the value's own column, the second the next column's start.
// The default half-inch grid is narrower than a watts figure of 100.00 or
// more with its spaces, which then pushed the rest of its row one column on.
// The columns after the first get stops of their own, in ems of the body
// size: a watts column holds "100000.00" (the widest a record's watts
// print as) and its four spaces, an ADC column a four-digit count and its
// spaces, as LibreOffice sets them in DejaVu Sans (the widest usual face,
// and wide spaces); the first column's bold "Data entered:" ends before the
// second column, where the heading's seven tabs start on their way to the
// "adc" column.
void SummaryWriter::PrepareTabs() {
    const int32_t stop = Mul32(20, TabUnit);
    const int32_t em = Mul32(20, BaseFontSize); // twips
    QByteArray format = "\\pard\\tx" + Integer(stop) + " \\li" + Integer(stop) + " \\fi-" +
                        Integer(Mul32(18, TabUnit)) + " ";
    struct Column {
        int32_t middle, width; // quarter ems
    };
    constexpr Column kWatts{31, 32}, kAdc{20, 21};
    constexpr std::array<Column, 5> kColumns = {kWatts, kAdc, kWatts, kAdc, kWatts}; // those before the last
    int32_t column = std::max(Add32(stop, Div32(em, 2)), Add32(Mul32(2, TabUnit), Mul32(9, em)));
    for (const Column& c : kColumns) {
        format += "\\tx" + Integer(column) + " \\tx" + Integer(Add32(column, Div32(Mul32(c.middle, em), 4))) + " ";
        column = Add32(column, Div32(Mul32(c.width, em), 4));
    }
    ParaFormat = QString::fromLatin1(format + "\\tx" + Integer(column) + " ");
}

void SummaryWriter::SetColourMode(bool colourOn) {
    TitleColour = kMono;
    HeadingColour = colourOn ? QByteArrayLiteral("\\cf8 ") : kMono;
    EnteredColour = colourOn ? QByteArrayLiteral("\\cf4 ") : kMono;
    AdcColour = colourOn ? QByteArrayLiteral("\\cf6 ") : kMono;
    WattsColour = colourOn ? QByteArrayLiteral("\\cf3 ") : kMono;
    LedColour = colourOn ? QByteArrayLiteral("\\cf2 ") : kMono;
}

QByteArray SummaryWriter::SizeCode(char letter) const {
    const int32_t extra = letter == 'E' ? 4 : letter == 'L' ? 2 : 0;
    return "\\fs" + Integer(Mul32(2, Add32(BaseFontSize, extra))) + " ";
}

QByteArray SummaryWriter::Tenths(int32_t stored) const {
    return RtfText(summary::Tenths(stored, decimalSeparator_));
}

QByteArray SummaryWriter::Hundredths(int32_t stored) const {
    return RtfText(summary::Hundredths(stored, decimalSeparator_));
}

void SummaryWriter::Fail(const QString& what) {
    const QString name = fileName_;
    file_.reset();
    throw RtfWriteError(QStringLiteral("%1: %2").arg(name, what).toStdString());
}

void SummaryWriter::WriteBlock(const QByteArray& block) {
    if (!file_)
        Fail(QStringLiteral("no summary file is open"));
    if (file_->write(block) != block.size())
        Fail(file_->errorString());
}

void SummaryWriter::WriteLines(std::initializer_list<QByteArray> lines) {
    QByteArray block;
    for (const QByteArray& line : lines)
        block += line + "\r\n";
    WriteBlock(block);
}

void SummaryWriter::OpenDocument(const QString& fileName) {
    fileName_ = fileName;
    file_ = std::make_unique<QFile>(fileName);
    // Unbuffered: each call's lines reach the file before it returns, so a
    // failure shows at the call that caused it.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        Fail(file_->errorString());
    WriteHeader();
}

void SummaryWriter::OpenDocument(QByteArray& target) {
    fileName_ = QStringLiteral("(memory)");
    target.clear();
    auto buffer = std::make_unique<QBuffer>(&target);
    buffer->open(QIODevice::WriteOnly);
    file_ = std::move(buffer);
    WriteHeader();
}

void SummaryWriter::WriteHeader() {
    QByteArray block = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fnil\\fcharset0 " +
                       EncodeWin1252(BaseFontName) + ";}{\\f1\\fnil\\fcharset0 Courier New;}}\r\n";
    block += "{\\colortbl ;\r\n";
    for (const Rgb& c : kColourTable)
        block += "\\red" + ColourComponent(c.red) + "\\green" + ColourComponent(c.green) + "\\blue" +
                 ColourComponent(c.blue) + ";\r\n";
    block += "}\r\n\\viewkind4\\uc1\\pard\\f0 \r\n";
    WriteBlock(block);
}

void SummaryWriter::WriteTitle(const QString& text) {
    const QByteArray date = RtfText(locale_.toString(QDate::currentDate(), QLocale::ShortFormat));
    WriteLines({TitleColour + SizeCode('E') + "\\b " + RtfText(text) + "\\b0",
                SizeCode('L') + "     " + date + SizeCode('N') + "\\par \\par"});
}

void SummaryWriter::WriteScaling(const CalibrationRecord& forward, const CalibrationRecord& reflected) {
    WriteLines({HeadingColour + "LED display scaling - this determines LED display ADC levels.\\par " +
                    "\\tab Forward watts per LED  =  \\b " + Tenths(forward.WattsLed) + "\\b0 \\par ",
                "\\tab Reflected watts per LED  =  \\b " + Tenths(reflected.WattsLed) + "\\b0 \\par ",
                "Status board driven analogue meter scaling  - Based on inbuilt 6dB per S point upto S9.\\par ",
                "\\tab Forward watts per dB  =  \\b " + Hundredths(forward.WattsdB) + "\\b0 \\par ",
                "Reflected power level above/below which drives shutdown RC integrator charges/discharges.\\par ",
                "\\tab Reflected mismatch watts  =  \\b " + Tenths(reflected.MismatchWatts) + "\\b0 \\par ",
                "\\par "});
}

void SummaryWriter::WriteHeading(const QString& text) {
    WriteLines({HeadingColour + SizeCode('L') + "\\b " + RtfText(text) + SizeCode('N') + "\\b0 \\par \\par "});
}

void SummaryWriter::WriteCalibrationTable(const CalibrationRecord& forward, const CalibrationRecord& reflected) {
    const QByteArray& S = kCalibrationSeparator;
    QByteArray block;
    auto line = [&block](const QByteArray& text) { block += text + "\r\n"; };
    line(EncodeWin1252(ParaFormat) + EnteredColour +
         "\\b Data entered: \\tab \\tab \\tab \\tab \\tab \\tab \\tab Data normalised:\\b0 ");
    line("\\par \\par");
    line("\\b " + AdcColour + "fwd adc\\tab \\tab " + WattsColour + "fwd w\\tab \\tab " + AdcColour +
         "ref adc\\tab \\tab " + WattsColour + "ref w" + "\\tab \\tab " + AdcColour + "adc \\tab \\tab " +
         WattsColour + "fwd w\\tab \\tab ref w\\b0 ");
    line("\\par \\par ");
    for (int i = 0; i < kCalPointCount; ++i) {
        line(AdcColour + Integer(forward.Points[i].ADC) + S + WattsColour + Hundredths(forward.Points[i].Watts) + S +
             AdcColour + Integer(reflected.Points[i].ADC) + S + WattsColour + Hundredths(reflected.Points[i].Watts) +
             S + AdcColour + Integer(32 * i) + S + WattsColour + Hundredths(forward.Table[i]) + S + WattsColour +
             Hundredths(reflected.Table[i]) + "\\par ");
    }
    line("\\par  ");
    WriteBlock(block);
}

void SummaryWriter::WriteLedTable(const CalibrationRecord& forward, const CalibrationRecord& reflected) {
    const QByteArray& T = kLedSeparator;
    QByteArray block = EncodeWin1252(ParaFormat) + "\\b " + LedColour + "LED\\tab \\tab " + WattsColour +
                       "fwd\\tab \\tab ref\\tab \\tab ref*10\\b0 \r\n\\par \\par\r\n";
    for (int n = 0; n < kLedCount; ++n) {
        block += LedColour + Integer(n + 1) + T + WattsColour + Integer(forward.LedThresholds[n]) + T + WattsColour +
                 Integer(reflected.LedThresholds[n]) + T + WattsColour + Integer(reflected.LedThresholdsX10[n]) +
                 "\\par \r\n";
    }
    WriteBlock(block);
}

void SummaryWriter::CloseDocument() {
    WriteLines({"\\par }"});
    file_->close();
    if (auto* file = qobject_cast<QFileDevice*>(file_.get()); file && file->error() != QFileDevice::NoError)
        Fail(file->errorString());
    file_.reset();
}

namespace {

template <class Target>
void WriteSummaryTo(SummaryWriter& writer, Target& target, const CalibrationRecord& forward,
                    const CalibrationRecord& reflected, bool colourOn) {
    writer.PrepareTabs();
    writer.SetColourMode(colourOn);
    writer.OpenDocument(target);
    writer.WriteTitle(QStringLiteral("MERLOW calibration summary"));
    writer.WriteScaling(forward, reflected);
    writer.WriteHeading(QStringLiteral("PIC16F876 ADC ouptut / forward & reflected watts calibration"));
    writer.WriteCalibrationTable(forward, reflected);
    writer.WriteHeading(QStringLiteral("LED display ADC output switching levels"));
    writer.WriteLedTable(forward, reflected);
    writer.CloseDocument();
}

} // namespace

void WriteSummaryDocument(SummaryWriter& writer, const QString& fileName, const CalibrationRecord& forward,
                          const CalibrationRecord& reflected, bool colourOn) {
    WriteSummaryTo(writer, fileName, forward, reflected, colourOn);
}

QByteArray SummaryDocumentBytes(SummaryWriter& writer, const CalibrationRecord& forward, const CalibrationRecord& reflected,
                                bool colourOn) {
    QByteArray bytes;
    WriteSummaryTo(writer, bytes, forward, reflected, colourOn);
    return bytes;
}

} // namespace merlow::summary
