#pragma once
// One FTP download over libcurl: log in, change to an absolute folder, fetch
// one file in binary mode with active data connections. The transfer runs
// on a thread of its own; its byte count and result reach the owner on the
// owner's thread, so a window stays responsive and can cancel mid-transfer
// without waiting for the server.

#include "base/DetachedRun.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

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
    // Cancels; the transfer ends on its own thread.
    ~FtpTransfer() override;

    // Deletes nothing: a local file that is in the way is overwritten. On
    // any outcome but Done no local file is left behind.
    void Start(const FtpRequest& request);
    // Started, neither cancelled nor with its result delivered.
    bool Running() const { return run_ != nullptr; }
    // Ends the running transfer at once, whatever the server does; nothing
    // more is heard of it, and it removes its part file on its own thread.
    void Cancel();
    // For a program without a window: waits until the cancelled or running
    // transfer has ended (milliseconds after a cancel).
    void Wait();
    qint64 BytesReceived() const { return bytes_->load(); }

signals:
    void connected();              // logged in
    void progress(qint64 bytes);   // bytes of the file received so far
    void finished(merlow::update::FtpResult result);

private:
    using Bytes = std::shared_ptr<std::atomic<qint64>>;
    // On the transfer's thread; tells `owner` nothing once it is cancelled.
    static void Run(DetachedRun& run, FtpTransfer* owner, int number, const FtpRequest& request,
                    const Bytes& bytes);
    static int Perform(void* curl, DetachedRun& run);
    // On the owner's thread: the result of transfer `number`, unless a later
    // start or a cancel has made it stale.
    void Deliver(int number, const FtpResult& result);

    std::shared_ptr<DetachedRun> run_;     // the transfer under way
    std::shared_ptr<DetachedRun> lastRun_; // the latest, ended or not
    int number_ = 0;                       // of the latest start or cancel
    Bytes bytes_ = std::make_shared<std::atomic<qint64>>(0);
};

} // namespace merlow::update

Q_DECLARE_METATYPE(merlow::update::FtpResult)
