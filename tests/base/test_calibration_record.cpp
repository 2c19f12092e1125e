/*
 * Checks that a calibration record keeps its values and its bytes on the way between memory and
 * file. Small helpers write and read the files without the functions under test, so results are
 * compared with bytes obtained independently. Encoding is checked at fixed offsets, whole files go
 * through a read and a write, and then sizes, comments and scaled numbers are tried at their
 * limits. The failure cases share one rule: a failed read leaves the caller's record as it was,
 * and a failed write leaves the existing file. Tests that need files make their own temporary
 * folder, so they do not depend on each other.
 */
#include "base/CalibrationRecord.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace merlow;

namespace {

// The same seed gives the same bytes in each run, so a failure can be repeated. bounded(256)
// yields 0 to 255.
QByteArray RandomBytes(int size, quint32 seed) {
    QRandomGenerator rng(seed);
    QByteArray bytes(size, 0);
    for (char& b : bytes)
        b = static_cast<char>(rng.bounded(256));
    return bytes;
}

void WriteRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, which no whole record equals.
QByteArray ReadRaw(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The values are chosen to show byte order and sign: -7 fills all four bytes and 13000 needs two.
// The high indexes show where the arrays end.
CalibrationRecord SampleRecord() {
    CalibrationRecord r;
    r.WattsLed = 20;
    r.WattsdB = 40;
    r.Reserved = -7;
    r.MismatchWatts = 40;
    SetCommentText(r, QStringLiteral("Bench 3 \u20ac"));
    r.Points[0] = {0, 0};
    r.Points[1] = {100, 1000};
    r.Table[31] = 13000;
    r.LedThresholds[11] = 193;
    r.LedThresholdsX10[0] = 2;
    return r;
}

} // namespace

TEST(CalibrationRecord, FieldsSitAtTheirOffsetsLittleEndian) {
    const QByteArray bytes = EncodeCalibrationRecord(SampleRecord());
    ASSERT_EQ(bytes.size(), kCalibrationRecordSize);
    auto at = [&](int offset) {
        return QByteArray(bytes.constData() + offset, 4);
    };
    // The length of 4 is given because the literal contains zero bytes; without it the text would
    // end after \x14.
    EXPECT_EQ(at(0), QByteArray("\x14\0\0\0", 4));          // WattsLed 20
    EXPECT_EQ(at(8), QByteArray("\xf9\xff\xff\xff", 4));    // Reserved -7
    // The comment is stored as a length byte at 16 followed by its text from 17. "Bench 3 " takes
    // 8 bytes and the euro sign one more, hence 9; in UTF-8 the sign alone would take three.
    EXPECT_EQ(bytes[16], 9);                                // comment length
    EXPECT_EQ(bytes.mid(17, 9), QByteArray("Bench 3 \x80")); // Windows-1252 euro
    // Each row takes 8 bytes with the watts in its second half, so row 2 has them at 272 + 8 + 4 =
    // 284. 1000 is 0x03E8, stored low byte first.
    EXPECT_EQ(at(272 + 8 + 4), QByteArray("\xe8\x03\0\0", 4)); // row 2 watts 1000
    // 528 + 124 = 652, the last four bytes before the thresholds start at 656.
    EXPECT_EQ(at(528 + 4 * 31), QByteArray("\xc8\x32\0\0", 4)); // Table[31] 13000
    EXPECT_EQ(at(656 + 4 * 11), QByteArray("\xc1\0\0\0", 4));   // LED 12: 193
    EXPECT_EQ(at(704), QByteArray("\x02\0\0\0", 4));
}

TEST(CalibrationRecord, AnyFileRoundTripsByteForByte) {
    QTemporaryDir dir;
    for (quint32 seed : {1u, 2u, 3u}) {
        // Random bytes put arbitrary values in the numbers, the comment length and the spare
        // bytes, so a read or write that tidied any of them would show.
        const QByteArray original = RandomBytes(kCalibrationRecordSize, seed);
        const QString in = dir.filePath("in.fwd"), out = dir.filePath("out.fwd");
        WriteRaw(in, original);
        CalibrationRecord record;
        ASSERT_TRUE(ReadCalibrationFile(in, record));
        ASSERT_TRUE(WriteCalibrationFile(out, record));
        EXPECT_EQ(ReadRaw(out), original) << "seed " << seed;
        // Saving again over the existing file must give the same bytes, so the first save may not
        // have changed the record.
        ASSERT_TRUE(WriteCalibrationFile(out, record));
        EXPECT_EQ(ReadRaw(out), original) << "second save differs";
    }
}

TEST(CalibrationRecord, FileSizes) {
    QTemporaryDir dir;
    const CalibrationRecord held = SampleRecord();

    CalibrationRecord record = held;
    WriteRaw(dir.filePath("short.ref"), RandomBytes(751, 9));
    EXPECT_FALSE(ReadCalibrationFile(dir.filePath("short.ref"), record));
    EXPECT_EQ(record, held) << "a failed read must leave the held record";
    EXPECT_FALSE(ReadCalibrationFile(dir.filePath("missing.ref"), record));
    EXPECT_EQ(record, held);

    // Bytes beyond the record are ignored: of the 1000 here only the first kCalibrationRecordSize
    // count.
    const QByteArray longFile = RandomBytes(1000, 10);
    WriteRaw(dir.filePath("long.ref"), longFile);
    ASSERT_TRUE(ReadCalibrationFile(dir.filePath("long.ref"), record));
    EXPECT_EQ(EncodeCalibrationRecord(record), longFile.left(kCalibrationRecordSize));

    // A file of zeros is valid and equals a newly made record.
    WriteRaw(dir.filePath("zero.fwd"), QByteArray(kCalibrationRecordSize, 0));
    ASSERT_TRUE(ReadCalibrationFile(dir.filePath("zero.fwd"), record));
    EXPECT_EQ(record, CalibrationRecord());
    EXPECT_TRUE(CommentText(record).isEmpty());
}

TEST(CalibrationRecord, FailedWriteKeepsThePreviousFile) {
    QTemporaryDir dir;
    EXPECT_FALSE(WriteCalibrationFile(dir.filePath("no/such/folder/x.fwd"), SampleRecord()));

    const QString path = dir.filePath("cal.fwd");
    const QByteArray previous = RandomBytes(kCalibrationRecordSize, 4);
    WriteRaw(path, previous);
    // A file-size limit makes the write fail part way, as a full disk would.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // Only the soft limit is lowered; the hard one stays, so the old value can be put back without
    // special rights.
    tiny.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &tiny);
    const bool written = WriteCalibrationFile(path, SampleRecord()).has_value();
    // The limit covers the whole process, so it is lifted before the checks, and before the signal
    // gets its old handler back.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadRaw(path), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"cal.fwd"})
        << "no temporary file may be left behind";
}

TEST(CalibrationRecord, Comment) {
    CalibrationRecord r;
    // Filled with 0x55 first, so that a reader ignoring the length byte would return text.
    r.Comment.fill(0x55);
    r.Comment[0] = 0;
    EXPECT_TRUE(CommentText(r).isEmpty()) << "length 0 reads empty whatever follows";

    // One length byte can count to 255 at most, so 300 characters are cut to 255.
    SetCommentText(r, QString(300, QLatin1Char('x')));
    EXPECT_EQ(r.Comment[0], 255);
    EXPECT_EQ(CommentText(r), QString(255, QLatin1Char('x')));

    SetCommentText(r, QStringLiteral("ab\r\ncd"));
    EXPECT_EQ(CommentText(r), QStringLiteral("ab\r\ncd"));
    // The six characters occupy bytes 1 to 6, so byte 7 is the first spare one and still holds an
    // x from the longer comment.
    EXPECT_EQ(r.Comment[7], 'x') << "spare bytes keep their content";
}

TEST(ValueEncoding, ExactDecimalTruncation) {
    struct Case {
        double value;
        int scale;
        int32_t stored;
    };
    // 0.29 * 100 gives 28.999999999999996 in a double, and a plain cast would store 28; the
    // decimal value demands 29. Further digits are cut toward zero, so 12.345 gives 1234 and
    // -0.456 gives -45. Values out of range stop at the int32_t limits, and NaN becomes 0.
    const Case cases[] = {
        {2.0, 10, 20},       {0.29, 100, 29},  {2.3, 100, 230},     {12.345, 100, 1234},
        {0.456, 100, 45},    {0.7, 100, 70},   {7.0, 10, 70},       {0.4, 100, 40},
        {4.0, 10, 40},       {-0.456, 100, -45}, {-2.3, 100, -230}, {0.0, 100, 0},
        {1e12, 100, INT32_MAX}, {-1e12, 100, INT32_MIN}, {std::nan(""), 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeScaled(c.value, c.scale), c.stored) << c.value << " x " << c.scale;
}

TEST(ValueEncoding, EveryStoredValueSurvivesDecodeAndEncode) {
    for (int32_t stored = -100000; stored <= 1000000; ++stored) {
        // ASSERT ends the test at the first mismatch; EXPECT could report about a million of them.
        ASSERT_EQ(EncodeScaled(DecodeScaled(stored, 100), 100), stored);
        if (stored <= 50000) {
            ASSERT_EQ(EncodeScaled(DecodeScaled(stored, 10), 10), stored);
        }
    }
}

TEST(CalibrationRecord, OnlyRegularFilesAreRead) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.fwd");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A writer holds it open with a whole record waiting, so that reading
    // it would succeed rather than hang.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    // Opening a FIFO for reading and writing succeeds at once on Linux, with no other program at
    // its far end.
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, QByteArray(kCalibrationRecordSize, 1).constData(), kCalibrationRecordSize),
              kCalibrationRecordSize);
    CalibrationRecord record;
    record.WattsLed = 20;
    EXPECT_FALSE(ReadCalibrationFile(fifo, record));
    EXPECT_FALSE(ReadCalibrationFile(dir.path(), record)) << "a folder";
    // Endless zeros would make a valid record, so the refusal has to come from the kind of file,
    // not from its content.
    EXPECT_FALSE(ReadCalibrationFile("/dev/zero", record)) << "a device";
    EXPECT_EQ(record.WattsLed, 20) << "left as it was";
    ::close(writer);
}
