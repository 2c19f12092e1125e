#pragma once
// Shared pieces of the command-line tool's verbs.

#include "base/CalibrationRecord.h"
#include "calibration/CalDirection.h"
#include "config/ProgramSettings.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace merlow {
class StopSignals;
namespace link {
class SerialWorker;
}
} // namespace merlow

namespace merlow::cli {

// A verb's failure: the message goes to standard error, the code is the exit
// status (1 for a failed operation, 2 for bad usage).
struct CliError {
    QString message;
    int code = 1;
};

[[noreturn]] inline void UsageError(const QString& message) { throw CliError{message, 2}; }
[[noreturn]] inline void Failure(const QString& message) { throw CliError{message, 1}; }
// `message`, and on a line of its own the hint when there is one.
inline QString WithHint(const QString& message, const QString& hint) {
    return hint.isEmpty() ? message : message + QLatin1Char('\n') + hint;
}

// Writes `line` and a line feed to standard output at once; false when the
// output failed (the reason is kept for FinishOutput).
bool PrintLine(const QByteArray& line);
// The same without the line feed.
bool PrintText(const QByteArray& text);
// A verb's exit status once everything it printed has left: when standard
// output could not be written (a full disk, a closed pipe), says so on
// standard error and makes the status 1.
int FinishOutput(int status);
// One line from standard input; at a terminal, `prompt` first, and the
// line is not echoed.
QString ReadPasswordLine(const char* prompt);
// The program's settings store, where the program keeps it.
merlow::config::SettingsStore UserSettingsStore();
// The settings as the program loads them (the defaults where the store has
// nothing or cannot be read).
merlow::config::ProgramSettings StoredSettings();
merlow::CalibrationRecord LoadRecordOrFail(const QString& path);
// Opens `port` on the serial worker's thread and waits for the outcome;
// fails with the reason (and a hint where there is one) when it does not open.
void OpenPortOrFail(merlow::link::SerialWorker& serial, const QString& port);
// While the result lives, SIGINT, SIGTERM and SIGHUP end the event loop, so
// that the verb returns and lets go of its port; main then ends the tool by
// that signal (StopSignalTaken()).
std::unique_ptr<merlow::StopSignals> QuitOnStopSignals();
// Stopping on `sig` from here on: main ends the tool by it.
void StopBySignal(int sig);
// The signal the tool was stopped by, 0 for none.
int StopSignalTaken();
// Walks a verb's arguments in order: its options, some with a value, and
// its words (a port, a file). Every verb refuses in the same words what it
// does not take, or, given a usage text, with that text for any misuse.
class VerbArguments {
public:
    explicit VerbArguments(QStringList args, QString usage = {})
        : args_(std::move(args)), usage_(std::move(usage)) {}
    // Moves to the next argument; false after the last.
    bool Next() { return ++at_ < args_.size(); }
    const QString& Current() const { return args_[at_]; }
    bool Is(const char* option) const { return Current() == QLatin1String(option); }
    // The current option's value: "--x needs a value" when none follows.
    const QString& Value();
    // The current argument into the first of `words` still empty; an option
    // or one word too many is an "unexpected argument".
    void Word(std::initializer_list<QString*> words) const;

private:
    [[noreturn]] void Refuse(const QString& why) const;

    QStringList args_;
    QString usage_;
    qsizetype at_ = -1;
};

int ParseIntOrFail(const QString& text, const char* what);
// A decimal number with at most `decimals` decimals within [low, high].
double ParseDecimalOrFail(const QString& text, int decimals, double low, double high, const char* what);

// Verbs. `args` are the arguments after the verb.
int RunShow(const QStringList& args);
int RunMake(const QStringList& args);
int RunWatts(const QStringList& args);
int RunMonitor(const QStringList& args);
int RunCapture(const QStringList& args);
int RunSettings(const QStringList& args);
int RunNormalise(const QStringList& args);
int RunMessage(const QStringList& args);
int RunSend(const QStringList& args);
int RunSummary(const QStringList& args);
int RunUpdate(const QStringList& args);
int RunRecord(const QStringList& args);
int RunReplay(const QStringList& args);
int RunSets(const QStringList& args);
int RunUploads(const QStringList& args);

// Uploads `record` to the module on `port` as `send` does, prints the
// verdict, and notes the upload in the history under `source`; 0 when the
// module took it.
int SendCalibration(const QString& port, const merlow::CalibrationRecord& record,
                    merlow::calibration::CalDirection direction, const QString& source);

// Prints the RTF summary `rtf` as the summary editor prints it, into a PDF
// file; needs a QGuiApplication.
void PrintSummaryPdf(const QByteArray& rtf, const QString& pdfPath);
// Writes `bytes` as the file `path`; on failure the message names the file
// and why, and a regular file that was there is left as it was.
QString WriteWholeFile(const QString& path, const QByteArray& bytes);

} // namespace merlow::cli
