#include "link/PortDialog.h"

#include "link/PortChoices.h"
#include "widgets/ScreenPlace.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace merlow::link {

namespace {

// What the system lists, the stable names, and the port in use even where
// the system does not list it (a pseudo-terminal of the simulator, an
// adapter unplugged).
QList<PortChoice> CurrentChoices(const QString& stored) {
    QList<SerialDevice> detected;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        detected.append({info.systemLocation(), info.description(), info.manufacturer()});
    return WithPortInUse(PortChoices(detected), stored);
}

} // namespace

PortDialog::PortDialog(const QString& storedPort, QWidget* parent) : QDialog(parent), storedPort_(storedPort) {
    setObjectName(QStringLiteral("frmComSel"));
    setWindowTitle(QStringLiteral(" MERLOW  -  select COM port "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    portChoice_ = new QComboBox(this);
    portChoice_->setObjectName(QStringLiteral("RzCB_comsel"));
    // A device the system does not list (a pseudo-terminal, a link of one's
    // own) is typed; what is typed is not added to the list.
    portChoice_->setEditable(true);
    portChoice_->setInsertPolicy(QComboBox::NoInsert);
    choices_ = CurrentChoices(storedPort_);
    for (const PortChoice& choice : choices_)
        portChoice_->addItem(choice.Label, choice.Name);
    portChoice_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* accept = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                   QStringLiteral("Accept"), this);
    accept->setObjectName(QStringLiteral("RzBitBtn1"));
    accept->setDefault(true);
    auto* reject = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                   QStringLiteral("Reject"), this);
    reject->setObjectName(QStringLiteral("RzBitBtn2"));
    connect(accept, &QPushButton::clicked, this, &PortDialog::AcceptChoice);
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
    layout->addWidget(portChoice_);
    layout->addLayout(buttons);
    layout->addWidget(note);
    // The fixed size follows the layout, so the width is held by a strut.
    const QMargins margins = layout->contentsMargins();
    const int width = qMax(232, CaptionRoom(windowTitle(), font()));
    layout->addSpacerItem(new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Fixed));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int PortDialog::CaptionRoom(const QString& caption, const QFont& font) {
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(caption) + kTitleBarButtonsRoom;
}

void PortDialog::SelectCurrentPort() {
    portChoice_->setCurrentIndex(-1);
    portChoice_->setEditText(QString());
    for (int i = 0; i < portChoice_->count(); ++i) {
        if (portChoice_->itemData(i).toString().compare(storedPort_, Qt::CaseInsensitive) == 0) {
            portChoice_->setCurrentIndex(i);
            return;
        }
    }
}

void PortDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event); // centres on the main window
    if (!event->spontaneous())
        widgets::CentreOnScreen(this);
}

void PortDialog::AcceptChoice() {
    ChosenPort = PortNameFor(choices_, portChoice_->currentText()); // empty when nothing is selected or typed
    accept();
}

} // namespace merlow::link
