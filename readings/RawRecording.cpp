#include "readings/RawRecording.h"

#include <QFile>

#include <charconv>
#include <cstring>

namespace merlow::readings {
namespace {

template <typename T>
bool ParseField(const char*& p, const char* end, char stop, T& value) {
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc() || next == p || (next != end && *next != stop) || (next == end && stop != '\0'))
        return false;
    p = next == end ? end : next + 1;
    return true;
}

bool ParseRow(const char* p, const char* end, RawFrame& frame) {
    return ParseField(p, end, ',', frame.TimeMs) && ParseField(p, end, ',', frame.Fwd) &&
           ParseField(p, end, '\0', frame.Ref) && p == end;
}

QString LineError(qsizetype line, const QString& what) {
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

} // namespace

QByteArray RecordingHeader() {
    return QByteArray(kRecordingFormatLine) + '\n' + kRecordingColumns + '\n';
}

QByteArray RecordingRow(const RawFrame& frame) {
    QByteArray row;
    row.reserve(40);
    row += QByteArray::number(frame.TimeMs);
    row += ',';
    row += QByteArray::number(frame.Fwd);
    row += ',';
    row += QByteArray::number(frame.Ref);
    row += '\n';
    return row;
}

RecordingContents ParseRecording(const QByteArray& text) {
    RecordingContents contents;
    const char* p = text.constData();
    const char* const end = p + text.size();
    qsizetype line = 0;
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* next = eol ? eol + 1 : end;
        if (!eol)
            eol = end;
        if (eol > p && eol[-1] == '\r')
            --eol;
        ++line;
        const QByteArray::size_type length = eol - p;
        if (line == 1) {
            if (QByteArrayView(p, length) != QByteArrayView(kRecordingFormatLine)) {
                contents.Error = LineError(line, QStringLiteral("not a merlow raw recording of version 1 (\"%1\")")
                                                     .arg(QString::fromUtf8(p, std::min<qsizetype>(length, 60))));
                return contents;
            }
        } else if (line == 2) {
            if (QByteArrayView(p, length) != QByteArrayView(kRecordingColumns)) {
                contents.Error = LineError(line, QStringLiteral("the columns are not \"%1\"").arg(kRecordingColumns));
                return contents;
            }
        } else {
            RawFrame frame;
            if (!ParseRow(p, eol, frame)) {
                contents.Error = LineError(line, QStringLiteral("not a row of time_ms,fwd_adc,ref_adc"));
                return contents;
            }
            contents.Frames.push_back(frame);
        }
        p = next;
    }
    if (line < 2)
        contents.Error = LineError(line + 1, QStringLiteral("the recording ends before its column header"));
    return contents;
}

RecordingContents ReadRecordingFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        RecordingContents contents;
        contents.Error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return contents;
    }
    RecordingContents contents = ParseRecording(file.readAll());
    if (file.error() != QFileDevice::NoError)
        contents.Error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    else if (!contents.Error.isEmpty())
        contents.Error = path + QStringLiteral(" ") + contents.Error;
    return contents;
}

QString RecordingWriter::Open(const QString& path) {
    pending_.clear();
    frames_ = 0;
    if (QString error = file_.Open(path); !error.isEmpty())
        return error;
    return file_.Write(RecordingHeader());
}

QString RecordingWriter::Flush() {
    if (pending_.isEmpty())
        return {};
    QString error = file_.Write(pending_);
    pending_.clear();
    return error;
}

QString RecordingWriter::Close() {
    const QString error = Flush();
    const QString closed = file_.Close();
    return error.isEmpty() ? closed : error;
}

} // namespace merlow::readings
