#pragma once
// The update window's logic without the window: look for the information
// file, download the installer with its signature, verify it, start it and
// ask for the program's end. A window shows `View()` whenever viewChanged
// fires and forwards its buttons and timers here. What is to be asked or
// told goes to the prompt its owner hands in, never to a box of its own.

#include "base/DetachedRun.h"
#include "update/FtpTransfer.h"
#include "update/Signature.h"
#include "update/UpdateInfo.h"
#include "update/UpdateParameters.h"
#include "update/UpdateServices.h"

#include <QObject>
#include <QTimer>


#include <functional>
#include <memory>

namespace merlow::update {

inline constexpr qint64 kExpectedInstallerSize = 6000000;   // the progress total
inline constexpr qint64 kSmallestCompleteInstaller = 5200001;
inline constexpr long kFtpTimeoutMs = 30000;        // information file and signature: no progress for this long
inline constexpr long kInstallerStallMs = 60000;    // the installer: no progress for this long
// What a server may send beyond which a file is not read: plenty for an
// information file of a few lines and a 64-byte signature.
inline constexpr qint64 kMaxInfoFileBytes = 16384;
inline constexpr qint64 kMaxSignatureBytes = 4096;
// The installer: the information file gives no size, so a limit of our own,
// ten times the expected size. A server that sends without end is stopped
// there, and the signature check (which reads the file whole) stays bounded.
inline constexpr qint64 kMaxInstallerBytes = 64LL * 1024 * 1024;

inline const QString kLookingText =
    QStringLiteral("Looking for update information file on FTP server...");
inline const QString kConnectingText = QStringLiteral("Connecting...");
inline const QString kDownloadCancelledText = QStringLiteral("Download cancelled");
inline const QString kIncompleteText = QStringLiteral("Update file download incomplete ?");
inline const QString kDownloadAbortedText =
    QStringLiteral("Download aborted. Merlow will now terminate.");

QString ConnectFailedText(const QString& host);         // names the host that was tried
QString TooLargeText(const QString& remoteName, qint64 limit);
QString InstallerNameRefusedText(const QString& installerName);
QString ControlFileMissingText(const QString& localPath);
QString WriteFailedText(const QString& localPath, const QString& why);
QString InstallerMissingText(const QString& installerName);
QString InstallerLoadedReport(const QString& installerName);
QString ProceedQuestion(const QString& installerName);
// "b/1024 of 5859 kBytes"
QString BytesText(qint64 bytes);

// What the window shows; every other control stays as it is.
struct UpdateView {
    bool lookingVisible = false; // RzLabel_Looking
    bool lookEnabled = true;     // RzBitBtn_LookForUpdate
    bool getVisible = false;     // RzBitBtn_GetUpdateApp
    bool cancelVisible = false;  // RzBitBtn_CancelApp
    bool progressVisible = false;
    int progress = 0; // RzPB_App, may pass 100 for an installer over 6000000 bytes
    QString bytesText; // RzLabel_BytesApp
    bool bytesBold = false;
    UpdateLabels labels;
};

class UpdateFlow : public QObject {
    Q_OBJECT
public:
    enum class State {
        Prepared,
        Looking,
        Looked,
        Downloading,
        DownloadFailed,
        NotCompleted, // incomplete, declined or not verified
        Verified,     // download only: a verified complete installer
        Launching,
        Cancelled,
    };
    Q_ENUM(State)

    // Downloads land in `tempFolder`; `services` read the password and the
    // key path and start the installer; `ask` is given every warning and
    // question, in order, and answers it.
    UpdateFlow(const QString& tempFolder, UpdateServices services, UpdatePrompt ask, QObject* parent = nullptr);
    ~UpdateFlow() override; // a signature check under way ends unheard

    // Verify a complete download and stop there: nothing is asked or started.
    void SetDownloadOnly(bool downloadOnly) { downloadOnly_ = downloadOnly; }
    // How long a transfer may receive nothing before it is ended.
    void SetStallLimits(long infoFileMs, long installerMs) {
        infoStallMs_ = infoFileMs;
        installerStallMs_ = installerMs;
    }

    void PrepareUpdate();
    void LookForUpdate();
    void GetUpdate();
    void CancelDownload();
    void Timer_AppTimer();       // every 2000 ms while the installer downloads
    void Timer_TerminateTimer(); // 2000 ms after the installer started

    State CurrentState() const { return state_; }
    const UpdateView& View() const { return view_; }
    const UpdateParameters& Parameters() const { return reg_; }
    const UpdateInfo& Info() const { return info_; }
    QString InfoFilePath() const { return infoPath_; }
    QString InstallerPath() const { return installerPath_; }
    QString SignaturePath() const { return installerPath_ + QStringLiteral(".sig"); }
    qint64 InstallerBytes() const { return installerBytes_; }
    bool TimerAppActive() const { return timerApp_.isActive(); }
    bool TimerTerminateActive() const { return timerTerminate_.isActive(); }
    FtpTransfer& Transfer() { return ftp_; }

signals:
    void viewChanged();
    void stateChanged(merlow::update::UpdateFlow::State state);
    // The program is to end: after a cancel, or once the installer runs.
    void terminateRequested();

private:
    enum class Phase { None, InfoFile, Installer, Signature };

    void ReadPassword();
    void StartTransfer(Phase phase, const QString& remoteName, const QString& localPath, long timeoutMs,
                       qint64 maxBytes);
    void WarnConnectFailed();
    void OnFinished(const FtpResult& result);
    void OnInfoFile(const FtpResult& result);
    void OnInstaller(const FtpResult& result);
    void FinishDownload();
    void Verify();
    void OnVerified(SignatureCheck check);
    void VerifyOnly(SignatureCheck check);
    void VerifyAndLaunch(SignatureCheck check);
    void SetState(State state);
    void Warn(const QString& text);
    void ShowView() { emit viewChanged(); }

    QString temp_;
    UpdateServices services_;
    UpdatePrompt ask_;
    bool downloadOnly_ = false;
    long infoStallMs_ = kFtpTimeoutMs;
    long installerStallMs_ = kInstallerStallMs;
    QString passwordProblem_; // why the credential store last gave no password
    int passwordAsks_ = 0;    // an answer to an earlier ask is dropped
    bool passwordPending_ = false;
    std::function<void()> startAfterPassword_; // a transfer asked for before the password came
    UpdateParameters reg_;
    UpdateInfo info_;
    UpdateView view_;
    State state_ = State::Prepared;
    Phase phase_ = Phase::None;
    QString infoPath_;
    QString installerPath_;
    qint64 installerBytes_ = 0;
    bool downloading_ = false;
    bool installerConnect_ = false;
    FtpTransfer ftp_;
    std::shared_ptr<DetachedRun> verifier_; // the signature check, off the window's thread
    QTimer timerApp_;
    QTimer timerTerminate_;
};

} // namespace merlow::update
