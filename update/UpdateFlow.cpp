/*
 * Drives an update from the search for the information file to the start of the installer, as a
 * chain of callbacks. One FtpTransfer serves the phases in turn: phase_ tells OnFinished which
 * handler gets the result, while state_ is what listeners are told. PrepareUpdate has to run
 * first, since it fills the parameters and the information path that later steps use. A complete
 * installer is followed by its signature, then the question to the user, then the check on another
 * thread, and the start depends on that check. Once cancelled, the flow ignores late transfer
 * results and check reports.
 */
#include "update/UpdateFlow.h"

#include "update/InstallerLaunch.h"

#include <QFile>

namespace merlow::update {

QString ConnectFailedText(const QString& host) {
    return QStringLiteral("Failed to connect to ftpupdate folder at ") + host;
}

QString TooLargeText(const QString& remoteName, qint64 limit) {
    // Whole kilobytes: a limit of 16384 bytes reads as "16 kB".
    return remoteName + QStringLiteral(" on the server is larger than ") + QString::number(limit / 1024) +
           QStringLiteral(" kB: it was not read");
}

QString InstallerNameRefusedText(const QString& installerName) {
    return QStringLiteral("Refused installer name \"") + installerName +
           QStringLiteral("\": it must be a file name without a folder or \"..\"");
}

QString ControlFileMissingText(const QString& localPath) {
    return QStringLiteral("Failed to find update control file\n\r(") + localPath + u')';
}

QString WriteFailedText(const QString& localPath, const QString& why) {
    return QStringLiteral("Failed to write ") + localPath + QStringLiteral("\n\r(") + why + u')';
}

QString InstallerMissingText(const QString& installerName) {
    return QStringLiteral("Failed to find Install/Update file\n\r(") + installerName + u')';
}

QString InstallerLoadedReport(const QString& installerName) {
    return installerName + QStringLiteral("  update program loaded into Temp folder");
}

QString ProceedQuestion(const QString& installerName) {
    return installerName + QStringLiteral("  update program loaded\n\r") +
           QStringLiteral("Do you wish to process with the update ?") +
           QStringLiteral(" (MERLOW will terminate)");
}

QString BytesText(qint64 bytes) {
    // Both divisions round down, so 3000000 bytes read "2929 of 5859 kBytes".
    return QString::number(bytes / 1024) + QStringLiteral(" of ") +
           QString::number(kExpectedInstallerSize / 1024) + QStringLiteral(" kBytes");
}

UpdateFlow::UpdateFlow(const QString& tempFolder, UpdateServices services, UpdatePrompt ask, QObject* parent)
    : QObject(parent), temp_(tempFolder), services_(std::move(services)), ask_(std::move(ask)) {
    // A reader supplied by the caller is kept; the default is filled in where there is none.
    if (!services_.readParameters)
        services_.readParameters = [this](UpdateParameters& reg) {
            return ReadUpdateParameters(services_.keyFile, reg, ask_);
        };
    timerApp_.setInterval(2000);
    timerTerminate_.setInterval(2000);
    connect(&timerApp_, &QTimer::timeout, this, &UpdateFlow::Timer_AppTimer);
    connect(&timerTerminate_, &QTimer::timeout, this, &UpdateFlow::Timer_TerminateTimer);
    connect(&ftp_, &FtpTransfer::finished, this, &UpdateFlow::OnFinished);
    // The client's connect event: progress is shown for the installer only.
    connect(&ftp_, &FtpTransfer::connected, this, [this] {
        // GetUpdate sets this flag and OnInstaller clears it before the signature transfer, which
        // connects through the same client and must not restart the progress timer.
        if (installerConnect_)
            timerApp_.start();
    });
}

UpdateFlow::~UpdateFlow() {
    // The check reports back to this object, so it has to be stopped before the members go.
    if (verifier_)
        verifier_->Stop();
}

void UpdateFlow::Warn(const QString& text) { ask_({kMessageTitle, text, MessageIcon::Warning, MessageButtons::Ok}); }

void UpdateFlow::SetState(State state) {
    state_ = state;
    // The view is announced first, so a directly connected listener to stateChanged runs after the
    // window has been told to redraw.
    emit viewChanged();
    emit stateChanged(state);
}

void UpdateFlow::PrepareUpdate() {
    installerConnect_ = false;
    view_.lookingVisible = false;
    view_.progressVisible = false;
    view_.getVisible = false;
    view_.cancelVisible = false;
    view_.lookEnabled = true;
    view_.bytesText.clear();
    ClearUpdateInfo(info_);
    infoPath_ = temp_ + QStringLiteral("/Update.inf");
    if (services_.readParameters(reg_)) // after No the earlier parameters stay; the look then fails
        ReadPassword();
    // These three are copied in after the clear: ReadUpdateInfo compares against
    // info_.localversion, and GetUpdate takes the file name from info_.installername.
    info_.localversion = reg_.localversion;
    info_.localdescription = reg_.localdescription;
    info_.installername = reg_.installername;
    view_.labels = ShowUpdateInfo(info_);
    SetState(State::Prepared);
}

// The store answers later; a transfer asked for meanwhile starts once it
// has. Its problem is kept with the password it concerns, so the two change
// together.
void UpdateFlow::ReadPassword() {
    // Each ask takes the next number. If a second ask is made while the first is open, the first
    // answer carries 1 against a count of 2 and is dropped, and passwordPending_ stays set until
    // the second answer arrives.
    const int asked = ++passwordAsks_;
    passwordPending_ = true;
    services_.readFtpPassword(this, [this, asked](const Result<QString>& password) {
        if (asked != passwordAsks_)
            return;
        reg_.ftppassword = password.value_or(QString());
        passwordProblem_ = password ? QString() : password.error();
        passwordPending_ = false;
        // The slot is emptied before the call, so a stored transfer is started once and not again
        // by a later answer.
        if (const auto start = std::exchange(startAfterPassword_, {}))
            start();
    });
}

void UpdateFlow::StartTransfer(Phase phase, const QString& remoteName, const QString& localPath,
                                long timeoutMs, qint64 maxBytes) {
    // Set even while the password is awaited, so that LookForUpdate and GetUpdate refuse a second
    // transfer in the meantime.
    phase_ = phase;
    if (passwordPending_) {
        // The lambda holds copies of the strings, because the caller's references may be gone when
        // the password arrives. By then passwordPending_ is false, so the repeated call goes
        // through to ftp_.
        startAfterPassword_ = [=, this] { StartTransfer(phase, remoteName, localPath, timeoutMs, maxBytes); };
        return;
    }
    const FtpHostPort server = SplitFtpHost(reg_.ftphost);
    ftp_.Start({server.host, server.port, reg_.ftplogin, reg_.ftppassword, reg_.ftpdir, remoteName,
                localPath, timeoutMs, maxBytes});
}

// A password that the credential store could not give is the likelier
// cause, and the one the user can mend.
void UpdateFlow::WarnConnectFailed() {
    Warn(passwordProblem_.isEmpty() ? ConnectFailedText(reg_.ftphost.trimmed())
                                    : ConnectFailedText(reg_.ftphost.trimmed()) + QStringLiteral("\n\r") +
                                          passwordProblem_);
}

void UpdateFlow::LookForUpdate() {
    // One transfer at a time: phase_ is the lock, and a cancelled flow does not start again from
    // here.
    if (phase_ != Phase::None || state_ == State::Cancelled)
        return;
    downloading_ = false;
    view_.lookingVisible = true;
    view_.lookEnabled = false;
    QFile::remove(infoPath_);
    SetState(State::Looking);
    StartTransfer(Phase::InfoFile, reg_.updateinfo, infoPath_, infoStallMs_, kMaxInfoFileBytes);
}

void UpdateFlow::OnFinished(const FtpResult& result) {
    // Cleared before the result is handed on, because OnInstaller may start the signature transfer
    // and set phase_ anew; a reset after the handler would wipe that out.
    const Phase phase = std::exchange(phase_, Phase::None);
    if (state_ == State::Cancelled)
        return; // the program is ending
    if (phase == Phase::InfoFile)
        OnInfoFile(result);
    else if (phase == Phase::Installer)
        OnInstaller(result);
    else if (phase == Phase::Signature) {
        // No outcome stops the flow here. These two are reported because the later check could not
        // tell the user about a size limit or a failed write.
        if (result.outcome == FtpOutcome::TooLarge)
            Warn(TooLargeText(info_.installername + QStringLiteral(".sig"), kMaxSignatureBytes));
        else if (result.outcome == FtpOutcome::WriteFailed)
            Warn(WriteFailedText(SignaturePath(), result.detail));
        FinishDownload(); // a missing signature fails the check later
    }
}

void UpdateFlow::OnInfoFile(const FtpResult& result) {
    if (result.outcome != FtpOutcome::Done) {
        if (result.outcome == FtpOutcome::ConnectFailed)
            WarnConnectFailed();
        else if (result.outcome == FtpOutcome::TooLarge)
            Warn(TooLargeText(reg_.updateinfo, kMaxInfoFileBytes));
        else if (result.outcome == FtpOutcome::WriteFailed)
            Warn(WriteFailedText(infoPath_, result.detail));
        else
            Warn(ControlFileMissingText(infoPath_));
        // The look button comes back and the state returns to Prepared, so the user can try again;
        // info_ keeps what it held before.
        view_.lookingVisible = false;
        view_.lookEnabled = true;
        SetState(State::Prepared);
        return;
    }
    view_.lookingVisible = false;
    ReadUpdateInfo(info_, infoPath_);
    QFile::remove(infoPath_);
    view_.labels = ShowUpdateInfo(info_);
    view_.getVisible = true; // whatever the versions: beta testers may want it
    view_.lookEnabled = true;
    SetState(State::Looked);
}

void UpdateFlow::GetUpdate() {
    if (phase_ != Phase::None || state_ == State::Cancelled)
        return;
    // The installer is written inside the temporary folder, never elsewhere.
    if (!IsPlainFileName(info_.installername)) {
        Warn(InstallerNameRefusedText(info_.installername));
        return;
    }
    // SignaturePath() is built from installerPath_, so this must be set before the two removals
    // below.
    installerPath_ = temp_ + u'/' + info_.installername;
    view_.labels.AppReport1.clear();
    view_.labels.AppReport2.clear();
    view_.labels.AppReport3.clear();
    downloading_ = true;
    QFile::remove(installerPath_); // an earlier, perhaps declined, download
    QFile::remove(SignaturePath());
    view_.labels.AppActionMsg.clear();
    view_.getVisible = false;
    view_.cancelVisible = true;
    view_.lookEnabled = false;
    view_.progress = 0;
    view_.progressVisible = true;
    // Has to be set before StartTransfer, as the connected handler reads it to decide whether to
    // start the progress timer.
    installerConnect_ = true;
    view_.bytesText = kConnectingText;
    view_.bytesBold = true;
    info_.cancelled = false;
    installerBytes_ = 0;
    SetState(State::Downloading);
    StartTransfer(Phase::Installer, info_.installername, installerPath_, installerStallMs_, kMaxInstallerBytes);
}

void UpdateFlow::OnInstaller(const FtpResult& result) {
    if (result.outcome == FtpOutcome::ConnectFailed) {
        // Cancel, progress bar and "Connecting..." stay on view.
        WarnConnectFailed();
        installerConnect_ = false;
        timerApp_.stop();
        view_.lookEnabled = true;
        SetState(State::DownloadFailed);
        return;
    }
    timerApp_.stop();
    installerConnect_ = false;
    if (result.outcome == FtpOutcome::Stalled) {
        // What came is not the whole installer: never verified, never started.
        QFile::remove(installerPath_);
        // Zero is below kSmallestCompleteInstaller, so FinishDownload takes its incomplete branch,
        // which warns and offers the get button again.
        installerBytes_ = 0;
        FinishDownload();
        return;
    }
    if (result.outcome != FtpOutcome::Done) {
        view_.progressVisible = false;
        if (result.outcome == FtpOutcome::TooLarge)
            Warn(TooLargeText(info_.installername, kMaxInstallerBytes));
        else if (result.outcome == FtpOutcome::WriteFailed)
            Warn(WriteFailedText(installerPath_, result.detail));
        else
            Warn(InstallerMissingText(info_.installername));
        view_.cancelVisible = false;
        view_.bytesText.clear();
        view_.lookEnabled = true;
        SetState(State::DownloadFailed);
        return;
    }
    installerBytes_ = result.bytes;
    // A transfer that ended normally can still be too short: 5200000 bytes go straight to the
    // incomplete branch, 5200001 go on to fetch the signature.
    if (installerBytes_ < kSmallestCompleteInstaller) {
        FinishDownload();
        return;
    }
    StartTransfer(Phase::Signature, info_.installername + QStringLiteral(".sig"), SignaturePath(),
                  infoStallMs_, kMaxSignatureBytes);
}

// Reached after a stalled installer, after one that is too short, and after the signature
// transfer; installerBytes_ tells the short cases from the complete one.
void UpdateFlow::FinishDownload() {
    view_.progressVisible = false;
    view_.cancelVisible = false;
    view_.bytesText.clear();
    // The view is announced before any prompt, because ask_ returns with the answer and the window
    // would otherwise show the progress bar until then.
    ShowView();
    if (installerBytes_ < kSmallestCompleteInstaller) {
        view_.getVisible = true;
        Warn(kIncompleteText);
    } else {
        view_.labels.AppReport1 = InstallerLoadedReport(info_.installername);
        ShowView();
        // The flag is tested first, so in download-only mode the question is not asked at all.
        if (downloadOnly_ || ask_({kMessageTitle, ProceedQuestion(info_.installername), MessageIcon::Question,
                                   MessageButtons::YesNo}) == MessageAnswer::Yes) {
            // Until OnVerified runs, state_ stays at Downloading and the look button stays
            // disabled.
            Verify(); // the state follows once the check is done
            return;
        }
        view_.getVisible = true;
        // Rebuilding the labels removes the loaded report and brings back the texts that GetUpdate
        // cleared.
        view_.labels = ShowUpdateInfo(info_);
    }
    view_.lookEnabled = true;
    // Downloading at this point means the download led to nothing; any other state, such as
    // Cancelled set while a prompt was open, is kept.
    SetState(state_ == State::Downloading ? State::NotCompleted : state_);
}

// The check reads the whole installer (Ed25519 verifies in one shot): it
// runs on a thread of its own, so the window stays responsive meanwhile.
void UpdateFlow::Verify() {
    if (verifier_)
        verifier_->Stop();
    // The paths and the key path are read here and captured by value, so the other thread does not
    // touch members that this one may change.
    verifier_ = DetachedRun::Start([this, installer = installerPath_, signature = SignaturePath(),
                                    key = services_.publisherKeyPath()](DetachedRun& run) {
        const SignatureCheck check = VerifyFileSignature(installer, signature, key);
        // The queued call brings the result back to the thread this object lives on, where the
        // view and the prompts are used.
        run.Tell([&] { QMetaObject::invokeMethod(this, [this, check] { OnVerified(check); }, Qt::QueuedConnection); });
    });
}

void UpdateFlow::OnVerified(SignatureCheck check) {
    if (state_ == State::Cancelled)
        return;
    if (downloadOnly_)
        VerifyOnly(check);
    else
        VerifyAndLaunch(check);
    view_.lookEnabled = true;
    // The two handlers set state_ directly on success and leave it at Downloading on failure. This
    // one call turns the latter into NotCompleted and sends the signals for both.
    SetState(state_ == State::Downloading ? State::NotCompleted : state_);
}

void UpdateFlow::VerifyOnly(SignatureCheck check) {
    if (check != SignatureCheck::Verified) {
        Warn(SignatureFailureText(check, info_.installername));
        return;
    }
    state_ = State::Verified;
}

void UpdateFlow::VerifyAndLaunch(SignatureCheck check) {
    if (check != SignatureCheck::Verified) {
        Warn(SignatureFailureText(check, info_.installername));
        view_.getVisible = true;
        return;
    }
    // The start is tried after the signature has passed; if it fails, the installer stays on disk
    // and the get button returns.
    if (!StartInstaller(installerPath_, temp_, services_)) {
        Warn(QStringLiteral("Failed to start the update program\n\r(") + installerPath_ + u')');
        view_.getVisible = true;
        return;
    }
    state_ = State::Launching;
    // The request to end comes 2000 ms later from the timer, so OnVerified can first announce
    // Launching.
    timerTerminate_.start();
}

void UpdateFlow::CancelDownload() {
    info_.cancelled = true;
    // A transfer still waiting for the password has not reached ftp_, so Cancel alone would leave
    // it to start when the answer comes.
    startAfterPassword_ = {};
    ftp_.Cancel(); // ends the running transfer at once; its partial file goes with it
    // Nothing of a cancelled download stays behind to be started later.
    QFile::remove(installerPath_);
    QFile::remove(SignaturePath());
    timerApp_.stop();
    installerConnect_ = false;
    view_.progressVisible = false;
    view_.cancelVisible = false;
    view_.bytesText.clear();
    view_.labels.AppReport1 = kDownloadCancelledText;
    // Set before the prompt, so that a transfer result arriving while the box is open is ignored
    // by OnFinished.
    SetState(State::Cancelled);
    ask_({kMessageTitle, kDownloadAbortedText, MessageIcon::Information, MessageButtons::Ok});
    emit terminateRequested();
}

void UpdateFlow::Timer_AppTimer() {
    const qint64 b = ftp_.BytesReceived();
    // With no bytes yet, "Connecting..." stays on view.
    if (!downloading_ || b <= 0 || phase_ != Phase::Installer)
        return;
    // Multiplied before the integer division: 1500000 bytes give 25, whereas dividing first would
    // give 0.
    view_.progress = static_cast<int>(b * 100 / kExpectedInstallerSize);
    view_.bytesBold = false;
    view_.bytesText = BytesText(b);
    ShowView();
}

void UpdateFlow::Timer_TerminateTimer() {
    // The timer repeats by default; stopping it makes the request go out once.
    timerTerminate_.stop();
    emit terminateRequested();
}

} // namespace merlow::update
