// A file is replaced whole or stays as it was, with the reason when not.
#include "base/UCheckedWrite.h"
#include "tests/support/FileSizeCap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace merlow;

namespace {

QByteArray ReadBack(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(CheckedWrite, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    const QByteArray old = "old content\n";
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
        QTemporaryDir dir;
        const QString path = dir.filePath(c.file);
        QFile seed(dir.filePath("doc.rtf"));
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write(old);
        seed.close();
        QString error;
        bool written = false;
        {
            ScopedFileSizeCap cap(c.cap);
            written = WriteFileChecked(path, fresh, &error);
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(error.isEmpty(), c.written) << error.toStdString();
        EXPECT_EQ(ReadBack(dir.filePath("doc.rtf")), c.written ? fresh : old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.rtf"})
            << "no temporary file may stay behind";
    }
}

TEST(CheckedWrite, DescriptorWriteReportsAFullDevice) {
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    errno = 0;
    EXPECT_FALSE(WriteAllBytes(full.handle(), "x"));
    EXPECT_EQ(errno, ENOSPC);
    QFile null(QStringLiteral("/dev/null"));
    ASSERT_TRUE(null.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_TRUE(WriteAllBytes(null.handle(), QByteArray(1 << 20, 'x')));
}

} // namespace
