// A file is replaced whole or stays as it was, with the reason when not;
// only regular files are read, and no more than a bound.
#include "base/BoundedRead.h"
#include "base/CheckedWrite.h"
#include "tests/support/FileSizeCap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace merlow;

namespace {

// The marker tells a file that is missing from one that is empty.
QByteArray ReadBack(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(CheckedWrite, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    const QByteArray old = "old content\n";
    // Larger than the 12288-byte cap below, so that case fails with part of the data already
    // written.
    const QByteArray fresh(100000, 'n');
    const struct {
        const char* name;
        rlim_t cap; // bytes any file may hold; RLIM_INFINITY: no limit
        const char* file;
        bool written;
    } cases[] = {
        {"room for all", RLIM_INFINITY, "doc.rtf", true},
        {"no room at all", 0, "doc.rtf", false},
        {"room for part", 12288, "doc.rtf", false},
        {"folder missing", RLIM_INFINITY, "gone/doc.rtf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a leftover file can only come from that case's own write.
        QTemporaryDir dir;
        const QString path = dir.filePath(c.file);
        // Always doc.rtf, even when the case writes to gone/doc.rtf: the bystander must survive
        // that failure too.
        QFile seed(dir.filePath("doc.rtf"));
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write(old);
        // Closed before the cap applies, as the old content may still be in QFile's buffer.
        seed.close();
        Result<> written;
        {
            // The block ends the cap before the checks read files or report anything.
            ScopedFileSizeCap cap(c.cap);
            written = WriteFileChecked(path, fresh);
        }
        EXPECT_EQ(written.has_value(), c.written);
        // error() is asked for only when the write failed; the || stops at a success.
        EXPECT_TRUE(written || !written.error().isEmpty());
        EXPECT_EQ(ReadBack(dir.filePath("doc.rtf")), c.written ? fresh : old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.rtf"})
            << "no temporary file may stay behind";
    }
}

TEST(CheckedWrite, DescriptorWriteReportsAFullDevice) {
    // On Linux each write to /dev/full fails with ENOSPC, which stands in for a full disk.
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Cleared first, so the value checked afterwards comes from this call.
    errno = 0;
    EXPECT_FALSE(WriteAllBytes(full.handle(), "x"));
    EXPECT_EQ(errno, ENOSPC);
    QFile null(QStringLiteral("/dev/null"));
    ASSERT_TRUE(null.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // One megabyte, to show that a large block is also reported as written.
    EXPECT_TRUE(WriteAllBytes(null.handle(), QByteArray(1 << 20, 'x')));
}

// lstat() looks at the link itself, where stat() would follow it to its target. The mask drops the
// permission bits, and 0 means that nothing could be found there.
mode_t KindAt(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Only a regular file is replaced by a new one: a device or a pipe takes the
// bytes itself and stays what it is, and the reason comes back when it does
// not take them.
TEST(CheckedWrite, ADeviceOrAPipeIsWrittenWhereItIsNeverReplaced) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making device nodes (mknod) needs root";
    QTemporaryDir dir;
    const QString full = dir.filePath("full"), null = dir.filePath("null"), fifo = dir.filePath("fifo");
    // Device 1,7 is the one behind /dev/full, and 1,3 the one behind /dev/null. Nodes of the
    // test's own are used, so a write that did replace them would leave the system's devices
    // alone.
    ASSERT_EQ(::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    ASSERT_EQ(::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        mode_t kind;
        bool written;
        const char* reason;
    } cases[] = {
        {full, S_IFCHR, false, "No space left on device"},
        {null, S_IFCHR, true, ""},
        {fifo, S_IFIFO, false, "it is a pipe (FIFO) that no program reads from"},
        {dir.path(), S_IFDIR, false, "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // No program has the FIFO open at this point, so its case must come back with a reason
        // instead of waiting for a reader.
        const Result<> written = WriteFileChecked(c.path, QByteArray(752, 'x'));
        EXPECT_EQ(written.has_value(), c.written);
        EXPECT_EQ(written ? QString() : written.error(), c.reason);
        EXPECT_EQ(KindAt(c.path), c.kind) << "still what it was";
    }
    // QDir::System is needed for the list to include pipes and devices. The names come sorted, so
    // their order is fixed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"fifo", "full", "null"}))
        << "no temporary file stays behind";

    // A pipe with a reader hands the bytes on.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    // With O_NONBLOCK the reading end opens without waiting for a writer, so one thread can play
    // both sides.
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(WriteFileChecked(fifo, "through the pipe"));
    // Zeroed and longer than the 16 bytes expected, so the text read is terminated for the string
    // comparison.
    char got[64] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 16);
    EXPECT_STREQ(got, "through the pipe");
    ::close(reader);
    EXPECT_EQ(KindAt(fifo), S_IFIFO);
}

TEST(CheckedWrite, ASymbolicLinkStaysAndItsFileIsReplaced) {
    QTemporaryDir dir;
    const QString target = dir.filePath("real.fwd"), link = dir.filePath("link.fwd");
    QFile seed(target);
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write("old");
    seed.close();
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(WriteFileChecked(link, "new"));
    // Renaming a new file over the link's own path would turn it into a regular file and leave
    // real.fwd with "old". Both checks together rule that out.
    EXPECT_EQ(KindAt(link), S_IFLNK);
    EXPECT_EQ(ReadBack(target), "new");
}

TEST(BoundedRead, OnlyRegularFilesWithinTheBound) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo"), small = dir.filePath("small"), big = dir.filePath("big");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile file(small);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();
    ASSERT_TRUE(QFile::copy(small, big));
    ASSERT_TRUE(QFile::resize(big, 200 * 1024 * 1024)); // sparse: no disk used
    const struct {
        QString path;
        FileReadStatus status;
        const char* reason;
    } cases[] = {
        {small, FileReadStatus::Read, ""},
        {fifo, FileReadStatus::NotRegular, "it is a pipe (FIFO)"},
        {"/dev/zero", FileReadStatus::NotRegular, "it is a device"},
        {dir.path(), FileReadStatus::NotRegular, "it is a folder"},
        {big, FileReadStatus::TooLarge, "the file is larger than 16 MB"},
        {dir.filePath("missing"), FileReadStatus::Failed, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The limit is 16 * 1024 * 1024 = 16777216 bytes; the big file, at 200 MB, is far over it.
        const FileRead read = ReadRegularFile(c.path, 16 * 1024 * 1024);
        EXPECT_EQ(read.Status, c.status);
        EXPECT_EQ(read.Reason, c.reason);
        // A refused file yields no bytes at all, not even the part that would fit within the
        // bound.
        EXPECT_EQ(read.Bytes, c.status == FileReadStatus::Read ? QByteArray("0123456789") : QByteArray());
    }
    // The bound is inclusive: ten bytes pass a limit of 10 and are too many for 9.
    EXPECT_EQ(ReadRegularFile(small, 10).Status, FileReadStatus::Read);
    EXPECT_EQ(ReadRegularFile(small, 9).Status, FileReadStatus::TooLarge);
}

} // namespace
