// The upload history: appended line by line, read back as written.

#include "calibration/UploadHistory.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::calibration;

TEST(UploadHistory, EntriesReadBackAsTheyWereWritten) {
    QTemporaryDir dir;
    // The data folder does not exist yet, so the first Append has to create it as well as the
    // file.
    const UploadHistory history(dir.filePath("data/uploads.csv"));
    EXPECT_TRUE(history.Read().empty()) << "no file yet";
    CalibrationRecord record;
    SetCommentText(record, QStringLiteral("bench 1"));
    std::vector<UploadEntry> written;
    // Commas, quotes and letters outside ASCII would break a plain comma-separated line, so these
    // names test both the quoting and the encoding.
    for (const QString& source : {QStringLiteral("20 m"), QStringLiteral("/home/x/a, \"b\".fwd"),
                                  QStringLiteral("Zürich ☃")}) {
        // The last argument is the failure text: an entry with an empty one counts as succeeded.
        written.push_back(UploadOf(CalDirection::Forward, source, record, 12345, QStringLiteral("12345"), {}));
        written.push_back(UploadOf(CalDirection::Reflected, source, record, 678, QStringLiteral("timeout"),
                                   QStringLiteral("the module did not answer, \"timeout\"")));
    }
    for (const UploadEntry& entry : written)
        ASSERT_TRUE(history.Append(entry));
    EXPECT_EQ(history.Read(), written);
    EXPECT_TRUE(written[0].Succeeded());
    EXPECT_FALSE(written[1].Succeeded());
    EXPECT_EQ(written[0].sha256.size(), 64);

    QFile file(dir.filePath("data/uploads.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.startsWith(UploadHistory::Header()));
    EXPECT_EQ(text.count(UploadHistory::Header()), 1);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    // The unclosed quote must not swallow the entry appended after it: six entries, two bad lines
    // and one more entry read back as seven.
    file.write("a line that is no entry\n\"unclosed,\n");
    file.close();
    ASSERT_TRUE(history.Append(written[0]));
    EXPECT_EQ(history.Read().size(), written.size() + 1) << "what does not read is passed over";
}

TEST(UploadHistory, ALineBreakInAFileNameStaysOneEntry) {
    QTemporaryDir dir;
    const UploadHistory history(dir.filePath("uploads.csv"));
    const UploadEntry entry =
        UploadOf(CalDirection::Forward, QStringLiteral("odd\nname.fwd"), CalibrationRecord(), 1, "1", {});
    ASSERT_TRUE(history.Append(entry));
    const std::vector<UploadEntry> read = history.Read();
    ASSERT_EQ(read.size(), 1u);
    // The break comes back as a space, which keeps the entry on one line of the file.
    EXPECT_EQ(read[0].source, "odd name.fwd");
}
