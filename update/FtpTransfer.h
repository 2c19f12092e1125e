#pragma once
// One FTP download over libcurl: log in, change to an absolute folder, fetch
// one file in binary mode with active data connections. The transfer runs
// on a worker thread; its byte count and result reach the owner on the
// owner's thread through queued signals, so a window stays responsive and
// can cancel mid-transfer.

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

namespace merlow::update {

struct FtpRequest {
    QString host;
    int port = 21;
    QString user;
    QString password;
    QString folder; // changed to as "/" + folder
    QString remoteName;
    QString localPath;
    // A transfer that receives nothing for this long is ended (Stalled);
    // a slow one runs as long as it takes, however far apart its bytes come
    // within that time. 0: no limit.
    long timeoutMs = 30000;
    // More than this, received or announced by the server, ends the
    // transfer (TooLarge); 0: no limit.
    qint64 maxBytes = 0;
};

enum class FtpOutcome {
    Done,
    ConnectFailed,  // no server, or the login was refused
    TransferFailed, // folder or file missing, or the transfer broke off
    Cancelled,
    Stalled,  // nothing received for the request's time-out
    TooLarge, // the file passed the request's size limit
    WriteFailed, // the local file could not be written (detail says why)
};

struct FtpResult {
    FtpOutcome outcome = FtpOutcome::TransferFailed;
    qint64 bytes = 0;
    int curlCode = 0;
    long ftpCode = 0; // the server's last reply code
    QString detail;   // libcurl's text for curlCode, or why the local file failed; never holds the password
};

class FtpTransfer : public QObject {
    Q_OBJECT
public:
    explicit FtpTransfer(QObject* parent = nullptr);
    // Cancels and waits for the worker, which ends at once on a cancel.
    ~FtpTransfer() override;

    // Deletes nothing: a local file that is in the way is overwritten. On
    // any outcome but Done no local file is left behind.
    void Start(const FtpRequest& request);
    bool Running() const;
    // Ends the running transfer; the result follows with Cancelled.
    void Cancel();
    // Waits for the worker thread to end (after Cancel, within milliseconds,
    // whatever the server does).
    void Wait();
    qint64 BytesReceived() const { return bytes_.load(); }

signals:
    void connected();              // logged in
    void progress(qint64 bytes);   // bytes of the file received so far
    void finished(merlow::update::FtpResult result);

private:
    struct Control;
    void Run(FtpRequest request, std::shared_ptr<Control> control);
    static int Perform(void* curl, Control& control);

    QThread* worker_ = nullptr;
    std::shared_ptr<Control> control_;
    std::atomic<qint64> bytes_{0};
};

} // namespace merlow::update

Q_DECLARE_METATYPE(merlow::update::FtpResult)
