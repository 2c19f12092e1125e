#pragma once
// The calibration editor's reference meter: where it is and how it is read,
// a test that shows who answers, and auto capture, which hands over each
// point once the module's count and the meter's reading have settled.

#include "calibration/CalDirection.h"
#include "calibration/ReferenceWorker.h"
#include "calibration/SettleRule.h"
#include "link/MeterLink.h"

#include <QGroupBox>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace merlow::link {
class SerialWorker;
}

namespace merlow::calibration {

// What the panel asks of the editor it serves.
struct ReferencePanelHost {
    // The counts already in the table, which a new point keeps away from.
    std::function<QList<int32_t>()> takenCounts;
    // Whether a point may be handed over now (not while the table shows
    // the normalised view).
    std::function<bool()> mayTake;
};

class ReferenceCapturePanel : public QGroupBox {
    Q_OBJECT
public:
    ReferenceCapturePanel(link::SerialWorker& serial, CalDirection direction, const ReferenceSettings& settings,
                          ReferencePanelHost host, QWidget* parent = nullptr);
    ~ReferenceCapturePanel() override;

    // As the user has set them.
    ReferenceSettings Settings() const;
    // Ends auto capture and the link with it, and a test still asking,
    // without waiting for the meter.
    void StopAutoCapture(const QString& why = QString());

signals:
    void PointSettled(int32_t adc, double watts);

private:
    void TestMeter();
    void SetAutoCapture(bool on);
    void ShowStatus(const QString& text, bool error);
    void OnPoll(const link::PollOutcome& outcome);
    void OnReading(qint64 ms, double watts);
    void TakeIfSettled(qint64 ms);
    void ResetWorker();

    CalDirection direction_;
    ReferencePanelHost host_;
    std::unique_ptr<ReferenceWorker> worker_;
    int workerRun_ = 0; // which worker's signals still count
    std::unique_ptr<SettleRule> rule_;
    QLineEdit* url_ = nullptr;
    QLineEdit* query_ = nullptr;
    QComboBox* unit_ = nullptr;
    QDoubleSpinBox* settle_ = nullptr;
    QDoubleSpinBox* offset_ = nullptr;
    QSpinBox* average_ = nullptr;
    QPushButton* test_ = nullptr;
    QCheckBox* auto_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace merlow::calibration
