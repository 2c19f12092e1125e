#pragma once
// What the main window shows of the SWR alarm, the peak hold and dBm: the
// alarm strip, the held peaks and dBm beneath the live watts, and the SWR
// figure and link status in red while the alarm is latched. Follows every
// reading the window shows, replayed ones too; the alarm itself is the
// reading source's.

#include "readings/BenchSettings.h"
#include "readings/PeakHold.h"
#include "readings/Reading.h"

#include <QColor>
#include <QObject>

class QLabel;
class QLayout;

namespace merlow::readings {

class AlarmStrip;
class PeakLabel;

class BenchReadouts : public QObject {
    Q_OBJECT
public:
    // The desktop's bell rings on each trip.
    BenchReadouts(QChar decimalSeparator, QWidget* window);
    // The window's SWR figure and link status, red while the alarm is latched.
    void RedWhileLatched(QLabel* swrFigure, QLabel* statusPane);

    // A direction's watts label with its dBm and peak beneath it, for the
    // place the label had.
    QLayout* WithExtras(QLabel* wattsLabel, PowerDirection direction);
    AlarmStrip* Strip() const { return strip_; }

    void Apply(const BenchSettings& settings);
    // Every reading shown, as it comes.
    void Take(const Reading& reading);
    // The view the display shows now; at the display's pace.
    void Show(const link::MeterView& view);
    // Peaks of another calibration's watts mean nothing any more.
    void ResetPeaks();
    bool AlarmLatched() const { return latched_; }

signals:
    void AlarmTripped();
    // The user has seen the alarm: the source unlatches it.
    void Acknowledged();

private:
    struct Extras {
        QLabel* dbm = nullptr;
        PeakLabel* peak = nullptr;
    };
    Extras& Of(PowerDirection direction) { return direction == PowerDirection::Forward ? fwd_ : ref_; }
    void ShowPeak(PowerDirection direction);
    void Acknowledge();
    void MarkLatched(bool latched);

    QLabel* swrLabel_ = nullptr;
    QLabel* statusPane_ = nullptr;
    QChar separator_;
    QColor swrColour_; // the SWR figure's colour while no alarm is latched
    AlarmStrip* strip_;
    Extras fwd_, ref_;
    bool latched_ = false; // as shown
    float worst_ = 0;      // the worst SWR shown since the trip
    PeakHold peaks_;
    bool portLost_ = false;
};

} // namespace merlow::readings
