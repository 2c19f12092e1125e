/*
 * Reads and writes recordings of raw frames as text, and reads frames out of reading logs as well.
 * RecordingParser takes the text in pieces of any size: Feed() joins lines across them, the first
 * line sets the format, and Line() sends each row to the reader for that format, which gives its
 * frame to `take`. Finish() must follow the last piece, as it judges what is left over.
 * RecordingWriter writes the header on opening and the gathered rows at each flush.
 */
#include "readings/RawRecording.h"

#include "link/MeterLink.h"
#include "readings/ReadingCsv.h"

#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include <charconv>
#include <cstring>

namespace merlow::readings {
namespace {

// The number must be followed by `stop` or, for a `stop` of '\0', by the end of the text. "12,34"
// read up to ',' gives 12 and leaves p at 34; "12" alone fails, its comma missing. from_chars
// takes no leading blank and refuses a number too large for T.
template <typename T>
bool ParseField(const char*& p, const char* end, char stop, T& value) {
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc() || next == p || (next != end && *next != stop) || (next == end && stop != '\0'))
        return false;
    p = next == end ? end : next + 1;
    return true;
}

// The first bytes of a text that is not ours, fit to print: whatever they
// hold, a message shows them whole and ends where it should.
QString Shown(QByteArrayView bytes) {
    constexpr qsizetype kShown = 40;
    QString text;
    for (const char c : bytes.first(std::min(bytes.size(), kShown))) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f || c == '"' || c == '\\')
            text += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            text += QLatin1Char(c);
    }
    return bytes.size() > kShown ? text + QStringLiteral("...") : text;
}

QString LineError(qsizetype line, const QString& what) {
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

// FirstLine() tells a log by these whole lines. LogRow() does not read them: it counts on seven or
// eight cells by numbers of its own, to be kept in step.
const QByteArray kLogColumns = CsvHeader(false);
const QByteArray kLogColumnsWithAlarm = CsvHeader(true);
const QByteArray kLogDataOk = link::kStatusDataOk.toUtf8();

QString NotALogRow(bool withAlarm) {
    return QStringLiteral("not a row of ") + QString::fromLatin1(withAlarm ? kLogColumnsWithAlarm : kLogColumns);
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

// A text once refused stays refused: with error_ set, later calls of Feed() and Finish() return
// false at once.
bool RecordingParser::Refuse(const QString& what) {
    error_ = LineError(line_, what);
    return false;
}

// False either because the text was refused, which sets error_, or because `take` asked to stop,
// which leaves it empty; callers tell the two apart by that.
bool RecordingParser::Feed(QByteArrayView bytes, const Take& take) {
    if (!error_.isEmpty())
        return false;
    while (!bytes.isEmpty()) {
        const qsizetype eol = bytes.indexOf('\n');
        const QByteArrayView piece = eol < 0 ? bytes : bytes.first(eol);
        // A line is held only until it is longer than any we write.
        const qsizetype limit = line_ == 0 ? qsizetype(sizeof kRecordingFormatLine) + 64 : kLongestLine;
        // Keeps partial_ from growing with a text that has no line ends. A first line that is too
        // long still goes to FirstLine(), whose message shows how it begins.
        if (partial_.size() + piece.size() > limit) {
            ++line_;
            partial_ += piece.first(std::min(piece.size(), limit));
            return line_ == 1 ? FirstLine(partial_) : Refuse(QStringLiteral("a line longer than any row"));
        }
        if (eol < 0) {
            partial_ += piece;
            return true;
        }
        ++line_;
        bool going = false;
        // A line whole within this piece is parsed where it lies; only one split between pieces is
        // copied together. Line() is given a view of partial_, which is therefore cleared after it
        // returns.
        if (partial_.isEmpty()) {
            going = Line(piece, take);
        } else {
            partial_ += piece;
            going = Line(partial_, take);
            partial_.clear();
        }
        if (!going)
            return false;
        bytes = bytes.sliced(eol + 1);
    }
    return true;
}

bool RecordingParser::Finish(const Take& take) {
    if (!error_.isEmpty())
        return false;
    // The header without its line end is still a header.
    if (!partial_.isEmpty() && (format_ == Format::Unknown || (format_ == Format::Raw && line_ < 2))) {
        ++line_;
        if (!Line(partial_, take))
            return false;
        partial_.clear();
    }
    // An empty text ends here, and so does a raw recording of nothing but its first line. A log's
    // one header line is enough, even with no rows.
    if (format_ == Format::Unknown || (format_ == Format::Raw && line_ < 2)) {
        ++line_;
        return Refuse(QStringLiteral("the recording ends before its column header"));
    }
    // Left out even if it looks whole: "1000,12,3" may be the start of "1000,12,34", and only the
    // line end could tell.
    if (!partial_.isEmpty()) {
        warning_ = LineError(line_ + 1, QStringLiteral("the last row is cut short (\"%1\") and was left out")
                                            .arg(Shown(partial_)));
        partial_.clear();
    }
    return true;
}

bool RecordingParser::Line(QByteArrayView line, const Take& take) {
    if (line.endsWith('\r'))
        line.chop(1);
    if (format_ == Format::Unknown)
        return FirstLine(line);
    if (format_ == Format::Raw && line_ == 2) {
        if (line != QByteArrayView(kRecordingColumns))
            return Refuse(QStringLiteral("the columns are not \"%1\"").arg(kRecordingColumns));
        return true;
    }
    return format_ == Format::Raw ? RawRow(line, take) : LogRow(line, take);
}

bool RecordingParser::FirstLine(QByteArrayView line) {
    if (line == QByteArrayView(kRecordingFormatLine))
        format_ = Format::Raw;
    else if (line == kLogColumns)
        format_ = Format::Log;
    else if (line == kLogColumnsWithAlarm)
        format_ = Format::LogWithAlarm;
    else
        return Refuse(QStringLiteral("not a merlow raw recording of version 1 nor a reading log "
                                     "(it begins \"%1\")")
                          .arg(Shown(line)));
    return true;
}

bool RecordingParser::RawRow(QByteArrayView line, const Take& take) {
    RawFrame frame;
    const char* p = line.data();
    const char* const end = p + line.size();
    if (!ParseField(p, end, ',', frame.TimeMs) || !ParseField(p, end, ',', frame.Fwd) ||
        !ParseField(p, end, '\0', frame.Ref) || p != end)
        return Refuse(QStringLiteral("not a row of time_ms,fwd_adc,ref_adc"));
    return take(frame);
}

// time,status,fwd_adc,ref_adc,fwd_w,ref_w,swr[,alarm]: only the time and
// the counts are taken; the watts follow from the calibrations in use.
bool RecordingParser::LogRow(QByteArrayView line, const Take& take) {
    const bool withAlarm = format_ == Format::LogWithAlarm;
    const qsizetype columns = withAlarm ? 8 : 7;
    QByteArrayView cells[8];
    qsizetype count = 0;
    for (qsizetype from = 0;;) {
        const qsizetype comma = line.indexOf(',', from);
        // Asked before the cell is stored, so that a row with too many commas does not write past
        // the end of cells[].
        if (count == columns)
            return Refuse(NotALogRow(withAlarm));
        cells[count++] = line.sliced(from, (comma < 0 ? line.size() : comma) - from);
        if (comma < 0)
            break;
        from = comma + 1;
    }
    qint64 ms = 0;
    if (count != columns || !LocalMs(cells[0], ms))
        return Refuse(NotALogRow(withAlarm));
    if (cells[1] != kLogDataOk)
        return true; // a poll that brought no reading
    RawFrame frame{ms, 0, 0};
    const char* fwd = cells[2].data();
    const char* ref = cells[3].data();
    if (!ParseField(fwd, fwd + cells[2].size(), '\0', frame.Fwd) || !ParseField(ref, ref + cells[3].size(), '\0', frame.Ref))
        return Refuse(NotALogRow(withAlarm));
    return take(frame);
}

// "2025-12-16T12:00:00.123", local time, as LocalClock writes it. The date
// and time up to the second change once a second: read once a second.
bool RecordingParser::LocalMs(QByteArrayView time, qint64& ms) {
    constexpr qsizetype kSecondText = 19;
    if (time.size() != kSecondText + 4 || time[kSecondText] != '.')
        return false;
    const QByteArrayView second = time.first(kSecondText);
    // secondMs_ belongs to second_, and rows of the same second add only their milliseconds to it.
    // The text names no time zone and is read in this machine's.
    if (second != QByteArrayView(second_)) {
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(second), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (!at.isValid())
            return false;
        second_ = second.toByteArray();
        secondMs_ = at.toMSecsSinceEpoch();
    }
    int msecs = 0;
    const char* p = time.data() + kSecondText + 1;
    const char* const end = time.data() + time.size();
    // All three characters must be digits: from_chars would take "-00" as 0, which the test for
    // less than 0 lets through, so the sign is asked for by itself.
    if (std::from_chars(p, end, msecs).ptr != end || msecs < 0 || *p == '-' || *p == '+')
        return false;
    ms = secondMs_ + msecs;
    return true;
}

// Frames read before an error stay in the result, unlike in ReadRecordingFile().
RecordingContents ParseRecording(const QByteArray& text) {
    RecordingContents contents;
    RecordingParser parser;
    const auto take = [&](const RawFrame& frame) {
        contents.Frames.push_back(frame);
        return true;
    };
    if (!parser.Feed(text, take) || !parser.Finish(take))
        contents.Error = parser.Error();
    contents.Warning = parser.Warning();
    return contents;
}

RecordingRead StreamRecordingFile(const QString& path, const RecordingParser::Take& take) {
    RecordingRead read;
    const auto cannot = [&](int error) {
        read.Error = QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        return read;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return cannot(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    RecordingParser parser;
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return cannot(errno);
        // Reading no bytes means the end of the file, where Finish() has its turn. When `take`
        // stops the reading, parser.Error() is empty and read.Error stays so: that is no failure.
        if (n == 0 ? !parser.Finish(take) : !parser.Feed(QByteArrayView(buffer.data(), n), take)) {
            if (!parser.Error().isEmpty())
                read.Error = path + QLatin1Char(' ') + parser.Error();
            return read;
        }
        if (n == 0)
            break;
    }
    if (!parser.Warning().isEmpty())
        read.Warning = path + QLatin1Char(' ') + parser.Warning();
    return read;
}

RecordingContents ReadRecordingFile(const QString& path, size_t maxFrames) {
    RecordingContents contents;
    const RecordingRead read = StreamRecordingFile(path, [&](const RawFrame& frame) {
        // Asked before adding: maxFrames frames are accepted, and one more ends the reading with
        // an error.
        if (contents.Frames.size() == maxFrames) {
            contents.Error = QStringLiteral("%1 holds more than %2 frames").arg(path).arg(maxFrames);
            return false;
        }
        contents.Frames.push_back(frame);
        return true;
    });
    if (contents.Error.isEmpty())
        contents.Error = read.Error;
    contents.Warning = read.Warning;
    // All or nothing: part of a recording is not given out as if it were the whole.
    if (!contents.Error.isEmpty())
        contents.Frames.clear();
    return contents;
}

// Also starts afresh after an earlier recording. The header goes out at once, not with the first
// flush, so a failure to write it is returned from here.
Result<> RecordingWriter::Open(const QString& path) {
    pending_.clear();
    frames_ = 0;
    if (Result<> opened = file_.Open(path); !opened)
        return opened;
    return file_.Write(RecordingHeader());
}

// A file whose folder went away takes every write and is lost: whether it
// is still there is asked at every flush, and once more at the end.
Result<> RecordingWriter::Flush() {
    Result<> written = file_.CheckStillThere();
    if (written && !pending_.isEmpty())
        written = file_.Write(pending_);
    // Dropped after a failure as well, so rows do not pile up for a file that cannot take them.
    pending_.clear();
    return written;
}

// The file is closed even when the last flush failed, and the first failure is the one returned.
Result<> RecordingWriter::Close() {
    const Result<> flushed = Flush();
    const Result<> closed = file_.Close();
    return flushed ? closed : flushed;
}

} // namespace merlow::readings
