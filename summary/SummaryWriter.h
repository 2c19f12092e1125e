#pragma once
// The calibration summary writer: fixed RTF control words, the two records'
// values and a few texts, written line by line straight to a file. It keeps
// no document in memory; its output follows from its inputs, today's date
// and the user's locale.

#include "base/CalibrationRecord.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace merlow::summary {

// An input/output error of the summary file: raised by the call that failed.
class RtfWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SummaryWriter {
public:
    // `locale` gives the decimal separator and the short date format; the
    // program passes the user's.
    explicit SummaryWriter(const QLocale& locale = QLocale::system());
    ~SummaryWriter();
    SummaryWriter(const SummaryWriter&) = delete;
    SummaryWriter& operator=(const SummaryWriter&) = delete;

    QString ParaFormat;       // paragraph format in front of both tables
    QString BaseFontName;     // face of font 0, written unchanged
    int32_t BaseFontSize = 0; // points
    int32_t TabUnit = 0;      // the first tab stop and indents are 20 and 18 times it, in twips

    void PrepareTabs();
    void SetColourMode(bool colourOn);

    // Each raises RtfWriteError at the call that fails; a failed call closes
    // the file, so nothing after it is written.
    void OpenDocument(const QString& fileName);
    // The same document written into `target` in place of a file.
    void OpenDocument(QByteArray& target);
    void WriteTitle(const QString& text);
    void WriteScaling(const CalibrationRecord& forward, const CalibrationRecord& reflected);
    void WriteHeading(const QString& text);
    void WriteCalibrationTable(const CalibrationRecord& forward, const CalibrationRecord& reflected);
    void WriteLedTable(const CalibrationRecord& forward, const CalibrationRecord& reflected);
    void CloseDocument();

private:
    QByteArray SizeCode(char letter) const;
    QByteArray Tenths(int32_t stored) const;
    QByteArray Hundredths(int32_t stored) const;
    // Writes the lines, each followed by CR LF, in one piece.
    void WriteLines(std::initializer_list<QByteArray> lines);
    void WriteBlock(const QByteArray& block);
    void WriteHeader();
    [[noreturn]] void Fail(const QString& what);

    QLocale locale_;
    QString decimalSeparator_;
    QByteArray TitleColour, HeadingColour, EnteredColour, AdcColour, WattsColour, LedColour;
    std::unique_ptr<QIODevice> file_;
    QString fileName_;
};

// The summary document: the whole sequence from PrepareTabs to CloseDocument
// with the program's title and headings, for the writer's current font, size
// and tab unit.
void WriteSummaryDocument(SummaryWriter& writer, const QString& fileName, const CalibrationRecord& forward,
                          const CalibrationRecord& reflected, bool colourOn);

// The summary document in memory.
QByteArray SummaryDocumentBytes(SummaryWriter& writer, const CalibrationRecord& forward, const CalibrationRecord& reflected,
                                bool colourOn);

} // namespace merlow::summary
