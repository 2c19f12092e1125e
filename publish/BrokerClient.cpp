/*
 * Publishes the newest reading and link status to an MQTT broker from a thread of its own. Take
 * puts values into the slots of Core under its mutex and wakes the thread through an eventfd.
 * Session::Run waits on that descriptor and the broker's socket, connects, retries and publishes,
 * and the library's callbacks only set flags for it to act on. Start gives each run a new Core,
 * Stop ends the run, and StateChanged carries the broker's state back.
 */
#include "publish/BrokerClient.h"

#include "publish/ReadingJson.h"
#include "readings/ReadingCsv.h"

#include <mosquitto.h>

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace merlow::publish {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

QString BrokerStatusText(const BrokerStatus& s) {
    switch (s.State) {
    case BrokerState::Off:
        return QStringLiteral("MQTT: off");
    case BrokerState::Connecting:
        return QStringLiteral("MQTT: connecting to ") + s.Where;
    case BrokerState::Connected:
        return QStringLiteral("MQTT: publishing to ") + s.Where;
    case BrokerState::Unreachable:
        return QStringLiteral("MQTT: broker ") + s.Where + QStringLiteral(" unreachable (") + s.Reason + u')';
    case BrokerState::LoginRefused:
        return QStringLiteral("MQTT: login refused by ") + s.Where + QStringLiteral(" (") + s.Reason + u')';
    }
    return {};
}

// What the caller's thread and the client's thread share. The client's
// thread owns the connection; the caller only fills the slots and wakes it.
struct BrokerClient::Core {
    // These four are used without the mutex: Start fills them before the thread exists. After that
    // the password belongs to the thread, which clears it in Setup.
    BrokerUrl url;
    std::string password;
    milliseconds period{200};
    int wakeFd = -1;

    std::mutex mutex;
    // A slot for a single reading: a newer one overwrites one not yet published, so a slow or
    // absent broker cannot build up a queue.
    bool hasReading = false;
    readings::Reading reading;
    QString status; // the newest link status taken
    // Stays true once a status has come in, so that the status can be sent again after a reconnect
    // even when it has not changed.
    bool statusKnown = false;
    bool statusDirty = false;

    // Runs when the last holder lets go of the Core, so the descriptor outlives any Wake made
    // through a shared pointer.
    ~Core() {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    // Adds 1 to the eventfd's counter, so several wakes before the next read merge into one. The
    // result can be ignored: a write refused because the counter is full means the descriptor is
    // already readable.
    void Wake() const {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    }
};

namespace {

void InitLibraryOnce() {
    // Clients can start on several threads at once, and the library's initialisation must not run
    // twice in parallel.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// The longest a broker may take to answer the login once the connection
// stands; a server that does not speak MQTT never answers.
constexpr milliseconds kLoginAnswerTime{10000};

// Why a call failed, in words: the system's for a system error.
QString ErrorText(int rc, int savedErrno) {
    // The caller passes errno saved right after the failed call, because later calls may change
    // it. If it is 0, EIO stands in, since the text for 0 would report success.
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(savedErrno != 0 ? savedErrno : EIO));
    if (rc == MOSQ_ERR_KEEPALIVE)
        return QStringLiteral("the broker stopped answering");
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// Why the certificate authorities' file cannot be used, empty when it can:
// the library only says its arguments are invalid.
QString CaFileFault(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    if (FILE* f = std::fopen(name.constData(), "r")) {
        std::fclose(f);
        return {};
    }
    return QStringLiteral("cannot read the CA file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

// The connection's side of the client, on its own thread.
class Session {
public:
    // Tells `owner` of the broker's state until the run is stopped.
    Session(std::shared_ptr<BrokerClient::Core> core, DetachedRun& run, BrokerClient* owner)
        : core_(std::move(core)), run_(run), owner_(owner) {}
    void Run();

private:
    bool Setup();
    QString SetUpTls();
    void Attempt();
    void Retry(BrokerState state, const QString& reason);
    bool LoginUnanswered();
    void Service();
    void Lost(int rc, int savedErrno);
    void PublishDue();
    void Publish(const QString& topic, const QByteArray& payload, int qos, bool retain, int* mid = nullptr);
    void StopCleanly();
    void Report(BrokerState state, const QString& reason = {}) {
        const BrokerStatus status{state, reason, core_->url.Where()};
        // owner_ is a bare pointer and is used only here, inside Tell, which ties its use to the
        // run not having been stopped.
        run_.Tell([&] { emit owner_->StateChanged(status); });
    }
    int TimeoutMs() const;

    static void OnConnect(mosquitto*, void* self, int rc) {
        auto* s = static_cast<Session*>(self);
        // Keeps the refusal code as well, because Lost uses it to tell a refused login from a
        // broken connection.
        s->connackRc_ = rc;
        s->connected_ = rc == 0;
        s->justConnected_ = rc == 0;
    }
    static void OnDisconnect(mosquitto*, void* self, int) { static_cast<Session*>(self)->connected_ = false; }
    static void OnPublish(mosquitto*, void* self, int mid) {
        auto* s = static_cast<Session*>(self);
        // For QoS 1 this callback comes once the broker has acknowledged the message, which is
        // what StopCleanly waits for.
        if (mid == s->offlineMid_)
            s->offlineSent_ = true;
    }

    std::shared_ptr<BrokerClient::Core> core_;
    DetachedRun& run_;
    BrokerClient* owner_;
    mosquitto* mosq_ = nullptr;
    bool open_ = false; // a socket, connecting or connected
    bool connected_ = false;
    bool justConnected_ = false;
    int connackRc_ = -1; // the broker's answer to the last login; -1 none
    milliseconds backoff_{1000};
    // Starting at the present makes the first attempt due at once, and the same goes for the first
    // reading below.
    Clock::time_point nextAttempt_ = Clock::now();
    Clock::time_point loginDeadline_ = Clock::now(); // for the broker's answer to the login
    Clock::time_point nextReading_ = Clock::now();
    int offlineMid_ = -1;
    bool offlineSent_ = false;
    readings::LocalClock clock_;
};

bool Session::Setup() {
    InitLibraryOnce();
    // With no client id and a clean session the library makes up an id. `this` is what each
    // callback gets back as `self`.
    mosq_ = mosquitto_new(nullptr, true, this);
    if (!mosq_) {
        Report(BrokerState::Unreachable, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq_, OnConnect);
    mosquitto_disconnect_callback_set(mosq_, OnDisconnect);
    mosquitto_publish_callback_set(mosq_, OnPublish);
    const BrokerUrl& url = core_->url;
    if (!url.User.isEmpty()) {
        const QByteArray user = url.User.toUtf8();
        // An empty password is passed as null, which logs in with a user name alone.
        mosquitto_username_pw_set(mosq_, user.constData(),
                                  core_->password.empty() ? nullptr : core_->password.c_str());
    }
    // The library keeps its own copy; this one is wiped.
    std::fill(core_->password.begin(), core_->password.end(), '\0');
    core_->password.clear();
    const QByteArray statusTopic = url.StatusTopic().toUtf8();
    // The will has to be set before connecting, as it travels with the login. The broker publishes
    // this retained "offline" (7 bytes) itself if the connection breaks without a proper goodbye.
    mosquitto_will_set(mosq_, statusTopic.constData(), 7, "offline", 1, true);
    return true;
}

// Empty when TLS is set up or not wanted, else why not. Done at every
// attempt: a CA file that is missing now may be in place at the next.
QString Session::SetUpTls() {
    const BrokerUrl& url = core_->url;
    if (!url.Tls)
        return {};
    if (!url.CaFile.isEmpty())
        if (const QString fault = CaFileFault(url.CaFile); !fault.isEmpty())
            return fault;
    const QByteArray caFile = url.CaFile.toLocal8Bit();
    // Cleared so that an old error cannot be taken for the cause of a failure here.
    errno = 0;
    // Without a CA file of its own the connection is checked against the system's certificate
    // directory.
    const int rc = url.CaFile.isEmpty()
                       ? mosquitto_tls_set(mosq_, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
                       : mosquitto_tls_set(mosq_, caFile.constData(), nullptr, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
        return QStringLiteral("cannot set up TLS: ") + ErrorText(rc, errno);
    return {};
}

void Session::Attempt() {
    Report(BrokerState::Connecting);
    // Forgets the previous answer. Otherwise an earlier refusal would make a plain network failure
    // look like a refused login.
    connackRc_ = -1;
    if (const QString fault = SetUpTls(); !fault.isEmpty()) {
        Retry(BrokerState::Unreachable, fault);
        return;
    }
    const QByteArray host = core_->url.Host.toUtf8();
    // Non-blocking: the TCP connection completes in the loop below, so a
    // broker that does not answer holds up nothing but this thread's wait.
    const int rc = mosquitto_connect_async(mosq_, host.constData(), core_->url.Port, 30);
    if (rc != MOSQ_ERR_SUCCESS) {
        Lost(rc, errno);
        return;
    }
    open_ = true;
    // The time runs from here, so it includes the TCP connection, which may still be under way.
    loginDeadline_ = Clock::now() + kLoginAnswerTime;
}

// Ends the current connection and plans the next attempt. A positive connackRc_ means the broker
// refused the login. After an accepted login it is 0, so a later break counts as unreachable, and
// rc can be success when the socket simply went away.
void Session::Lost(int rc, int savedErrno) {
    const bool refused = connackRc_ > 0;
    open_ = connected_ = false;
    if (refused)
        Retry(BrokerState::LoginRefused, QString::fromUtf8(mosquitto_connack_string(connackRc_)));
    else
        Retry(BrokerState::Unreachable, rc == MOSQ_ERR_SUCCESS ? QStringLiteral("connection lost")
                                                               : ErrorText(rc, savedErrno));
}

// Waits 1, 2, 4, 8, 16, 32 and then 60 seconds between failures. Service sets the delay back to 1
// second after a login succeeds.
void Session::Retry(BrokerState state, const QString& reason) {
    Report(state, reason);
    nextAttempt_ = Clock::now() + backoff_;
    backoff_ = std::min(backoff_ * 2, milliseconds(60000));
}

// A connection that stands but never brings the broker's answer to the
// login: something else listens there.
bool Session::LoginUnanswered() {
    // Any answer ends the wait, a refusal too, which is left to Lost to report.
    if (connected_ || connackRc_ >= 0 || Clock::now() < loginDeadline_)
        return false;
    mosquitto_disconnect(mosq_);
    open_ = false;
    Retry(BrokerState::Unreachable,
          QStringLiteral("no MQTT answer within %1 s; is it an MQTT broker's port?")
              .arg(std::chrono::duration_cast<std::chrono::seconds>(kLoginAnswerTime).count()));
    return true;
}

void Session::Publish(const QString& topic, const QByteArray& payload, int qos, bool retain, int* mid) {
    const QByteArray t = topic.toUtf8();
    mosquitto_publish(mosq_, mid, t.constData(), static_cast<int>(payload.size()), payload.constData(), qos, retain);
}

void Session::PublishDue() {
    BrokerClient::Core& c = *core_;
    QString status;
    bool sendStatus = false;
    std::optional<readings::Reading> reading;
    const Clock::time_point now = Clock::now();
    {
        // The values are copied out under the lock and published after it is released, so Take
        // does not wait for the library.
        std::lock_guard lock(c.mutex);
        // A new connection sends the status even if it is unchanged, because the broker may still
        // hold the retained "offline" from before.
        if (c.statusKnown && (c.statusDirty || justConnected_)) {
            status = c.status;
            sendStatus = true;
            c.statusDirty = false;
        }
        // A reading that comes too early stays in the slot, where a newer one may replace it
        // before its time.
        if (c.hasReading && now >= nextReading_) {
            reading = c.reading;
            c.hasReading = false;
        }
    }
    justConnected_ = false;
    if (sendStatus)
        Publish(c.url.StatusTopic(), status.toUtf8(), 1, true);
    if (reading) {
        // Readings go out at QoS 0 and unretained, as the next one soon replaces a lost one. The
        // status above is retained, so later subscribers see it at once.
        Publish(c.url.ReadingTopic(), ReadingJson(clock_.Text(reading->AtMs), *reading), 0, false);
        // Counted from this publish, not from the time it was due, so a pause is not followed by a
        // burst.
        nextReading_ = now + c.period;
    }
}

// How long Run may sleep before something falls due. Without a connection that is the next
// attempt, but at most a second. Otherwise it is the login deadline or a waiting reading, again
// within a second.
int Session::TimeoutMs() const {
    const Clock::time_point now = Clock::now();
    auto until = [&](Clock::time_point t) {
        // The cast cuts off fractions, so 0.6 ms left would become 0 and poll would spin until the
        // time came. Adding 1 rounds up, and times well past give 0.
        return static_cast<int>(std::max<int64_t>(0, std::chrono::duration_cast<milliseconds>(t - now).count() + 1));
    };
    if (!open_)
        return std::min(until(nextAttempt_), 1000);
    int timeout = 1000; // the keep-alive's pace
    if (!connected_ && connackRc_ < 0)
        timeout = std::min(timeout, until(loginDeadline_));
    if (connected_) {
        std::lock_guard lock(core_->mutex);
        // An empty slot needs no timer, since Take wakes the thread when it fills one.
        if (core_->hasReading)
            timeout = std::min(timeout, until(nextReading_));
    }
    return timeout;
}

// One round of work on an open connection. errno is saved straight after the library call, before
// anything else can change it.
void Session::Service() {
    // Reads, writes and keeps alive whatever is ready, without waiting.
    errno = 0;
    const int rc = mosquitto_loop(mosq_, 0, 1);
    const int savedErrno = errno;
    if (rc != MOSQ_ERR_SUCCESS || mosquitto_socket(mosq_) < 0) {
        Lost(rc, savedErrno);
        return;
    }
    if (LoginUnanswered())
        return;
    // Holds for one round after each login, because PublishDue clears the flag. This block must
    // therefore stay ahead of that call.
    if (justConnected_) {
        backoff_ = milliseconds(1000);
        Report(BrokerState::Connected);
    }
    if (connected_)
        PublishDue();
}

// A proper disconnect makes the broker discard the will, so "offline" has to be published by hand
// first. The wait for its acknowledgement is limited to about 1.5 seconds.
void Session::StopCleanly() {
    if (!connected_)
        return;
    Publish(core_->url.StatusTopic(), "offline", 1, true, &offlineMid_);
    const Clock::time_point deadline = Clock::now() + milliseconds(1500);
    while (!offlineSent_ && connected_ && Clock::now() < deadline) {
        if (mosquitto_loop(mosq_, 50, 1) != MOSQ_ERR_SUCCESS)
            break;
    }
    mosquitto_disconnect(mosq_);
    // Gives the disconnect message up to ten rounds of 50 ms to leave, so a stop takes about two
    // seconds at worst.
    for (int i = 0; i < 10 && mosquitto_socket(mosq_) >= 0; ++i)
        if (mosquitto_loop(mosq_, 50, 1) != MOSQ_ERR_SUCCESS)
            break;
}

// The thread's main loop: check for a stop, connect if due, sleep until a wake, socket activity or
// a timeout, then service the connection. The library handle is created, used and destroyed on
// this one thread.
void Session::Run() {
    if (Setup()) {
        for (;;) {
            if (run_.StopAsked())
                break;
            if (!open_ && Clock::now() >= nextAttempt_)
                Attempt();
            pollfd fds[2] = {{core_->wakeFd, POLLIN, 0}, {-1, 0, 0}};
            int count = 1;
            if (open_ && mosquitto_socket(mosq_) >= 0) {
                // The socket is asked for afresh each round because every connection brings a new
                // one. POLLOUT is added only while the library has data to write, as an idle
                // socket is nearly always writable and would end each wait at once.
                fds[1] = {mosquitto_socket(mosq_), static_cast<short>(POLLIN | (mosquitto_want_write(mosq_) ? POLLOUT : 0)), 0};
                count = 2;
            }
            // A signal interrupting the wait is no failure. Any other error ends the loop, and
            // StopCleanly still runs.
            if (::poll(fds, count, TimeoutMs()) < 0 && errno != EINTR)
                break;
            if (fds[0].revents & POLLIN) {
                uint64_t drained;
                // Reading resets the counter to 0. Left unread, it would make every later poll
                // return immediately.
                [[maybe_unused]] const auto n = ::read(core_->wakeFd, &drained, sizeof drained);
            }
            // Runs after a timeout as well, since the keep-alive, the login deadline and a waiting
            // reading all depend on it.
            if (open_)
                Service();
        }
        StopCleanly();
    }
    if (mosq_)
        mosquitto_destroy(mosq_);
}

} // namespace

BrokerClient::BrokerClient(QObject* parent) : QObject(parent) {
    // Queued signal connections between threads need the type registered. The static does it once
    // for all clients.
    static const int registered = qRegisterMetaType<BrokerStatus>();
    (void)registered;
}

// The session holds a bare pointer to this object, so the run has to be stopped before the object
// goes.
BrokerClient::~BrokerClient() { Stop(); }

void BrokerClient::Start(const BrokerUrl& url, const QString& password, int ratePerSecond) {
    Stop();
    auto core = std::make_shared<Core>();
    core->url = url;
    core->password = password.toStdString();
    // The rate is held to 1 to 60 per second, and whole milliseconds are used: 5 gives 200, 60
    // gives 16, and 0 counts as 1 and gives 1000.
    core->period = milliseconds(1000 / std::clamp(ratePerSecond, 1, 60));
    core->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    core_ = core;
    run_ = DetachedRun::Start(
        [core, this](DetachedRun& run) {
            // Lets the run interrupt the poll in Session::Run. The function holds its own share of
            // the Core, which clearing it after the run gives up.
            run.SetWake([core] { core->Wake(); });
            Session(core, run, this).Run();
            run.SetWake({});
        },
        DetachedRun::AtExit::LetFinish);
}

void BrokerClient::Stop() {
    if (!core_)
        return;
    // Copied before core_ is reset. The signal comes last, so a receiver finds the client already
    // stopped; a client that was not running sends none.
    const QString where = core_->url.Where();
    run_->Stop();
    run_.reset();
    core_.reset();
    emit StateChanged({BrokerState::Off, {}, where});
}

void BrokerClient::Take(const readings::Reading& reading) {
    // A reading with too few bytes is dropped whole, so it changes neither the published status
    // nor the waiting reading.
    if (!core_ || reading.Result == link::PollResult::TooFewBytes)
        return;
    const QString status = readings::LinkStatusText(reading.Link);
    Core& c = *core_;
    bool wake = false;
    {
        std::lock_guard lock(c.mutex);
        if (!c.statusKnown || c.status != status) {
            c.status = status;
            c.statusKnown = true;
            c.statusDirty = true;
            wake = true;
        }
        c.reading = reading;
        // A full slot needs no wake: the thread already times its sleep by that reading, or will
        // look at the slot once it is connected.
        if (!c.hasReading)
            wake = true;
        c.hasReading = true;
    }
    // Done after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    if (wake)
        c.Wake();
}

} // namespace merlow::publish
