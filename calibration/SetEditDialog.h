#pragma once
// A calibration set's name, range and note, with the amateur bands as a
// starting table: choosing one fills in its name and range, which stay the
// user's to change.

#include "calibration/CalibrationSets.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace merlow::calibration {

// A band of the starting table.
struct BandRange {
    QString name;
    double fromHz, toHz;
};

class SetEditDialog : public QDialog {
    Q_OBJECT
public:
    // `others`: the sets it must stand beside (its own left out).
    SetEditDialog(const CalibrationSet& given, std::vector<CalibrationSet> others, std::vector<BandRange> bands,
                  QWidget* parent = nullptr);
    CalibrationSet Chosen() const;
    void accept() override; // refused, with the reason, where it cannot stand

private:
    CalibrationSet given_;
    std::vector<CalibrationSet> others_;
    std::vector<BandRange> bands_;
    QComboBox* band_;
    QLineEdit* name_;
    QDoubleSpinBox* from_;
    QDoubleSpinBox* to_;
    QPlainTextEdit* note_;
    QLabel* error_;
};

} // namespace merlow::calibration
