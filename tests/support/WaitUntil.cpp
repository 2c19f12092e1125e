// Waiting on the event loop, shared by the window and the update tests
// (declared in UiHelpers.h and UpdateFixtures.h).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}
