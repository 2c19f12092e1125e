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

class SimProcess {
public:
    explicit SimProcess(const QStringList& args = {});
    ~SimProcess();
    QString DevicePath() const { return path_; }
    void Command(const QByteArray& line);
    QProcess& Process() { return process_; }

private:
    QProcess process_;
    QString path_;
};
