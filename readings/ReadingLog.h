#pragma once
// The window's log of readings: the rows `merlowctl monitor --csv` prints,
// written on a thread of its own so that the window never waits on the disk.
// Each file starts with the column header; once a file would grow past the
// size limit the rows go on in a new one named after the first
// ("readings.csv", "readings-2.csv", ...). Any failure to write (a full
// disk, a folder that went away) ends the logging and is kept as a text.

#include "readings/Reading.h"
#include "readings/FileSink.h"
#include "readings/ReadingCsv.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace merlow::readings {

class ReadingLog {
public:
    // Rows reach the disk at least every `flushMs`.
    ReadingLog(const QString& firstFile, qint64 maxBytes, int flushMs = 500);
    ~ReadingLog(); // writes what is left
    ReadingLog(const ReadingLog&) = delete;
    ReadingLog& operator=(const ReadingLog&) = delete;

    // Creates the first file with its header; fails with the reason.
    Result<> Start();
    // One poll, as monitor prints it; polls that found too few bytes print
    // nothing there and are left out here too. Cheap: only kept in memory.
    void Add(const Reading& reading);
    // Writes what is left and closes; fails with what went wrong.
    Result<> Stop();

    // Safe from any thread.
    QString Error() const;   // not empty once logging has stopped for a failure
    QString FileName() const; // the file written now
    qint64 FileSize() const;

    // The name of the n-th file (n from 2) after `firstFile`.
    static QString NumberedFile(const QString& firstFile, int n);

private:
    void WriterLoop();
    Result<> WriteRows(const QByteArray& rows);
    Result<> NextFile();

    const QString firstFile_;
    const qint64 maxBytes_;
    const int flushMs_;
    LocalClock clock_; // the adding thread's
    FileSink file_;    // the writer's once started
    int fileNumber_ = 1;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    QByteArray pending_; // rows not written yet
    bool stopping_ = false;
    QString error_;
    QString fileName_;
    qint64 fileSize_ = 0;
    std::thread writer_;
};

} // namespace merlow::readings
