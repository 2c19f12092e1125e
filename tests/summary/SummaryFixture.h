#pragma once
// Summaries written to a scratch file and read back as bytes and lines.

#include "base/CalibrationRecord.h"
#include "summary/SummaryWriter.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QLocale>
#include <QTemporaryDir>

struct SummaryOptions {
    bool colour = true;
    int32_t tabUnit = 40;
    int32_t baseFontSize = 9;
    QLocale locale{QLocale::English, QLocale::UnitedKingdom};
};

inline QByteArray WriteSummaryBytes(const merlow::CalibrationRecord& fwd, const merlow::CalibrationRecord& ref,
                                    const SummaryOptions& o = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath("summary.rtf");
    merlow::summary::SummaryWriter writer(o.locale);
    writer.BaseFontName = QStringLiteral("Ariel");
    writer.BaseFontSize = o.baseFontSize;
    writer.TabUnit = o.tabUnit;
    merlow::summary::WriteSummaryDocument(writer, path, fwd, ref, o.colour);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The lines without their CR LF; a text that does not end in CR LF, or holds
// a CR or LF anywhere else, gives no lines.
inline QList<QByteArray> SummaryLines(const QByteArray& bytes) {
    if (!bytes.endsWith("\r\n"))
        return {};
    QList<QByteArray> lines = bytes.chopped(1).split('\n');
    for (QByteArray& line : lines) {
        if (!line.endsWith('\r'))
            return {};
        line.chop(1);
        if (line.contains('\r'))
            return {};
    }
    return lines;
}

inline merlow::CalibrationRecord DefaultCalibration(const char* extension) {
    merlow::CalibrationRecord record;
    merlow::ReadCalibrationFile(QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.") + extension, record);
    return record;
}

// Summary line numbers, counted from 1.
constexpr int kDateLine = 15;
constexpr int kFirstCalibrationRow = 28;
constexpr int kFirstLedRow = 64;

// A record whose watts take every width a record prints, up to
// "100000.00" (99 999.99 W at six significant digits), row by row.
inline merlow::CalibrationRecord WideRecord(merlow::CalibrationRecord record, int shift) {
    const int32_t watts[] = {9999999, 12800, 7, 999999, 123456};
    for (int i = 0; i < merlow::kCalPointCount; ++i) {
        record.Points[i].Watts = watts[(i + shift) % 5];
        record.Table[i] = watts[(i + shift + 2) % 5];
    }
    return record;
}
