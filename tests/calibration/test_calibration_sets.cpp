// Calibration sets kept in a folder: what survives a restart, what is
// refused, and a damaged index or record that is reported and left alone.

#include "calibration/CalibrationSets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::calibration;

namespace {

// The contents follow from k alone, so the same k gives an equal record anywhere and different k
// give different ones. For k = 2 the LED watts are 20 and Points[3] is {92, 300}.
CalibrationRecord Record(int k) {
    CalibrationRecord record;
    record.WattsLed = 10 * k;
    record.MismatchWatts = k;
    for (int i = 0; i < kCalPointCount; ++i)
        record.Points[i] = {30 * i + k, 50 * i * k};
    SetCommentText(record, QStringLiteral("record %1").arg(k));
    return record;
}

// The set takes Record(k) and Record(k + 1), so sets with neighbouring k have one record in
// common, while k values two or more apart share none.
CalibrationSet Set(const QString& name, double from, double to, int k) {
    return {name, from, to, Record(k), Record(k + 1), QStringLiteral("note ") + name, {}};
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct SetsTest : testing::Test {
    QString Folder() const { return dir.filePath("Calsets/"); }
    // A new object on the same folder stands for the program after a restart: the sets it holds
    // can only have come from disk.
    CalibrationSets Loaded() const {
        CalibrationSets sets(Folder());
        EXPECT_TRUE(sets.Load());
        return sets;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SetsTest, SetsSurviveARestartAndTheirRecordsAreCopies) {
    CalibrationSets sets(Folder());
    ASSERT_TRUE(sets.Load()) << "no folder yet: no sets";
    CalibrationSet twenty = Set("20 m", 14.0e6, 14.35e6, 1);
    twenty.lastUpload = QDateTime(QDate(2026, 12, 18), QTime(10, 0), Qt::UTC);
    ASSERT_TRUE(sets.Add(twenty));
    ASSERT_TRUE(sets.Add(Set("40 m", 7.0e6, 7.3e6, 2))); // shares a record with 20 m
    // The two sets need records 1, 2 and 3; Record(2) belongs to both and is stored once.
    EXPECT_EQ(QDir(Folder()).entryList({"*.rec"}).size(), 3);

    const CalibrationSets again = Loaded();
    ASSERT_EQ(again.Sets(), sets.Sets());
    EXPECT_EQ(again.SetFor(14.2e6)->name, "20 m");
    // 7.3 MHz is the set's upper end and still belongs to it; 10.12 MHz lies between the sets and
    // gives a null pointer.
    EXPECT_EQ(again.SetFor(7.3e6)->name, "40 m");
    EXPECT_EQ(again.SetFor(10.12e6), nullptr);
    EXPECT_TRUE(again.Unreadable().isEmpty());

    ASSERT_TRUE(sets.Remove("20 m"));
    // Record(1) goes with its only set; Record(2) and Record(3) are still used by 40 m.
    EXPECT_EQ(QDir(Folder()).entryList({"*.rec"}).size(), 2) << "the shared record stays";
    EXPECT_EQ(Loaded().Sets(), sets.Sets());
    CalibrationSet renamed = Set("40 m CW", 7.0e6, 7.06e6, 5);
    ASSERT_TRUE(sets.Replace("40 m", renamed));
    EXPECT_EQ(Loaded().Sets(), std::vector<CalibrationSet>{renamed});
}

TEST_F(SetsTest, WhatCannotStandBesideTheOthersIsRefusedWithTheReason) {
    CalibrationSets sets(Folder());
    ASSERT_TRUE(sets.Add(Set("20 m", 14.0e6, 14.35e6, 1)));
    // The first range only touches 20 m, at 14.0 MHz, and that counts as overlap because both ends
    // belong to a set. Names are compared without regard to case, and a start of 0 is refused with
    // the same words as a reversed range.
    const struct {
        CalibrationSet set;
        const char* says;
    } cases[] = {
        {Set("20 m wide", 13.9e6, 14.0e6, 2), "overlaps the set \"20 m\" (14.000 MHz to 14.350 MHz)"},
        {Set("inside", 14.1e6, 14.2e6, 2), "overlaps"},
        {Set("20 M", 21.0e6, 21.45e6, 2), "There is already a set called \"20 m\"."},
        {Set("", 21.0e6, 21.45e6, 2), "needs a name"},
        {Set(" 15 m", 21.0e6, 21.45e6, 2), "without spaces"},
        {Set("15 m", 21.45e6, 21.0e6, 2), "end lies above its start"},
        {Set("15 m", 0, 21.0e6, 2), "end lies above its start"},
    };
    for (const auto& c : cases) {
        const Result<> added = sets.Add(c.set);
        ASSERT_FALSE(added) << c.set.name.toStdString();
        EXPECT_TRUE(added.error().contains(c.says)) << added.error().toStdString();
    }
    EXPECT_EQ(Loaded().Sets().size(), 1u);
    EXPECT_FALSE(sets.Remove("15 m"));
}

TEST_F(SetsTest, ADamagedIndexIsReportedAndNeverWrittenOver) {
    {
        CalibrationSets sets(Folder());
        ASSERT_TRUE(sets.Add(Set("20 m", 14.0e6, 14.35e6, 1)));
    }
    const QString index = Folder() + "sets.json";
    QByteArray damaged = ReadAll(index);
    damaged.chop(10);
    QFile f(index);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(damaged);
    f.close();

    CalibrationSets sets(Folder());
    const Result<> loaded = sets.Load();
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().contains(index)) << loaded.error().toStdString();
    const Result<> added = sets.Add(Set("40 m", 7.0e6, 7.3e6, 2));
    EXPECT_FALSE(added);
    EXPECT_EQ(ReadAll(index), damaged) << "left as it is";
    // The set 40 m would need Record(3), which 20 m does not have; still finding two files shows
    // that the refused Add left no new record behind.
    EXPECT_EQ(QDir(Folder()).entryList({"*.rec"}).size(), 2) << "its records too";
}

TEST_F(SetsTest, ASetWhoseRecordIsDamagedIsNamedSkippedAndKept) {
    {
        CalibrationSets sets(Folder());
        ASSERT_TRUE(sets.Add(Set("20 m", 14.0e6, 14.35e6, 1)));
        // With k = 5 this set shares no record with 20 m, so the damage below touches it alone.
        ASSERT_TRUE(sets.Add(Set("15 m", 21.0e6, 21.45e6, 5)));
    }
    // A record's file name is the SHA-256 of its encoded bytes in hex, which is how the test finds
    // the forward record of 15 m.
    const QString forward15 = QDir(Folder()).filePath(
        QString::fromLatin1(QCryptographicHash::hash(EncodeCalibrationRecord(Record(5)), QCryptographicHash::Sha256).toHex()) +
        ".rec");
    const QByteArray good = ReadAll(forward15);
    QFile f(forward15);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(good.left(100));
    f.close();

    CalibrationSets sets = Loaded();
    ASSERT_EQ(sets.Sets().size(), 1u);
    ASSERT_EQ(sets.Unreadable().size(), 1);
    EXPECT_TRUE(sets.Unreadable()[0].startsWith("15 m: forward: ")) << sets.Unreadable()[0].toStdString();
    // Adding changes the index, so the entry that could not be read must be carried over and its
    // records spared from any clean-up.
    ASSERT_TRUE(sets.Add(Set("40 m", 7.0e6, 7.3e6, 8)));
    EXPECT_TRUE(QFile::exists(forward15)) << "what the kept entry names stays";

    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(good);
    f.close();
    const CalibrationSets mended = Loaded();
    EXPECT_EQ(mended.Sets().size(), 3u) << "the set was kept as it was";
    EXPECT_TRUE(mended.Unreadable().isEmpty());
}

TEST(SetFile, ExportedSetsImportAsTheyWereAndDamageIsRefused) {
    CalibrationSet set = Set("6 m", 50.0e6, 52.0e6, 3);
    set.note = QStringLiteral("Zürich, \"new\" antenna");
    set.lastUpload = QDateTime::currentDateTimeUtc();
    const QByteArray file = ExportSet(set);
    const Result<CalibrationSet> back = ImportSet(file);
    ASSERT_TRUE(back) << back.error().toStdString();
    set.lastUpload = {};
    EXPECT_EQ(*back, set) << "everything but when it was last uploaded here";

    QByteArray shortRecord = file;
    const QString forward = QString::fromLatin1(EncodeCalibrationRecord(set.forward).toBase64());
    // A hundred base64 characters are 25 whole groups and decode to 75 bytes, so the text is still
    // valid base64 and the refusal has to come from the record being too short.
    shortRecord.replace(forward.toLatin1(), forward.left(100).toLatin1());
    for (const QByteArray& bad : {QByteArray("{}"), QByteArray("not json"), shortRecord}) {
        const Result<CalibrationSet> refused = ImportSet(bad);
        ASSERT_FALSE(refused) << bad.left(40).constData();
        EXPECT_FALSE(refused.error().isEmpty());
    }
}
