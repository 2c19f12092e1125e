#pragma once
// The dialog in which the user chooses the serial port of the module.

#include <QDialog>

class QComboBox;

namespace merlow {

class TfrmComSel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmComSel(QWidget* parent = nullptr);

    // Selects the entry whose port is the stored one, letter case aside;
    // nothing when none matches. Each entry's port is its item data.
    void SelectCurrentPort();

    QComboBox* RzCB_comsel = nullptr;

protected:
    void showEvent(QShowEvent* event) override; // centred on the screen

private:
    void RzBitBtn1Click(); // Accept
};

} // namespace merlow
