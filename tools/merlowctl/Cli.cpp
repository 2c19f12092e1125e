/*
 * Gives the verbs their common ground: checked output, stop signals, argument parsing, opening the
 * port and loading settings. Bad usage and failed operations leave as a thrown CliError, with code
 * 2 or 1. Output errors are not thrown: the first is kept in outputError until FinishOutput
 * reports it. A stop signal is likewise kept in stopSignal, and code that ran an event loop must
 * ask StopSignalTaken() before it trusts the loop's outcome.
 */
#include "Cli.h"

#include "base/StopSignals.h"
#include "link/SerialWorker.h"
#include "settings/KeyStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace merlow::cli {

namespace {

int outputError = 0; // the first failure of standard output
int stopSignal = 0;  // the signal that stopped the tool

// Flushing after each write brings a full disk or closed pipe to light here. The stream's error
// flag stays set, so one failure makes later calls fail too, while the first errno is kept, or EIO
// where none was set.
bool OutputFailed() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return false;
    if (outputError == 0)
        outputError = errno != 0 ? errno : EIO;
    return true;
}

} // namespace

bool PrintText(const QByteArray& text) {
    // Cleared so that an errno left by an earlier, unrelated call is not taken for the reason.
    errno = 0;
    std::fwrite(text.constData(), 1, text.size(), stdout);
    return !OutputFailed();
}

bool PrintLine(const QByteArray& line) { return PrintText(line + '\n'); }

int FinishOutput(int status) {
    errno = 0;
    if (!OutputFailed())
        return status;
    std::fprintf(stderr, "merlowctl: cannot write the standard output: %s\n", std::strerror(outputError));
    // A verb that already failed keeps its own code: 2 stays 2, and only 0 becomes 1.
    return status != 0 ? status : 1;
}

std::unique_ptr<merlow::StopSignals> QuitOnStopSignals() {
    // The signal is noted before the loop ends, so the code after exec() finds it. SIGINT, 2,
    // gives status 130.
    return std::make_unique<merlow::StopSignals>(std::vector<int>{SIGINT, SIGTERM, SIGHUP}, [](int sig) {
        StopBySignal(sig);
        QCoreApplication::exit(128 + sig);
    });
}

void StopBySignal(int sig) {
    if (stopSignal == 0)
        stopSignal = sig;
}

int StopSignalTaken() { return stopSignal; }

merlow::CalibrationRecord LoadRecordOrFail(const QString& path) {
    merlow::CalibrationRecord record;
    if (!merlow::ReadCalibrationFile(path, record))
        Failure(QStringLiteral("cannot read a calibration from %1 (missing, unreadable or shorter "
                               "than 752 bytes)")
                    .arg(path));
    return record;
}

// With a usage text set, the specific reason is dropped.
void VerbArguments::Refuse(const QString& why) const { UsageError(usage_.isEmpty() ? why : usage_); }

const QString& VerbArguments::Value() {
    if (at_ + 1 >= args_.size())
        Refuse(QStringLiteral("%1 needs a value").arg(Current()));
    // Steps onto the value, so the next Next() passes it. A leading dash is accepted, as in
    // "--offset-db -3".
    return args_[++at_];
}

void VerbArguments::Word(std::initializer_list<QString*> words) const {
    if (!Current().startsWith(u'-'))
        for (QString* word : words)
            if (word->isEmpty()) {
                *word = Current();
                return;
            }
    Refuse(QStringLiteral("unexpected argument \"%1\"").arg(Current()));
}

int ParseIntOrFail(const QString& text, const char* what) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        UsageError(QStringLiteral("%1 is not a whole number: \"%2\"").arg(what, text));
    return value;
}

double ParseDecimalOrFail(const QString& text, int decimals, double low, double high,
                          const char* what) {
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?\d+(\.\d*)?$|^[+-]?\.\d+$)"));
    const qsizetype point = text.indexOf('.');
    // Counts the digits written, so "1.250" has three decimals.
    const qsizetype shown = point < 0 ? 0 : text.size() - point - 1;
    bool ok = number.match(text).hasMatch();
    const double value = ok ? text.toDouble(&ok) : 0;
    if (!ok)
        UsageError(QStringLiteral("%1 is not a number: \"%2\"").arg(what, text));
    if (shown > decimals)
        UsageError(QStringLiteral("%1 takes at most %2 decimals: \"%3\"").arg(what).arg(decimals).arg(text));
    if (value < low || value > high)
        UsageError(QStringLiteral("%1 must lie in %2..%3: \"%4\"").arg(what).arg(low).arg(high).arg(text));
    return value;
}

void OpenPortOrFail(merlow::link::SerialWorker& serial, const QString& port) {
    bool opened = false;
    QString error, hint;
    QEventLoop wait;
    // Connected before the request, so the outcome cannot be missed. With the loop as receiver the
    // handler runs on this thread, and the connection ends with the locals it refers to.
    QObject::connect(&serial, &merlow::link::SerialWorker::OpenFinished, &wait,
                     [&](bool ok, const QString& text, const QString& why) {
                         opened = ok;
                         error = text;
                         hint = why;
                         wait.quit();
                     });
    serial.OpenPort(port);
    wait.exec();
    // Tested first, since a signal can end the wait with opened still false.
    if (StopSignalTaken() != 0)
        throw CliError{QString(), 128 + StopSignalTaken()}; // said nothing, asked nothing
    if (!opened)
        Failure(WithHint(QStringLiteral("Failed to open serial port %1: %2").arg(port, error), hint));
}

merlow::config::SettingsStore UserSettingsStore() { return merlow::config::SettingsStore(merlow::settings::UserStoreFile()); }

merlow::config::ProgramSettings StoredSettings() {
    merlow::config::ProgramSettings settings = merlow::config::DefaultSettings();
    (void)UserSettingsStore().Load(settings); // no screen: nothing is written
    return settings;
}

} // namespace merlow::cli
