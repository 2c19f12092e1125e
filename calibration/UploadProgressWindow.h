#pragma once
// The calibration upload while it runs: bytes sent of the message, the time
// left, and a Cancel that works only until the first byte goes. The
// exchange runs on the serial worker's thread, so this window keeps
// painting; it closes itself when the exchange is over.

#include "calibration/UploadJob.h"
#include "link/SerialWorker.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace merlow::calibration {

class UploadProgressWindow : public QDialog {
    Q_OBJECT
public:
    UploadProgressWindow(link::SerialWorker& serial, const QByteArray& message, const UploadTiming& timing,
                         QWidget* parent = nullptr);
    ~UploadProgressWindow() override;

    // What came of the exchange, once the window has closed; CalledOff when
    // Cancel stopped it before the first byte.
    const UploadExchangeResult& Result() const { return result_; }

    static const QString kNoStopText;

protected:
    void showEvent(QShowEvent* event) override; // the upload starts here
    void done(int result) override;             // only once the exchange is over
    void reject() override;                     // Esc and the title bar's close: as Cancel

private:
    void CallOff();
    void ShowSent(qsizetype bytes);
    void ShowTimeLeft();
    void Finish(const UploadExchangeResult& result);

    link::SerialWorker& serial_;
    std::shared_ptr<UploadJob> job_; // the worker's thread holds it too while it runs
    bool started_ = false;
    bool finished_ = false;
    UploadExchangeResult result_;
    QLabel* state_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* timeLeft_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer ticker_;
    QElapsedTimer sinceAnchor_;
    qint64 leftAtAnchorMs_ = 0;
};

} // namespace merlow::calibration
