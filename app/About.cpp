/*
 * Draws the program's bar-meter picture and builds a fixed-size dialog around it. The constructor
 * creates every widget once and leaves the version label empty; SetVersion fills it in later. Each
 * fresh showing goes through showEvent, which places the box.
 */
#include "app/About.h"

#include "widgets/ScreenPlace.h"

#include <QFrame>
#include <QShowEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace merlow::app {

QPixmap ProgramPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(QColor(24, 24, 24));
    QPainter p(&pixmap);
    const QColor colours[] = {QColor(0, 200, 0), QColor(240, 220, 0), QColor(230, 0, 0)};
    // For size 64: gap 5, barWidth (64 - 25) / 4 = 9 and pitch 54 / 12 = 4.5.
    const int bars = 4, gap = size / 16 + 1;
    const int barWidth = (size - (bars + 1) * gap) / bars;
    const int heights[] = {5, 8, 11, 3}; // of 12 segments
    const double pitch = (size - 2.0 * gap) / 12;
    for (int b = 0; b < bars; ++b) {
        for (int n = 1; n <= heights[b]; ++n) {
            // Segments count from the bottom, while y grows downwards: at size 64, n = 1 starts at
            // 5 + 49 = 54 and n = 12 would start at 5. The height is one less than the whole
            // pitch, which keeps a dark line between segments.
            const int top = gap + static_cast<int>((12 - n) * pitch);
            // Four segments share a colour: the bar of 5 has four green and one yellow, the bar of
            // 11 ends in three red.
            p.fillRect(gap + b * (barWidth + gap), top, barWidth, static_cast<int>(pitch) - 1,
                       colours[(n - 1) / 4]);
        }
    }
    return pixmap;
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Merlow"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(ProgramPixmap(64));
    auto* product = new QLabel(QStringLiteral("Merlow"), panel);
    product->setObjectName(QStringLiteral("ProductName"));
    product->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold; font-size: 14pt;"));
    // Kept as a member because its text arrives after construction; the Qt parent owns it.
    Label_Version = new QLabel(panel);
    Label_Version->setObjectName(QStringLiteral("Label_Version"));
    Label_Version->setStyleSheet(QStringLiteral("color: #000080;"));
    auto* notice = new QLabel(QStringLiteral("\u00a9 Dalmo. All rights reserved."), panel);
    notice->setObjectName(QStringLiteral("Copyright"));
    auto* comments = new QLabel(
        QStringLiteral("Merlow is a calibration utility for  the Tolvex addon module for Helvantor."), panel);
    comments->setObjectName(QStringLiteral("Labels_Comments"));
    comments->setStyleSheet(QStringLiteral("color: #008000;"));
    comments->setWordWrap(true);

    auto* grid = new QGridLayout(panel);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(product, 0, 1);
    grid->addWidget(Label_Version, 1, 1);
    grid->addWidget(notice, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(comments, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    // Accepting only hides the box, so the same object can be shown again.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setFixedSize(330, 228);
}

void AboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event); // centres on the main window
    // A spontaneous show comes from the window system, such as a restore after minimising; the box
    // then stays where the user left it.
    if (!event->spontaneous())
        widgets::CentreOnScreen(this);
}

void AboutBox::SetVersion(const QString& version) {
    Label_Version->setText(QStringLiteral("Version: ") + version);
}

} // namespace merlow::app
