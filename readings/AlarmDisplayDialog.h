#pragma once
// Setup of the SWR alarm, the peak hold and dBm beside the watts. Changes
// only those of the bench settings; the rest are handed back as given.

#include "readings/BenchSettings.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace merlow::readings {

class AlarmDisplayDialog : public QDialog {
    Q_OBJECT
public:
    // `unkeyRadio`: with a radio set, whether a trip unkeys it (shown then only).
    explicit AlarmDisplayDialog(const BenchSettings& given, QWidget* parent = nullptr,
                                std::optional<bool> unkeyRadio = std::nullopt);

    // The given settings with what the dialog shows now.
    BenchSettings Chosen() const;
    std::optional<bool> UnkeyRadio() const;

private:
    enum PeakMode { PeakOff, PeakTimed, PeakUntilReset };
    void EnableControls();

    BenchSettings given_;
    QCheckBox* alarmOn_;
    QDoubleSpinBox* alarmSwr_;
    QDoubleSpinBox* armWatts_;
    QComboBox* peakMode_;
    QDoubleSpinBox* peakSeconds_;
    QCheckBox* dbmFwd_;
    QCheckBox* dbmRef_;
    QCheckBox* unkeyRadio_ = nullptr;
};

} // namespace merlow::readings
