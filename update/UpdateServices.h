#pragma once
// What the update needs from the system, handed to the objects that use it:
// the FTP password, the trusted key, the start of an installer and the
// program's end. The program passes the real ones; the command-line tool
// and tests pass their own.

#include <QString>

#include <functional>

class QObject;

namespace merlow::update {

// A password from the credential store, and why there is none when the
// store itself failed (empty when it answered, with or without a password).
struct FtpPassword {
    QString text;
    QString problem;
};

// Given the password once it is read, at once or later.
using FtpPasswordDone = std::function<void(const FtpPassword&)>;

struct UpdateServices {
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

// The credential store, the data folder's "publisher.pem", a detached
// start, the desktop's opener and the application's exit.
UpdateServices SystemUpdateServices();

} // namespace merlow::update
