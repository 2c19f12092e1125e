#include "update/UpdateWindow.h"

#include "base/ProgramFolders.h"
#include "help/HtmlHelp.h"
#include "widgets/ScreenPlace.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace merlow::update {
namespace {

// Hidden controls keep their place, so the window does not jump between
// states.
void KeepPlaceWhenHidden(QWidget* w) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// A label shows at most this much of a text from the server or the key:
// more is of no use to a reader and only slows the window down.
constexpr qsizetype kLabelChars = 300;

QString Bounded(const QString& text) {
    return text.size() <= kLabelChars ? text : text.left(kLabelChars - 1) + QChar(0x2026);
}

} // namespace

// The flow's warnings and questions are shown by the window's message boxes.
UpdateWindow::UpdateWindow(const QString& tempFolder, const UpdateServices& services, help::HtmlHelp& help,
                           const MessageHandler& messages, QWidget* parent)
    : QDialog(parent), help_(help), endProgram_(services.endProgram), flow_(tempFolder, services, messages) {
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral(" TOLVEX / MERLOW internet updates"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(BuildButtonRow());
    // A line of its own, so the whole text shows.
    layout->addWidget(RzLabel_Looking);
    layout->addWidget(BuildMainPanel(), 1);
    setFixedSize(602, 378);

    connect(&flow_, &UpdateFlow::viewChanged, this, &UpdateWindow::ShowView);
    connect(&flow_, &UpdateFlow::terminateRequested, this, &UpdateWindow::EndProgram);
    ShowView();
}

QLabel* UpdateWindow::NewLabel(const char* name, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    // Texts from the server are shown as they are: never markup, never links.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setOpenExternalLinks(false);
    return label;
}

QPushButton* UpdateWindow::NewButton(const char* name, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QLayout* UpdateWindow::BuildButtonRow() {
    RzBitBtn_LookForUpdate = NewButton("RzBitBtn_LookForUpdate", QStringLiteral("Look for updates"));
    RzLabel_Looking = NewLabel("RzLabel_Looking", kLookingText);
    RzLabel_Looking->setVisible(false);
    KeepPlaceWhenHidden(RzLabel_Looking);
    RzBitBtn_Help = NewButton("RzBitBtn_Help", QStringLiteral("Help"));
    RzBitBtn_Help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    RzBitBtn1 = NewButton("RzBitBtn1", QStringLiteral("Exit"));
    RzBitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(RzBitBtn_LookForUpdate, &QPushButton::clicked, this, &UpdateWindow::RzBitBtn_LookForUpdateClick);
    connect(RzBitBtn_Help, &QPushButton::clicked, this, &UpdateWindow::RzBitBtn_HelpClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(RzBitBtn_LookForUpdate);
    row->addStretch(1);
    row->addWidget(RzBitBtn_Help);
    row->addWidget(RzBitBtn1);
    return row;
}

QWidget* UpdateWindow::BuildMainPanel() {
    auto* panel = new QGroupBox(this);
    QLabel* RzLabel1 = NewLabel("RzLabel1", QStringLiteral("Program update"));
    QFont heading = RzLabel1->font();
    heading.setBold(true);
    RzLabel1->setFont(heading);
    QLabel* RzLabel3 = NewLabel("RzLabel3", QStringLiteral("Version currently installed:"));
    QLabel* RzLabel4 = NewLabel("RzLabel4", QStringLiteral("Latest version on ") + UpdateSiteWebAddress());
    RzLabel_AppLocalVersion = NewLabel("RzLabel_AppLocalVersion");
    RzLabel_AppNewVersion = NewLabel("RzLabel_AppNewVersion");
    RzLabel_AppReport1 = NewLabel("RzLabel_AppReport1");
    RzLabel_AppReport2 = NewLabel("RzLabel_AppReport2");
    RzLabel_AppReport3 = NewLabel("RzLabel_AppReport3");
    for (QLabel* report : {RzLabel_AppReport1, RzLabel_AppReport2, RzLabel_AppReport3})
        report->setWordWrap(true);
    RzLabel_AppActionMsg = NewLabel("RzLabel_AppActionMsg");
    RzLabel_AppActionMsg->setStyleSheet(QStringLiteral("color: red;"));
    // A long line is cut at the window's edge instead of widening the layout.
    for (QLabel* line : {RzLabel_AppLocalVersion, RzLabel_AppNewVersion, RzLabel_AppActionMsg})
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* versions = new QGridLayout;
    versions->addWidget(RzLabel3, 0, 0);
    versions->addWidget(RzLabel_AppLocalVersion, 0, 1);
    versions->addWidget(RzLabel4, 1, 0);
    versions->addWidget(RzLabel_AppNewVersion, 1, 1);
    versions->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(RzLabel1);
    layout->addLayout(versions);
    layout->addWidget(RzLabel_AppReport1);
    layout->addWidget(RzLabel_AppReport2);
    layout->addWidget(RzLabel_AppReport3);
    layout->addStretch(1);
    layout->addWidget(RzLabel_AppActionMsg);
    layout->addLayout(BuildDownloadRow());
    return panel;
}

QLayout* UpdateWindow::BuildDownloadRow() {
    RzBitBtn_GetUpdateApp = NewButton("RzBitBtn_GetUpdateApp", QStringLiteral("Get program update"));
    RzBitBtn_CancelApp = NewButton("RzBitBtn_CancelApp", QStringLiteral("Cancel download"));
    RzLabel_BytesApp = NewLabel("RzLabel_BytesApp");
    RzPB_App = new QProgressBar(this);
    RzPB_App->setObjectName(QStringLiteral("RzPB_App"));
    RzPB_App->setRange(0, 100);
    for (QWidget* w : std::initializer_list<QWidget*>{RzBitBtn_GetUpdateApp, RzBitBtn_CancelApp, RzPB_App})
        KeepPlaceWhenHidden(w);
    connect(RzBitBtn_GetUpdateApp, &QPushButton::clicked, this, &UpdateWindow::RzBitBtn_GetUpdateAppClick);
    connect(RzBitBtn_CancelApp, &QPushButton::clicked, this, &UpdateWindow::RzBitBtn_CancelAppClick);

    auto* row = new QHBoxLayout;
    row->addWidget(RzBitBtn_GetUpdateApp);
    row->addWidget(RzBitBtn_CancelApp);
    row->addWidget(RzLabel_BytesApp, 1);
    row->addWidget(RzPB_App, 1);
    return row;
}

void UpdateWindow::ShowView() {
    const UpdateView& view = flow_.View();
    RzLabel_Looking->setVisible(view.lookingVisible);
    RzBitBtn_LookForUpdate->setEnabled(view.lookEnabled);
    RzBitBtn_GetUpdateApp->setVisible(view.getVisible);
    RzBitBtn_CancelApp->setVisible(view.cancelVisible);
    RzPB_App->setVisible(view.progressVisible);
    // An installer larger than expected fills the bar and no more.
    RzPB_App->setValue(qBound(0, view.progress, 100));
    RzLabel_BytesApp->setText(view.bytesText);
    QFont bytesFont = RzLabel_BytesApp->font();
    bytesFont.setBold(view.bytesBold);
    RzLabel_BytesApp->setFont(bytesFont);
    RzLabel_AppLocalVersion->setText(Bounded(view.labels.AppLocalVersion));
    RzLabel_AppNewVersion->setText(Bounded(view.labels.AppNewVersion));
    RzLabel_AppActionMsg->setText(Bounded(view.labels.AppActionMsg));
    RzLabel_AppReport1->setText(Bounded(view.labels.AppReport1));
    RzLabel_AppReport2->setText(Bounded(view.labels.AppReport2));
    RzLabel_AppReport3->setText(Bounded(view.labels.AppReport3));
}

void UpdateWindow::RzBitBtn_LookForUpdateClick() {
    flow_.PrepareUpdate();
    flow_.LookForUpdate();
}

void UpdateWindow::RzBitBtn_HelpClick() {
    help_.SetChmFile(DataFolder() + QStringLiteral("Merlow.chm"));
    help_.ShowContext(help::kHelpUpdate);
}

// The program ends; the window closes too, so a modal loop that is not
// ended with it (in tests) returns.
void UpdateWindow::EndProgram() {
    endProgram_();
    done(QDialog::Rejected);
}

void UpdateWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    widgets::CentreOnScreen(this);
}

} // namespace merlow::update
