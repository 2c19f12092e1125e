#pragma once
// Shared pieces of the update tests: the machine-wide key in a folder of
// the test's own, a recorder of what is asked or told, recording services,
// publisher keys and signatures, a test installer that records that it ran,
// and the waiting for queued results.

#include "tests/support/MessageRecorder.h"
#include "update/InstallerLaunch.h"
#include "update/Signature.h"
#include "update/UpdateParameters.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

// A machine-wide key in a fresh folder, handed to what reads it (to a child
// program through XDG_CONFIG_DIRS); /etc is never touched.
class UpdateKeyDir {
public:
    QString Root() const { return dir_.path(); } // for XDG_CONFIG_DIRS of a child
    QString FilePath() const;
    void Write(const QByteArray& text);

private:
    QTemporaryDir dir_;
};

// The services of one test: the password, the publisher key, the installer
// start and the program's end, recorded. They refer to this object, which
// must outlive what they are given to.
class UpdateSeams {
public:
    explicit UpdateSeams(const QString& password);
    merlow::update::UpdateServices Services(const QString& keyFile);
    // Without one, the data folder's key, as the program looks for it.
    void SetPublisherKey(const QString& path) { keyPath_ = path; }
    // The password comes this long after it is asked for, as a keyring's
    // does, and not at all once the asker is gone.
    void SetPasswordDelay(int ms) { passwordDelayMs_ = ms; }
    // A start or opening the system refuses.
    void SetLaunchFails(bool fails) { launchFails_ = fails; }
    // Programs started, with their working folders; each is really started.
    const std::vector<std::pair<QString, QString>>& Started() const { return started_; }
    // Packages handed to the desktop's opener; none is really opened.
    const QStringList& OpenedPackages() const { return opened_; }
    int ProgramEnds() const { return programEnds_; }

private:
    QString password_;
    QString keyPath_;
    int passwordDelayMs_ = -1; // -1: at once
    bool launchFails_ = false;
    std::vector<std::pair<QString, QString>> started_;
    QStringList opened_;
    int programEnds_ = 0;
};

// Ed25519 through OpenSSL, as a publisher would sign.
class PublisherKey {
public:
    PublisherKey();
    ~PublisherKey();
    void WritePublicPem(const QString& path) const;
    void WritePrivatePem(const QString& path) const;
    QByteArray Sign(const QByteArray& data) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A shell script of exactly `size` bytes that writes "ran-marker" into its
// working folder.
QByteArray TestInstaller(qint64 size);
inline const char* kRanMarker = "ran-marker";

QByteArray ReadAll(const QString& path);
// Runs the event loop until `done` holds or 30 s pass; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 30000);
