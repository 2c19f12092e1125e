// merlowctl normalise / message / send: the road of a calibration file to
// the module, as the calibration editor takes it.

#include "Cli.h"
#include "JsonOut.h"

#include "calibration/Upload.h"
#include "calibration/UploadHistory.h"
#include "link/ComPort.h"
#include "link/PortAccess.h"
#include "base/StopSignals.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <optional>

namespace merlow::cli {

using namespace merlow;

namespace {

// Prepares calibration records for the module and sends them over a serial port. Message and send
// both build the text with UploadMessageFor, so for the same file and direction one prints what
// the other transmits. SendCalibration also serves callers that already hold a record, such as the
// upload of a calibration set. While it sends, SendUpload calls back into UploadStops for its
// pauses and byte counts; a signal leaves there as an exception, which SendCalibration turns into
// a CliError and, once bytes are out, a history entry.
struct Normalised {
    CalibrationRecord entered, normalised;
    calibration::NormaliseResult result;
};

// Works on a copy, since the caller's record is const. The struct is returned only when the result
// is Ok; otherwise the verb ends with the result's message.
Normalised NormaliseOrFail(const CalibrationRecord& entered) {
    Normalised n;
    n.entered = entered;
    n.result = calibration::Normalise(n.entered, n.normalised);
    if (!n.result.Ok)
        Failure(n.result.Message);
    return n;
}

// The direction option among the words `words` (a port, a file), in any order.
calibration::CalDirection DirectionOrFail(const QStringList& arguments, std::initializer_list<QString*> words) {
    bool forward = false, reflected = false;
    VerbArguments in(arguments);
    while (in.Next()) {
        if (in.Is("--forward"))
            forward = true;
        else if (in.Is("--reflected"))
            reflected = true;
        else
            in.Word(words);
    }
    // Equal flags mean that both options were given or neither was, so one test refuses both
    // cases. Repeating the same option does no harm.
    if (forward == reflected)
        UsageError(QStringLiteral("give exactly one of --forward and --reflected"));
    return forward ? calibration::CalDirection::Forward : calibration::CalDirection::Reflected;
}

// Signals during an upload. Before the first byte any of them stops at
// once, nothing sent. Once bytes are out, stopping leaves the module with a
// half-written calibration: the first Ctrl-C says so and the upload goes on,
// a second one stops; SIGTERM and SIGHUP (nobody there to read a warning)
// stop at once. Stopping throws Stopped, so that the port is closed on the
// way out and its exclusive use ends with it.
class UploadStops {
public:
    struct Stopped {
        int signal;
    };

    explicit UploadStops(qsizetype total) : total_(total) {}
    void Sent(qsizetype bytes) {
        sent_ = bytes;
        Check();
    }
    qsizetype SentBytes() const { return sent_; }
    void Check() {
        // Drains every waiting signal, not just one: if two Ctrl-C presses arrive between checks,
        // the first prints the warning and the second throws in the same call. With sent_ at 0 or
        // equal to total_ the warning is skipped, as the module then holds either nothing new or
        // the whole message, and even the first Ctrl-C stops.
        while (const int sig = signals_.Take()) {
            if (sig == SIGINT && sent_ > 0 && sent_ < total_ && !warned_) {
                warned_ = true;
                std::fprintf(stderr,
                             "merlowctl: %lld of %lld bytes sent; stopping now would leave the module's calibration "
                             "half written until one is sent whole. The upload goes on; press Ctrl-C again to stop "
                             "it.\n",
                             static_cast<long long>(sent_), static_cast<long long>(total_));
                std::fflush(stderr);
                continue;
            }
            throw Stopped{sig};
        }
    }
    // Sleeps `ms`, hearing the signals as it goes.
    void Pause(int ms) {
        const QDeadlineTimer until(ms);
        // Sleeps in slices of at most 20 ms so that a signal is heard soon: a pause of 50 ms runs
        // as about 20, 20 and 10. The time left comes from the deadline, so slices that overrun do
        // not add up.
        for (qint64 left = ms; left > 0; left = until.remainingTime()) {
            QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 20)));
            Check();
        }
        // Still needed after the loop, because a pause of 0 never enters it.
        Check();
    }

private:
    merlow::StopSignals signals_{{SIGINT, SIGTERM, SIGHUP}};
    qsizetype total_;
    qsizetype sent_ = 0;
    bool warned_ = false;
};

// Tells the user what state the module is in, judged by bytes sent alone: none, some or all of
// them.
QString StoppedText(qsizetype sent, qsizetype total) {
    if (sent == 0)
        return QStringLiteral("upload stopped before its first byte; the module was not touched");
    if (sent < total)
        return QStringLiteral("upload stopped after %1 of %2 bytes: the module's calibration is half written; "
                              "send it again whole before using the module")
            .arg(sent)
            .arg(total);
    return QStringLiteral("stopped while waiting for the module's reply; all %1 bytes were sent").arg(total);
}

} // namespace

int RunNormalise(const QStringList& arguments) {
    QString file, out;
    VerbArguments in(arguments);
    while (in.Next()) {
        if (in.Is("-o"))
            out = in.Value();
        else
            in.Word({&file});
    }
    if (file.isEmpty())
        UsageError(QStringLiteral("usage: merlowctl normalise FILE [-o OUT]"));
    const Normalised n = NormaliseOrFail(LoadRecordOrFail(file));
    // Written before anything is printed, so a failed write ends the verb with no JSON on standard
    // output.
    if (!out.isEmpty())
        if (const Result<> written = WriteCalibrationFile(out, n.entered); !written)
            Failure(QStringLiteral("cannot write %1: %2").arg(out, written.error()));
    PrintLine(JsonOut()
                  .Ints("Table", n.entered.Table)
                  .Ints("LedThresholds", n.entered.LedThresholds)
                  .Ints("LedThresholdsX10", n.entered.LedThresholdsX10)
                  .Finish());
    return 0;
}

int RunMessage(const QStringList& arguments) {
    QString file;
    const calibration::CalDirection direction = DirectionOrFail(arguments, {&file});
    if (file.isEmpty())
        UsageError(QStringLiteral("usage: merlowctl message FILE --forward|--reflected"));
    // Needs no port, so the text and its checksum can be looked at without a module. The checksum
    // goes on a line of its own after the message.
    const Result<calibration::UploadBuffer> upload = calibration::UploadMessageFor(direction, LoadRecordOrFail(file));
    if (!upload)
        Failure(upload.error());
    PrintLine(upload->Message());
    PrintLine(QByteArray::number(upload->UploadChecksum()));
    return 0;
}

// Returns 0 when the history entry counts as succeeded and 1 when it does not; a stop by signal
// leaves as a CliError instead. `source` is only the label kept in the history: a file's full path
// from send, a set's name from sets upload.
int SendCalibration(const QString& portName, const CalibrationRecord& record, calibration::CalDirection direction,
                    const QString& source) {
    // Built before the port is opened, so a record that makes no message never touches the port.
    // `upload` below refers into `built`, which must live as long as it is used.
    const Result<calibration::UploadBuffer> built = calibration::UploadMessageFor(direction, record);
    if (!built)
        Failure(built.error());
    const calibration::UploadBuffer& upload = *built;
    // Declared before the port, so it is destroyed after it: signals are still caught while the
    // port closes. One that comes during Open waits for the first Check.
    UploadStops stops(upload.Message().size());
    link::ComPort port;
    port.SetDeviceName(portName);
    port.SetReadTimeout(200);
    try {
        port.Open();
    } catch (const link::SerialPortError& e) {
        Failure(WithHint(QStringLiteral("Failed to open serial port %1: %2").arg(portName, e.text()),
                         link::OpenFailureHint(e, portName)));
    }
    // The estimate allows 40 ms a byte and 2 s more, in whole seconds: 250 bytes give 10 + 2 = 12
    // s. It goes to standard error, leaving standard output to the verdict.
    std::fprintf(stderr, "sending %lld bytes, about %lld s ...\n",
                 static_cast<long long>(upload.Message().size()),
                 static_cast<long long>(upload.Message().size() * 40 / 1000 + 2));
    // A history that cannot be written is only reported; the upload's own result and exit status
    // stand.
    const auto remember = [](const calibration::UploadEntry& entry) {
        const calibration::UploadHistory history(calibration::UploadHistory::UserFile());
        if (const Result<> kept = history.Append(entry); !kept)
            std::fprintf(stderr, "merlowctl: %s\n", qPrintable(kept.error()));
    };
    calibration::UploadExchangeResult result;
    try {
        result = calibration::SendUpload(
            port, upload.Message(), calibration::UploadTiming(), [&](int ms) { stops.Pause(ms); },
            [&](qsizetype sent) {
                stops.Sent(sent);
                return true;
            });
        // The callbacks may not run again after the last byte, so a signal caught since then is
        // looked for here. It wins even over a reply that has arrived.
        stops.Check(); // a stop while the reply was awaited
    } catch (const UploadStops::Stopped& stop) {
        StopBySignal(stop.signal);
        const QString stopped = StoppedText(stops.SentBytes(), upload.Message().size());
        // An upload stopped before its first byte changed nothing in the module and so gets no
        // history entry.
        if (stops.SentBytes() > 0)
            remember(calibration::UploadOf(direction, source, record, upload.UploadChecksum(), calibration::kNoReply,
                                           stopped));
        // The usual shell status for a signal, 128 plus its number: 130 for SIGINT, 143 for
        // SIGTERM.
        throw CliError{stopped, 128 + stop.signal};
    }
    // The reply is judged only if all the writing went well. Both outcomes become a verdict, so a
    // failed write is kept in the history too.
    const MessageRequest verdict = result.WriteError.isEmpty()
                                       ? calibration::CheckUploadReply(calibration::ShownReply(result.Reply),
                                                                       upload.UploadChecksum())
                                       : calibration::UploadWriteFailed(result.WriteError);
    const calibration::UploadEntry entry =
        calibration::UploadOf(direction, source, record, upload.UploadChecksum(), result, verdict);
    remember(entry);
    PrintLine(verdict.text.toUtf8());
    return entry.Succeeded() ? 0 : 1;
}

int RunSend(const QStringList& arguments) {
    QString portName, file;
    const calibration::CalDirection direction = DirectionOrFail(arguments, {&portName, &file});
    if (file.isEmpty())
        UsageError(QStringLiteral("usage: merlowctl send PORT FILE --forward|--reflected"));
    const CalibrationRecord record = LoadRecordOrFail(file);
    // The path is made absolute so that the history entry still names the file when read from
    // another folder.
    return SendCalibration(portName, record, direction, QFileInfo(file).absoluteFilePath());
}

} // namespace merlow::cli
