#pragma once
// What the update needs from the system, handed to the objects that use it:
// the FTP password, the trusted key, the start of an installer and the
// program's end. The program passes the real ones; the command-line tool
// and tests pass their own.

#include "base/Result.h"

#include <QString>

#include <functional>

class QObject;

namespace merlow::update {

// Given the password from the credential store once it is read, at once or
// later (empty when none is stored), or why the store itself failed.
using FtpPasswordDone = std::function<void(const Result<QString>&)>;

struct UpdateParameters;

struct UpdateServices {
    // The machine-wide key's file.
    QString keyFile;
    // Reads the update parameters; false leaves them as they were. Unset:
    // the key in `keyFile`, with the question about a key that cannot be
    // opened (the command-line tool goes on with the defaults instead).
    std::function<bool(UpdateParameters& reg)> readParameters;
    // Answers on `context`'s thread, and never once `context` is gone.
    std::function<void(QObject* context, FtpPasswordDone done)> readFtpPassword;
    std::function<QString()> publisherKeyPath;
    // Starts a program without a shell and without waiting for it.
    std::function<bool(const QString& program, const QString& workingFolder)> startProgram;
    // Hands a package to the desktop, which opens it with the system's
    // package installer.
    std::function<bool(const QString& path)> openPackage;
    // After a cancel, or once the installer runs.
    std::function<void()> endProgram;
};

// The system's update key, the credential store, the data folder's
// "publisher.pem", a detached start, the desktop's opener and the
// application's exit.
UpdateServices SystemUpdateServices();

} // namespace merlow::update
