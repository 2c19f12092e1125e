/*
 * Offers the serial ports in a list and stores the one accepted in IniData; the port itself is not
 * opened here. The constructor fills the list once, so a device plugged in later appears only in a
 * new dialog. The first entry is selected until SelectCurrentPort moves the selection to the
 * stored port.
 */
#include "link/UfrmComSel.h"

#include "link/UComPort.h"
#include "settings/UIniData.h"
#include "widgets/UScreenPlace.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace merlow {

// COM1 to COM8 are listed whether or not such a device exists. Other devices follow by path,
// without those a COM name already stands for: /dev/ttyS0 is left out because COM1 maps to it,
// while /dev/ttyUSB0 is added.
QStringList AvailablePortNames() {
    QStringList names;
    for (int n = 1; n <= 8; ++n)
        names << QStringLiteral("COM%1").arg(n);
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString path = info.systemLocation();
        bool shownAsCom = false;
        for (int n = 1; n <= 8; ++n)
            shownAsCom = shownAsCom || SystemPortPath(names[n - 1]) == path;
        if (!shownAsCom)
            devices << path;
    }
    // Sorted as text, so /dev/ttyUSB10 comes before /dev/ttyUSB2.
    devices.sort();
    return names + devices;
}

TfrmComSel::TfrmComSel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmComSel"));
    setWindowTitle(QStringLiteral(" MERLOW  -  select COM port "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    RzCB_comsel = new QComboBox(this);
    RzCB_comsel->setObjectName(QStringLiteral("RzCB_comsel"));
    RzCB_comsel->setEditable(false);
    QStringList names = AvailablePortNames();
    // A device path chosen earlier that the system does not list as a serial
    // port (a pseudo-terminal of the simulator) stays choosable while it exists.
    if (IniData.comport.startsWith(QLatin1Char('/')) && QFileInfo::exists(IniData.comport) &&
        !names.contains(IniData.comport))
        names << IniData.comport;
    RzCB_comsel->addItems(names);
    // The box grows with its widest entry, so a long device path can be read whole.
    RzCB_comsel->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* accept = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                   QStringLiteral("Accept"), this);
    accept->setObjectName(QStringLiteral("RzBitBtn1"));
    accept->setDefault(true);
    auto* reject = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                   QStringLiteral("Reject"), this);
    reject->setObjectName(QStringLiteral("RzBitBtn2"));
    connect(accept, &QPushButton::clicked, this, &TfrmComSel::RzBitBtn1Click);
    connect(reject, &QPushButton::clicked, this, &QDialog::reject);

    auto* note = new QLabel(QStringLiteral("This selects the serial port for communication with the "
                                           "TOLVEX module in Helvantor. "),
                            this);
    note->setObjectName(QStringLiteral("RzLabel1"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #008000;"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(accept);
    buttons->addWidget(reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzCB_comsel);
    layout->addLayout(buttons);
    layout->addWidget(note);
    setMinimumWidth(232);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmComSel::SelectCurrentPort() {
    RzCB_comsel->setCurrentIndex(-1);
    for (int i = 0; i < RzCB_comsel->count(); ++i) {
        // The visible text is what is compared, so a stored "com3" finds the entry "COM3".
        if (RzCB_comsel->itemText(i).compare(IniData.comport, Qt::CaseInsensitive) == 0) {
            RzCB_comsel->setCurrentIndex(i);
            return;
        }
    }
}

void TfrmComSel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event); // centres on the main window
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; skipping them leaves the dialog where the user moved it.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

void TfrmComSel::RzBitBtn1Click() {
    // Stored and written before accept() ends the dialog, so code that acts on the acceptance
    // already reads the new port.
    IniData.comport = RzCB_comsel->currentText();
    WriteIniData();
    accept();
}

} // namespace merlow
