/*
 * Starts the build's programs as children and talks to them in lines of text. WaitForLine is the
 * shared reader: the simulator's constructor takes the first non-empty line with it, and Apply
 * waits for the "ok" that follows a command. Lines that do not match are consumed, so a later call
 * cannot find them.
 */
#include "tests/support/ToolProcess.h"

#include <QDeadlineTimer>

#include <stdexcept>

QString ToolPath(const QString& name) { return QStringLiteral(MERLOW_BIN_DIR "/") + name; }

QString WaitForLine(QProcess& process, int timeoutMs,
                    const std::function<bool(const QString&)>& match) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (match(line))
                return line;
        }
        process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        // A child that has ended may leave whole lines in the buffer, so the loop gives up only
        // once those are read too.
        if (process.state() == QProcess::NotRunning && !process.canReadLine())
            break;
    }
    return {};
}

SimulatorProcess::SimulatorProcess(const QString& program, const QStringList& args) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(ToolPath(program), args);
    first_ = WaitForLine(process_, 5000, [](const QString& l) { return !l.isEmpty(); });
    if (first_.isEmpty())
        throw std::runtime_error(program.toStdString() + " did not start");
}

SimulatorProcess::~SimulatorProcess() {
    process_.terminate();
    if (!process_.waitForFinished(3000))
        process_.kill();
    process_.waitForFinished(1000);
}

void SimulatorProcess::Command(const QByteArray& line) {
    // The newline is added here, so callers pass the command without one.
    process_.write(line + '\n');
    process_.waitForBytesWritten(1000);
}

void RefMeterProcess::Apply(const QByteArray& line) {
    Command(line);
    if (WaitForLine(Process(), 3000, [](const QString& l) { return l == QLatin1String("ok"); }).isEmpty())
        throw std::runtime_error("refmeter-sim did not take: " + line.toStdString());
}
