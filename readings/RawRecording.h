#pragma once
// A recording of the module's raw counts, so that one captured session can be
// shown again through any pair of calibrations. A CSV text file:
//
//   # merlow raw recording v1
//   time_ms,fwd_adc,ref_adc
//   1765881600123,512,37
//   ...
//
// The first line names the format and its version; the second names the
// columns; then one row per frame read: when it was read, in milliseconds
// since 1970 (UTC), and the forward and reflected counts as the frame carried
// them (signed 32-bit). Lines end with LF; a CR before it is allowed.

#include "readings/FileSink.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace merlow::readings {

inline constexpr char kRecordingFormatLine[] = "# merlow raw recording v1";
inline constexpr char kRecordingColumns[] = "time_ms,fwd_adc,ref_adc";

struct RawFrame {
    qint64 TimeMs = 0;
    int32_t Fwd = 0;
    int32_t Ref = 0;
    bool operator==(const RawFrame&) const = default;
};

// The two lines every recording starts with, each ending in LF.
QByteArray RecordingHeader();
// One frame's row, ending in LF.
QByteArray RecordingRow(const RawFrame& frame);

// A reading log (`merlowctl monitor --csv`, File > Log readings) carries the
// counts and times too: its rows of "Vantor data ok" replay as frames, the
// others (no reading) are passed over. Its times are local.

// Reads a recording or a reading log as it comes, a piece at a time, holding
// no more than one line: the first line tells the format within its first
// bytes, and a line longer than any row is refused at once.
class RecordingParser {
public:
    // Each frame as it is read; false stops the reading.
    using Take = std::function<bool(const RawFrame&)>;
    static constexpr qsizetype kLongestLine = 512;

    // False once the text is refused (Error says why) or `take` said stop.
    bool Feed(QByteArrayView bytes, const Take& take);
    // The end of the text. A last line without its line end is a row cut
    // short (a full disk, a recording stopped hard): left out, with a warning.
    bool Finish(const Take& take);

    const QString& Error() const { return error_; }     // names the line
    const QString& Warning() const { return warning_; } // names the line

private:
    enum class Format { Unknown, Raw, Log, LogWithAlarm };
    bool Line(QByteArrayView line, const Take& take);
    bool FirstLine(QByteArrayView line);
    bool RawRow(QByteArrayView line, const Take& take);
    bool LogRow(QByteArrayView line, const Take& take);
    bool Refuse(const QString& what);
    bool LocalMs(QByteArrayView time, qint64& ms);

    Format format_ = Format::Unknown;
    QByteArray partial_; // a line not ended yet
    qsizetype line_ = 0; // lines read whole
    QString error_, warning_;
    QByteArray second_;  // the log time's text up to its seconds, and its value
    qint64 secondMs_ = 0;
};

struct RecordingContents {
    std::vector<RawFrame> Frames;
    QString Error;   // empty when the whole text was read
    QString Warning; // a last row cut short, left out
};

// Reads a recording's whole text. Another format or version, or a row that is
// not three numbers, ends the reading with an error that names the line.
RecordingContents ParseRecording(const QByteArray& text);

struct RecordingRead {
    QString Error, Warning; // each begins with the file's path
};
// Reads a file as a stream, handing each frame to `take`; also an error when
// it cannot be read.
RecordingRead StreamRecordingFile(const QString& path, const RecordingParser::Take& take);
// The whole file's frames, refused when more than `maxFrames`.
RecordingContents ReadRecordingFile(const QString& path, size_t maxFrames = size_t(1) << 26);

// Writes a recording as frames come; the header goes out on Open. Each call
// fails with what went wrong.
class RecordingWriter {
public:
    Result<> Open(const QString& path);
    // Kept in memory until Flush.
    void Add(const RawFrame& frame) {
        pending_ += RecordingRow(frame);
        ++frames_;
    }
    // Writes whole rows or none, and fails once the file is no longer
    // where it was made (its folder removed or renamed).
    Result<> Flush();
    Result<> Close();
    qint64 Frames() const { return frames_; } // added so far

private:
    FileSink file_;
    QByteArray pending_;
    qint64 frames_ = 0;
};

} // namespace merlow::readings
