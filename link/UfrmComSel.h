#pragma once
// The dialog in which the user chooses the serial port of the module.

#include <QDialog>

class QComboBox;

namespace merlow {

class TfrmComSel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmComSel(QWidget* parent = nullptr);

    // Selects the entry equal to the stored port, letter case aside;
    // nothing when none matches.
    void SelectCurrentPort();

    QComboBox* RzCB_comsel = nullptr;

protected:
    void showEvent(QShowEvent* event) override; // centred on the screen

private:
    void RzBitBtn1Click(); // Accept
};

// "COM1".."COM8", then the serial devices present, by path.
QStringList AvailablePortNames();

} // namespace merlow
