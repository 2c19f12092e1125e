#pragma once
// The project's own programs run as child processes: the module simulator
// and the command-line tool.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

QString ToolPath(const QString& name); // a program of the build's bin folder

// Reads the child's standard output line by line until `match` accepts one
// or the time runs out; returns that line, or an empty string.
QString WaitForLine(QProcess& process, int timeoutMs, const std::function<bool(const QString&)>& match);

// A simulator of the build: started with its arguments, it prints first
// where it is reached; takes commands on standard input; ended with the test.
class SimulatorProcess {
public:
    SimulatorProcess(const QString& program, const QStringList& args);
    ~SimulatorProcess();
    void Command(const QByteArray& line);
    QProcess& Process() { return process_; }

protected:
    QString first_; // the first line it printed

private:
    QProcess process_;
};

// The module simulator on a pseudo-terminal.
class SimProcess : public SimulatorProcess {
public:
    explicit SimProcess(const QStringList& args = {}) : SimulatorProcess("tolvex-sim", args) {}
    QString DevicePath() const { return first_; }
};

// The reference-meter simulator on 127.0.0.1 at a free port.
class RefMeterProcess : public SimulatorProcess {
public:
    explicit RefMeterProcess(const QStringList& args) : SimulatorProcess("refmeter-sim", args) {}
    QString Url() const { return QStringLiteral("tcp://127.0.0.1:") + first_; }
    // A command, in force once this returns.
    void Apply(const QByteArray& line);
};
