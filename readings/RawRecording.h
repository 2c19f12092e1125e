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

struct RecordingContents {
    std::vector<RawFrame> Frames;
    QString Error; // empty when the whole text was read
};

// Reads a recording's whole text. Another format or version, or a row that is
// not three numbers, ends the reading with an error that names the line.
RecordingContents ParseRecording(const QByteArray& text);
// The same for a file; an error also when it cannot be read.
RecordingContents ReadRecordingFile(const QString& path);

// Writes a recording as frames come; the header goes out on Open. Each call
// says what went wrong, or returns an empty text.
class RecordingWriter {
public:
    QString Open(const QString& path);
    // Kept in memory until Flush.
    void Add(const RawFrame& frame) {
        pending_ += RecordingRow(frame);
        ++frames_;
    }
    QString Flush();
    QString Close();
    qint64 Frames() const { return frames_; } // added so far

private:
    FileSink file_;
    QByteArray pending_;
    qint64 frames_ = 0;
};

} // namespace merlow::readings
