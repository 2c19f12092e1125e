#include "link/SerialWorker.h"

namespace merlow::link {

SerialWorker::SerialWorker(ISerialPort& port, const PollerTiming& timing, QObject* parent)
    : QObject(parent), deliveryMs_(timing.deliveryMs), poller_(new MeterPoller(port, timing)) {
    thread_.setObjectName(QStringLiteral("serial"));
    poller_->moveToThread(&thread_);
    // Taken on the worker's thread, handed over by Deliver on this one.
    connect(
        poller_, &MeterPoller::Polled, poller_,
        [this](const PollOutcome& outcome) {
            // A new state of the link goes out at once; too few bytes leave it as it was.
            const bool newStatus = outcome.Result != PollResult::TooFewBytes && outcome.Result != lastResult_;
            if (outcome.Result != PollResult::TooFewBytes)
                lastResult_ = outcome.Result;
            // Nothing else may come soon to take it along.
            const bool noneSoon = !poller_->Polling() || poller_->IntervalMs() >= deliveryMs_;
            HandOver({Event::Poll, outcome}, newStatus || noneSoon || outcome.Result == PollResult::PortLost);
        },
        Qt::DirectConnection);
    connect(
        poller_, &MeterPoller::PortFailed, poller_,
        [this](const QString& text, bool told) { HandOver({Event::Failure, {}, false, text, {}, told}, true); },
        Qt::DirectConnection);
    connect(
        poller_, &MeterPoller::PortReopened, poller_, [this] { HandOver({Event::Reopened, {}}, true); },
        Qt::DirectConnection);
    thread_.start();
}

// The poller's timers and the port belong to the worker's thread: they are
// stopped and closed there before it ends.
SerialWorker::~SerialWorker() {
    MeterPoller* poller = poller_;
    QMetaObject::invokeMethod(
        poller,
        [poller] {
            poller->ClosePort();
            delete poller;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void SerialWorker::Post(std::function<void()> request) {
    QMetaObject::invokeMethod(poller_, std::move(request), Qt::QueuedConnection);
}

void SerialWorker::OpenPort(const QString& name) {
    Post([this, name] {
        const Result<> opened = poller_->OpenPort(name);
        HandOver({Event::Open, {}, opened.has_value(), opened ? QString() : opened.error(), poller_->OpenFailureHint()},
                 true);
    });
}

// On the worker's thread. One delivery at a time is on its way; what comes
// meanwhile goes with it.
void SerialWorker::HandOver(Event event, bool now) {
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(event));
        now = now || !sinceHandOver_.isValid() || sinceHandOver_.hasExpired(deliveryMs_);
        if (now && !deliveryPosted_)
            post = deliveryPosted_ = true;
    }
    if (post) {
        sinceHandOver_.start();
        QMetaObject::invokeMethod(this, &SerialWorker::Deliver, Qt::QueuedConnection);
    }
}

// One queue, taken from its front one event at a time: a receiver that
// opens a modal box lets later deliveries go on in the same order.
void SerialWorker::Deliver() {
    {
        std::lock_guard lock(mutex_);
        deliveryPosted_ = false;
    }
    for (;;) {
        Event e;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty())
                break;
            e = std::move(pending_.front());
            pending_.pop_front();
        }
        switch (e.kind) {
        case Event::Poll:
            emit Polled(e.outcome);
            break;
        case Event::Failure:
            emit PortFailed(e.text, e.told);
            break;
        case Event::Reopened:
            emit PortReopened();
            break;
        case Event::Open:
            emit OpenFinished(e.opened, e.text, e.hint);
            break;
        }
    }
    emit Delivered();
}

void SerialWorker::ClosePort() {
    Post([p = poller_] { p->ClosePort(); });
}

void SerialWorker::Suspend() {
    Post([p = poller_] { p->Suspend(); });
}

void SerialWorker::Resume() {
    Post([p = poller_] { p->Resume(); });
}

void SerialWorker::Run(Job job) {
    Post([p = poller_, job = std::move(job)] { p->RunExclusive(job); });
}

} // namespace merlow::link
