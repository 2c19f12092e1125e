#pragma once
// Setup ▸ Radio…: no radio, a rig model of Hamlib's list on a serial device,
// or a running rigctld; how often the frequency is read; and whether the
// calibration sets follow the band.

#include "radio/RadioSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace merlow::radio {

class RadioDialog : public QDialog {
    Q_OBJECT
public:
    explicit RadioDialog(const RadioSettings& given, QWidget* parent = nullptr);
    RadioSettings Chosen() const;
    void accept() override; // not with an address that is none

private:
    void FilterModels(const QString& text);
    void EnableChoices();

    RadioSettings given_;
    QRadioButton* off_;
    QRadioButton* model_;
    QRadioButton* rigctld_;
    QLineEdit* filter_;
    QComboBox* models_;
    QLineEdit* device_;
    QSpinBox* baud_;
    QLineEdit* where_;
    QSpinBox* pollMs_;
    QCheckBox* followBand_;
    QCheckBox* uploadOnBandChange_;
    QLabel* error_;
};

} // namespace merlow::radio
