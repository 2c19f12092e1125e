#pragma once
// A program made at test time that writes its arguments, one a line, to a
// file beside itself: the launch tests read what a real program was given.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

struct ArgumentRecorder {
    explicit ArgumentRecorder(const QString& folder)
        : Program(QDir(folder).filePath("record-args")), Output(QDir(folder).filePath("args.txt")) {
        QFile script(Program);
        script.open(QIODevice::WriteOnly);
        // Written to a side file and renamed, so a reader never sees half of it.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
                     "mv \"$0.part\" \"$(dirname \"$0\")/args.txt\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The arguments of the one run, or nothing when it did not run in time.
    QStringList Arguments() const {
        if (!WaitUntil([this] { return QFile::exists(Output); }, 10000))
            return {};
        QFile file(Output);
        file.open(QIODevice::ReadOnly);
        QString text = QString::fromUtf8(file.readAll());
        text.chop(1);
        return text.split(QLatin1Char('\n'));
    }
    QString Program;
    QString Output;
};
