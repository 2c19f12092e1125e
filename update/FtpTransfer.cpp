#include "update/FtpTransfer.h"

#include <curl/curl.h>

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <mutex>

namespace merlow::update {
namespace {

struct TransferState {
    FtpTransfer* owner; // told only through the run, so never once cancelled
    DetachedRun& run;
    std::atomic<qint64>* bytes;
    QFile file;
    qint64 maxBytes = 0;
    long silenceMs = 0; // 0: no limit
    QElapsedTimer quiet{}; // since anything last came from the server
    bool loggedIn = false;
    bool tooLarge = false;
    bool stalled = false;
    QString writeError{}; // why the local file could not be written
    qint64 lastReported = -1;
};

size_t WriteData(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<TransferState*>(user);
    s->quiet.restart();
    // The file is made only when data comes, so a refused fetch leaves none.
    if (!s->file.isOpen() && !s->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        s->writeError = s->file.errorString();
        return 0;
    }
    if (s->maxBytes > 0 && s->file.size() + qint64(size * count) > s->maxBytes) {
        s->tooLarge = true;
        return 0; // ends the transfer
    }
    const qint64 written = s->file.write(data, static_cast<qint64>(size * count));
    if (written != qint64(size * count))
        s->writeError = s->file.errorString();
    return static_cast<size_t>(written);
}

size_t ServerReply(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<TransferState*>(user);
    s->quiet.restart();
    const size_t length = size * count;
    if (!s->loggedIn && length >= 3 && std::equal(data, data + 3, "230")) {
        s->loggedIn = true;
        s->run.Tell([s] { emit s->owner->connected(); });
    }
    return length;
}

int TransferInfo(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
    auto* s = static_cast<TransferState*>(user);
    s->bytes->store(now);
    if (now != s->lastReported) {
        s->lastReported = now;
        s->run.Tell([s, now] { emit s->owner->progress(now); });
    }
    // Silence, not slowness, ends a transfer: a byte now and then keeps it.
    if (s->silenceMs > 0 && s->quiet.hasExpired(s->silenceMs))
        s->stalled = true;
    return s->run.StopAsked() || s->stalled ? 1 : 0; // non-zero ends the transfer
}

// An absolute folder ("/" + folder), changed to in one step, then the file.
QByteArray Url(const FtpRequest& r) {
    const QString host = r.host.contains(QLatin1Char(':')) ? u'[' + r.host + u']' : r.host;
    return "ftp://" + QUrl::toPercentEncoding(host, "[]:") + ':' + QByteArray::number(r.port) +
           "/%2F" + QUrl::toPercentEncoding(r.folder, "/") + '/' +
           QUrl::toPercentEncoding(r.remoteName);
}

void Configure(CURL* curl, const FtpRequest& r, const QByteArray& url, TransferState* s) {
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-"); // active data connections
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L); // TYPE I
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    if (r.timeoutMs > 0) {
        // A limit on silence, not on the whole transfer (TransferInfo
        // watches the data); a server that does not answer a command ends it too.
        const long seconds = std::max(1L, (r.timeoutMs + 999) / 1000);
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    }
    // A size the server announces beyond the limit ends the transfer before
    // any of it comes.
    if (r.maxBytes > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, s);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ServerReply);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, s);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, TransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, s);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

FtpOutcome Judge(CURLcode code, const TransferState& s) {
    if (code == CURLE_OK)
        return FtpOutcome::Done;
    if (s.run.StopAsked())
        return FtpOutcome::Cancelled;
    if (s.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return FtpOutcome::TooLarge;
    if (!s.writeError.isEmpty())
        return FtpOutcome::WriteFailed;
    if ((s.stalled || code == CURLE_OPERATION_TIMEDOUT) && s.loggedIn)
        return FtpOutcome::Stalled;
    return s.loggedIn ? FtpOutcome::TransferFailed : FtpOutcome::ConnectFailed;
}

} // namespace

FtpTransfer::FtpTransfer(QObject* parent) : QObject(parent) {
    qRegisterMetaType<merlow::update::FtpResult>();
    // Not thread-safe itself: done once, before any worker starts.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FtpTransfer::~FtpTransfer() { Cancel(); }

void FtpTransfer::Start(const FtpRequest& request) {
    Cancel();
    Wait(); // a cancelled transfer may still be removing the same file
    bytes_ = std::make_shared<std::atomic<qint64>>(0);
    run_ = lastRun_ = DetachedRun::Start(
        [this, number = number_, request, bytes = bytes_](DetachedRun& run) { Run(run, this, number, request, bytes); });
}

void FtpTransfer::Cancel() {
    ++number_;
    if (run_)
        run_->Stop();
    run_.reset();
}

void FtpTransfer::Wait() {
    if (lastRun_)
        lastRun_->WaitDone(std::chrono::seconds(5));
}

void FtpTransfer::Deliver(int number, const FtpResult& result) {
    if (number != number_)
        return;
    run_.reset();
    emit finished(result);
}

// Runs the transfer until it ends or is cancelled; a cancelled one is
// dropped without the closing exchange, as the callbacks' abort would.
int FtpTransfer::Perform(void* easy, DetachedRun& run) {
    CURL* curl = easy;
    CURLM* multi = curl_multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, curl);
    // A cancel wakes libcurl's wait at once instead of at its next progress
    // call, up to a second later on a silent server.
    run.SetWake([multi] { curl_multi_wakeup(multi); });
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    while (!run.StopAsked()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running == 0) {
            int left = 0;
            const CURLMsg* message = curl_multi_info_read(multi, &left);
            code = message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_RECV_ERROR;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    run.SetWake({});
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return code;
}

void FtpTransfer::Run(DetachedRun& run, FtpTransfer* owner, int number, const FtpRequest& request,
                      const Bytes& bytes) {
    // The result is handed to the owner's thread, which drops it if stale.
    const auto tell = [&](const FtpResult& result) {
        run.Tell([&] {
            QMetaObject::invokeMethod(
                owner, [owner, number, result] { owner->Deliver(number, result); }, Qt::QueuedConnection);
        });
    };
    TransferState state{owner, run, bytes.get(), QFile(request.localPath), request.maxBytes, request.timeoutMs};
    state.quiet.start();
    FtpResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.detail = QStringLiteral("libcurl could not start");
        tell(result);
        return;
    }
    const QByteArray user = request.user.toUtf8();
    QByteArray password = request.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    Configure(curl, request, Url(request), &state);
    const auto code = static_cast<CURLcode>(Perform(curl, run));
    curl_off_t size = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &size);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.ftpCode);
    curl_easy_cleanup(curl);
    password.fill('\0');

    result.outcome = Judge(code, state);
    result.curlCode = code;
    result.bytes = size;
    result.detail = result.outcome == FtpOutcome::WriteFailed ? state.writeError
                                                              : QString::fromUtf8(curl_easy_strerror(code));
    bytes->store(size);
    if (result.outcome == FtpOutcome::Done) {
        if (!state.file.isOpen()) // an empty file sends no data
            state.file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        state.file.close();
    } else if (state.file.isOpen()) {
        state.file.close();
        state.file.remove(); // no half file stays behind
    }
    tell(result);
}

} // namespace merlow::update
