/*
 * Logs readings as CSV through a thread of its own, so that rows are written to disk outside the
 * lock Add takes. Add appends a row to pending_; WriterLoop swaps that buffer out after flushMs_
 * or an early wake, and WriteRows spreads the rows over numbered files by size. mutex_ guards the
 * waiting rows, the stop flag, the error and the shown file name and size, while file_ belongs to
 * the writer as long as it runs. The first error stays: it ends the writer, makes Add drop rows
 * and comes back from Stop.
 */
#include "readings/ReadingLog.h"

#include <QDir>
#include <QFileInfo>

namespace merlow::readings {
namespace {

// The writer wakes early once this much waits; the log stops rather than
// keep more than the limit in memory for a disk that does not keep up.
constexpr qsizetype kWakeBytes = 256 * 1024;
constexpr qsizetype kMostPendingBytes = 16 * 1024 * 1024;

QByteArray Header() { return CsvHeader(false) + '\n'; }

} // namespace

ReadingLog::ReadingLog(const QString& firstFile, qint64 maxBytes, int flushMs)
    : firstFile_(firstFile), maxBytes_(maxBytes), flushMs_(flushMs) {}

// A thread still joinable when destroyed would end the program. The error is lost here, so call
// Stop first to learn it.
ReadingLog::~ReadingLog() { (void)Stop(); }

// With 2, "a.b.csv" becomes "a.b-2.csv" and "log" becomes "log-2", in the same folder.
QString ReadingLog::NumberedFile(const QString& firstFile, int n) {
    const QFileInfo info(firstFile);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QLatin1Char('-') + QString::number(n) + suffix);
}

Result<> ReadingLog::Start() {
    Result<> opened = file_.Open(firstFile_);
    if (opened)
        opened = file_.Write(Header());
    if (!opened) {
        (void)file_.Close();
        std::lock_guard lock(mutex_);
        error_ = opened.error();
        return opened;
    }
    {
        std::lock_guard lock(mutex_);
        fileName_ = firstFile_;
        fileSize_ = file_.Size();
    }
    // Started last, so that the opening and the header above have file_ to themselves.
    writer_ = std::thread([this] { WriterLoop(); });
    return {};
}

void ReadingLog::Add(const Reading& reading) {
    if (reading.Result == link::PollResult::TooFewBytes)
        return;
    // clock_ is used before the lock is taken, so Add belongs to one thread at a time.
    QByteArray row = CsvRow(clock_.Text(reading.AtMs), reading);
    row += '\n';
    std::lock_guard lock(mutex_);
    if (!writer_.joinable() || stopping_ || !error_.isEmpty())
        return;
    if (pending_.size() + row.size() > kMostPendingBytes) {
        error_ = QStringLiteral("cannot write %1: the disk does not keep up").arg(fileName_);
        pending_.clear();
        wake_.notify_one();
        return;
    }
    pending_ += row;
    if (pending_.size() >= kWakeBytes)
        wake_.notify_one();
}

Result<> ReadingLog::Stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, or the writer could miss it between testing its condition and going
        // to sleep.
        stopping_ = true;
    }
    wake_.notify_one();
    // A second call, such as the destructor's, finds nothing to join and returns the same error.
    if (writer_.joinable())
        writer_.join();
    if (const QString error = Error(); !error.isEmpty())
        return Failure(error);
    return {};
}

QString ReadingLog::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

QString ReadingLog::FileName() const {
    std::lock_guard lock(mutex_);
    return fileName_;
}

qint64 ReadingLog::FileSize() const {
    std::lock_guard lock(mutex_);
    return fileSize_;
}

void ReadingLog::WriterLoop() {
    for (;;) {
        QByteArray rows;
        bool last = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(flushMs_), [this] {
                return stopping_ || !error_.isEmpty() || pending_.size() >= kWakeBytes;
            });
            if (!error_.isEmpty())
                break;
            // Rows and stop flag are taken under one lock. Add refuses rows once the flag is set,
            // so when last is true these are the final ones.
            rows.swap(pending_);
            last = stopping_;
        }
        // A removed folder takes writes into a file nobody can find.
        Result<> written = file_.CheckStillThere();
        if (written && !rows.isEmpty())
            written = WriteRows(rows);
        std::lock_guard lock(mutex_);
        fileSize_ = file_.Size();
        if (!written) {
            error_ = written.error();
            pending_.clear();
            break;
        }
        if (last)
            break;
    }
    const Result<> closed = file_.Close();
    std::lock_guard lock(mutex_);
    // A failed close is reported only when nothing failed earlier, so the first cause is kept.
    if (error_.isEmpty() && !closed)
        error_ = closed.error();
}

// The rows go into the file until the next would take it past the limit;
// each file holds at least one row, however small the limit.
Result<> ReadingLog::WriteRows(const QByteArray& rows) {
    qsizetype from = 0;
    while (from < rows.size()) {
        const qint64 room = maxBytes_ - file_.Size();
        qsizetype upTo = from;
        // A file no longer than its header takes its first row whatever the length; otherwise a
        // row larger than the limit would open new files without end.
        bool rowsInFile = file_.Size() > Header().size();
        while (upTo < rows.size()) {
            // Add ends each row in a line feed and the buffer is swapped whole, so one is found
            // every time.
            const qsizetype end = rows.indexOf('\n', upTo) + 1;
            // With room for 100 bytes and rows of 60, the first ends at 60 and fits, the second
            // ends at 120 and waits for the next file.
            if (end - from > room && (rowsInFile || upTo > from))
                break;
            upTo = end;
        }
        if (upTo > from) {
            if (Result<> written = file_.Write(rows.mid(from, upTo - from)); !written)
                return written;
            from = upTo;
        }
        if (from < rows.size())
            if (Result<> next = NextFile(); !next)
                return next;
    }
    return {};
}

Result<> ReadingLog::NextFile() {
    if (Result<> closed = file_.Close(); !closed)
        return closed;
    // A file of that name from an earlier log stays as it is.
    QString name;
    // Counting goes on from the last number tried: after 2, with a file numbered 3 already there,
    // the next is 4.
    do
        name = NumberedFile(firstFile_, ++fileNumber_);
    while (QFileInfo::exists(name));
    Result<> opened = file_.Open(name, true);
    if (opened)
        opened = file_.Write(Header());
    std::lock_guard lock(mutex_);
    fileName_ = file_.Path();
    return opened;
}

} // namespace merlow::readings
