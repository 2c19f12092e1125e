/*
 * Converts a calibration record to and from its fixed-size file image, and its comment and scaled
 * numbers to and from what the user sees. Encoding and decoding go field by field in little-endian
 * order, so the image does not depend on the compiler's padding or the host's byte order. The two
 * functions must list the fields in the same sequence, since nothing in the image marks where one
 * begins.
 */
#include "base/CalibrationRecord.h"

#include "base/CheckedWrite.h"
#include "base/Win1252.h"

#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <cmath>
#include <limits>

namespace merlow {
namespace {

class RecordWriter {
public:
    explicit RecordWriter(QByteArray& out) : out_(out) {}
    void Int(int32_t v) {
        char le[4];
        qToLittleEndian<qint32>(v, le);
        out_.append(le, 4);
    }
    template <std::size_t N> void Ints(const std::array<int32_t, N>& values) {
        for (int32_t v : values)
            Int(v);
    }

private:
    QByteArray& out_;
};

// Does no bounds checks: the caller makes sure that `in` holds a full record, and keeps it alive,
// as only a reference is stored.
class RecordReader {
public:
    explicit RecordReader(const QByteArray& in) : in_(in) {}
    int32_t Int() {
        const int32_t v = qFromLittleEndian<qint32>(in_.constData() + pos_);
        pos_ += 4;
        return v;
    }
    template <std::size_t N> void Ints(std::array<int32_t, N>& values) {
        for (int32_t& v : values)
            v = Int();
    }
    void Bytes(uint8_t* dest, int count) {
        std::copy_n(in_.constData() + pos_, count, reinterpret_cast<char*>(dest));
        pos_ += count;
    }

private:
    const QByteArray& in_;
    int pos_ = 0;
};

} // namespace

QByteArray EncodeCalibrationRecord(const CalibrationRecord& record) {
    QByteArray out;
    out.reserve(kCalibrationRecordSize);
    RecordWriter w(out);
    w.Int(record.WattsLed);
    w.Int(record.WattsdB);
    w.Int(record.Reserved);
    w.Int(record.MismatchWatts);
    // The comment goes out whole, length byte and unused tail included, so the fields after it
    // keep their offsets.
    out.append(reinterpret_cast<const char*>(record.Comment.data()), kCommentBytes);
    for (const CalPoint& p : record.Points) {
        w.Int(p.ADC);
        w.Int(p.Watts);
    }
    w.Ints(record.Table);
    w.Ints(record.LedThresholds);
    w.Ints(record.LedThresholdsX10);
    return out;
}

// Takes the first kCalibrationRecordSize bytes and ignores any beyond. Too short an input returns
// false and leaves `record` as it was, since the fields are gathered in a local copy first.
bool DecodeCalibrationRecord(const QByteArray& bytes, CalibrationRecord& record) {
    if (bytes.size() < kCalibrationRecordSize)
        return false;
    CalibrationRecord decoded;
    RecordReader r(bytes);
    decoded.WattsLed = r.Int();
    decoded.WattsdB = r.Int();
    decoded.Reserved = r.Int();
    decoded.MismatchWatts = r.Int();
    r.Bytes(decoded.Comment.data(), kCommentBytes);
    for (CalPoint& p : decoded.Points) {
        p.ADC = r.Int();
        p.Watts = r.Int();
    }
    r.Ints(decoded.Table);
    r.Ints(decoded.LedThresholds);
    r.Ints(decoded.LedThresholdsX10);
    record = decoded;
    return true;
}

bool ReadCalibrationFile(const QString& path, CalibrationRecord& record) {
    // Opened without blocking and checked on the open descriptor: a FIFO or
    // a device under a calibration's name would otherwise wait for a writer
    // that never comes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // A file shorter than a record gives fewer bytes, which the decoder refuses.
    return DecodeCalibrationRecord(file.read(kCalibrationRecordSize), record);
}

Result<> WriteCalibrationFile(const QString& path, const CalibrationRecord& record) {
    return WriteFileChecked(path, EncodeCalibrationRecord(record));
}

QString CommentText(const CalibrationRecord& record) {
    // The first byte holds the text's length and the text follows it: 3, 'a', 'b', 'c' reads as
    // "abc". Whatever lies behind is not part of the comment.
    const int length = record.Comment[0];
    return DecodeWin1252(
        QByteArray(reinterpret_cast<const char*>(record.Comment.data()) + 1, length));
}

void SetCommentText(CalibrationRecord& record, const QString& text) {
    const QByteArray bytes = EncodeWin1252(text.left(kCommentMaxLength));
    record.Comment[0] = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), record.Comment.begin() + 1);
}

// Turns a value into an integer count of 1/scale units, where scale is a power of ten. Digits
// beyond the scale are dropped, not rounded: 1.239 at scale 100 gives 123. NaN becomes 0.
int32_t EncodeScaled(double value, int scale) {
    if (std::isnan(value))
        return 0;
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    // Values out of range, infinities included, stop at the int32 limits. This also keeps the
    // digit sums below within int64 and the text within its buffer.
    if (value * scale >= kMax)
        return std::numeric_limits<int32_t>::max();
    if (value * scale <= kMin)
        return std::numeric_limits<int32_t>::min();
    // The shortest decimal text that reads back as `value` is what the user
    // typed or saw; shifting its decimal point is exact where value*scale in
    // binary is not.
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (ec != std::errc())
        return 0;
    std::string_view digits(text, end - text);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    const std::size_t point = digits.find('.');
    std::string_view whole = digits.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? "" : digits.substr(point + 1);
    int64_t magnitude = 0;
    for (char c : whole)
        magnitude = magnitude * 10 + (c - '0');
    // One more digit for each factor of ten, with zeros once the fraction runs out. At scale 100,
    // 0.29 goes 0, 2, 29, where the binary product falls just under 29 and would be cut to 28;
    // 12.5 goes 12, 125, 1250.
    for (int shift = scale; shift > 1; shift /= 10) {
        const char c = fraction.empty() ? '0' : fraction.front();
        if (!fraction.empty())
            fraction.remove_prefix(1);
        magnitude = magnitude * 10 + (c - '0');
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

// The cast comes before the division, so 1250 at scale 100 gives 12.5 and not 12.
double DecodeScaled(int32_t stored, int scale) { return static_cast<double>(stored) / scale; }

} // namespace merlow
