// merlowctl record and replay: the raw counts of a session captured from the
// port, and shown again through any pair of calibrations as the rows
// `monitor --csv` prints. A reading log replays as a recording does.

#include "Cli.h"

#include "config/ProgramSettings.h"
#include "link/ComPort.h"
#include "link/SerialWorker.h"
#include "readings/RawRecording.h"
#include "readings/RecordingReplay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace merlow::cli {

using namespace merlow;

namespace {

struct RecordOptions {
    QString port, out;
    int seconds = -1; // -1: until interrupted
};

RecordOptions ParseRecordOptions(const QStringList& args) {
    RecordOptions o;
    VerbArguments in(args);
    while (in.Next()) {
        if (in.Is("--seconds")) {
            o.seconds = ParseIntOrFail(in.Value(), "--seconds");
            if (o.seconds < 1)
                UsageError(QStringLiteral("--seconds must be at least 1"));
        } else
            in.Word({&o.port, &o.out});
    }
    if (o.out.isEmpty())
        UsageError(QStringLiteral("usage: merlowctl record PORT OUT [--seconds N]"));
    return o;
}

int recordSignalPipe[2] = {-1, -1};

void OnRecordSignal(int sig) {
    const char c = static_cast<char>(sig);
    [[maybe_unused]] const ssize_t n = write(recordSignalPipe[1], &c, 1);
}

// SIGINT, SIGTERM and SIGHUP end the recording as its time would: what was read so
// far is written and the file closed.
void QuitOnRecordSignals() {
    if (pipe(recordSignalPipe) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnRecordSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
    auto* notifier = new QSocketNotifier(recordSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { QCoreApplication::exit(0); });
}

struct ReplayOptions {
    QString in, fwdFile, refFile;
    bool csv = false;
};

ReplayOptions ParseReplayOptions(const QStringList& args) {
    ReplayOptions o;
    VerbArguments in(args);
    while (in.Next()) {
        if (in.Is("--fwd"))
            o.fwdFile = in.Value();
        else if (in.Is("--ref"))
            o.refFile = in.Value();
        else if (in.Is("--csv"))
            o.csv = true;
        else
            in.Word({&o.in});
    }
    if (o.in.isEmpty())
        UsageError(QStringLiteral("usage: merlowctl replay IN [--fwd FILE] [--ref FILE] --csv"));
    if (!o.csv)
        UsageError(QStringLiteral("replay prints the rows of monitor --csv only: give --csv"));
    return o;
}

} // namespace

int RunRecord(const QStringList& args) {
    const RecordOptions o = ParseRecordOptions(args);
    // The port is polled on its own thread as monitor polls it; the frames
    // come a fifth of a second's worth at a time and go to the file so.
    link::ComPort port;
    link::PollerTiming timing;
    timing.deliveryMs = 200;
    link::SerialWorker serial(port, timing);
    OpenPortOrFail(serial, o.port);

    readings::RecordingWriter writer;
    if (const Result<> opened = writer.Open(o.out); !opened)
        Failure(opened.error());
    Result<> written;
    QObject::connect(&serial, &link::SerialWorker::Polled, [&](const link::PollOutcome& out) {
        if (out.Result == link::PollResult::FrameRead)
            writer.Add({out.PolledAtMs, out.FwdAdc, out.RefAdc});
    });
    QObject::connect(&serial, &link::SerialWorker::Delivered, [&] {
        written = writer.Flush();
        if (!written)
            QCoreApplication::exit(1);
    });
    // As monitor: a lost port is waited for, and said on standard error.
    QObject::connect(&serial, &link::SerialWorker::PortFailed, [](const QString& text) {
        std::fprintf(stderr, "merlowctl: serial port error: %s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    });
    if (o.seconds > 0)
        QTimer::singleShot(o.seconds * 1000, [] { QCoreApplication::exit(0); });
    QuitOnRecordSignals();
    QCoreApplication::exec();
    serial.ClosePort();
    if (written)
        written = writer.Close();
    if (!written)
        Failure(written.error());
    std::fprintf(stderr, "merlowctl: %lld frames recorded in %s\n", static_cast<long long>(writer.Frames()),
                 qPrintable(o.out));
    return 0;
}

int RunReplay(const QStringList& args) {
    const ReplayOptions o = ParseReplayOptions(args);
    // As monitor: the files named in the settings where none is given.
    CalibrationRecord fwdCal, refCal;
    if (o.fwdFile.isEmpty() || o.refFile.isEmpty()) {
        const config::ProgramSettings settings = StoredSettings();
        if (o.fwdFile.isEmpty())
            ReadCalibrationFile(settings.fwdcalfile, fwdCal);
        if (o.refFile.isEmpty())
            ReadCalibrationFile(settings.refcalfile, refCal);
    }
    if (!o.fwdFile.isEmpty())
        fwdCal = LoadRecordOrFail(o.fwdFile);
    if (!o.refFile.isEmpty())
        refCal = LoadRecordOrFail(o.refFile);
    // Read as it is printed: any length in the same memory, and a file that
    // is not a recording is refused by its first line.
    bool printed = true;
    readings::CsvReplayWriter rows(fwdCal, refCal, PrintLine);
    const readings::RecordingRead read = readings::StreamRecordingFile(o.in, [&](const readings::RawFrame& frame) {
        printed = rows.Add(frame);
        return printed;
    });
    if (!read.Error.isEmpty())
        Failure(read.Error);
    if (printed)
        printed = rows.Finish();
    if (!read.Warning.isEmpty()) {
        std::fprintf(stderr, "merlowctl: warning: %s\n", read.Warning.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    return printed ? 0 : 1;
}

} // namespace merlow::cli
