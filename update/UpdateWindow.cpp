/*
 * Builds the fixed-size update dialog and keeps it in step with the update flow. The look, get and
 * cancel buttons call into flow_; the flow answers with viewChanged, and ShowView copies its view
 * into the widgets, so the button handlers touch no widget themselves. The widgets must all exist
 * before the first ShowView, which uses their pointers unchecked. When the flow asks to terminate,
 * EndProgram ends the program and then closes the dialog.
 */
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
    // sizePolicy() returns a copy, so the changed policy has to be set back. Without the retain
    // flag a layout gives a hidden widget's space to its neighbours.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// A label shows at most this much of a text from the server or the key:
// more is of no use to a reader and only slows the window down.
constexpr qsizetype kLabelChars = 300;

// The ellipsis counts towards the limit: 300 characters pass unchanged, while 301 become the first
// 299 and the ellipsis, 300 in all.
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
    // BuildButtonRow also creates lookingLabel_, so it has to run before that label is added
    // below; until then the pointer is null.
    layout->addLayout(BuildButtonRow());
    // A line of its own, so the whole text shows.
    layout->addWidget(lookingLabel_);
    // The stretch of 1 gives the panel the height that the two lines above leave over.
    layout->addWidget(BuildMainPanel(), 1);
    setFixedSize(602, 378);

    connect(&flow_, &UpdateFlow::viewChanged, this, &UpdateWindow::ShowView);
    connect(&flow_, &UpdateFlow::terminateRequested, this, &UpdateWindow::EndProgram);
    // No viewChanged has reached the window yet, so the starting view is copied here. Without this
    // call the download controls would keep the state they were built in until the flow's first
    // change.
    ShowView();
}

// The dialog is only the first parent: a label placed in the main panel's layout is moved to the
// panel by Qt. Either way a parent owns it and deletes it.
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
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then click
    // one that the user did not choose.
    button->setAutoDefault(false);
    return button;
}

QLayout* UpdateWindow::BuildButtonRow() {
    lookButton_ = NewButton("RzBitBtn_LookForUpdate", QStringLiteral("Look for updates"));
    lookingLabel_ = NewLabel("RzLabel_Looking", kLookingText);
    lookingLabel_->setVisible(false);
    KeepPlaceWhenHidden(lookingLabel_);
    helpButton_ = NewButton("RzBitBtn_Help", QStringLiteral("Help"));
    helpButton_->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    exitButton_ = NewButton("RzBitBtn1", QStringLiteral("Exit"));
    exitButton_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(lookButton_, &QPushButton::clicked, this, &UpdateWindow::LookForUpdate);
    connect(helpButton_, &QPushButton::clicked, this, &UpdateWindow::ShowHelp);
    // Exit closes the dialog alone; endProgram_ is not called on this path, so the program goes
    // on.
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(lookButton_);
    row->addStretch(1);
    row->addWidget(helpButton_);
    row->addWidget(exitButton_);
    return row;
}

// Rows are added from top to bottom. The stretch after the three reports takes the spare height,
// which holds the red action line and the download row at the bottom, whatever the length of the
// reports.
QWidget* UpdateWindow::BuildMainPanel() {
    auto* panel = new QGroupBox(this);
    QLabel* RzLabel1 = NewLabel("RzLabel1", QStringLiteral("Program update"));
    QFont heading = RzLabel1->font();
    heading.setBold(true);
    RzLabel1->setFont(heading);
    QLabel* RzLabel3 = NewLabel("RzLabel3", QStringLiteral("Version currently installed:"));
    QLabel* RzLabel4 = NewLabel("RzLabel4", QStringLiteral("Latest version on ") + UpdateSiteWebAddress());
    localVersionLabel_ = NewLabel("RzLabel_AppLocalVersion");
    newVersionLabel_ = NewLabel("RzLabel_AppNewVersion");
    reportLabel1_ = NewLabel("RzLabel_AppReport1");
    reportLabel2_ = NewLabel("RzLabel_AppReport2");
    reportLabel3_ = NewLabel("RzLabel_AppReport3");
    for (QLabel* report : {reportLabel1_, reportLabel2_, reportLabel3_})
        report->setWordWrap(true);
    actionLabel_ = NewLabel("RzLabel_AppActionMsg");
    actionLabel_->setStyleSheet(QStringLiteral("color: red;"));
    // A long line is cut at the window's edge instead of widening the layout.
    for (QLabel* line : {localVersionLabel_, newVersionLabel_, actionLabel_})
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* versions = new QGridLayout;
    versions->addWidget(RzLabel3, 0, 0);
    versions->addWidget(localVersionLabel_, 0, 1);
    versions->addWidget(RzLabel4, 1, 0);
    versions->addWidget(newVersionLabel_, 1, 1);
    // The value column takes the spare width. Its labels ignore their own text width, so without
    // this stretch they could be left with too little room.
    versions->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(RzLabel1);
    layout->addLayout(versions);
    layout->addWidget(reportLabel1_);
    layout->addWidget(reportLabel2_);
    layout->addWidget(reportLabel3_);
    layout->addStretch(1);
    layout->addWidget(actionLabel_);
    layout->addLayout(BuildDownloadRow());
    return panel;
}

QLayout* UpdateWindow::BuildDownloadRow() {
    getButton_ = NewButton("RzBitBtn_GetUpdateApp", QStringLiteral("Get program update"));
    cancelButton_ = NewButton("RzBitBtn_CancelApp", QStringLiteral("Cancel download"));
    bytesLabel_ = NewLabel("RzLabel_BytesApp");
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("RzPB_App"));
    progressBar_->setRange(0, 100);
    // Get and cancel keep separate places, so one does not slide to where the other was when it is
    // hidden. bytesLabel_ is not in the list because it is emptied, not hidden. The list needs its
    // type spelled out, as the pointers are of different classes.
    for (QWidget* w : std::initializer_list<QWidget*>{getButton_, cancelButton_, progressBar_})
        KeepPlaceWhenHidden(w);
    connect(getButton_, &QPushButton::clicked, this, &UpdateWindow::GetUpdate);
    connect(cancelButton_, &QPushButton::clicked, this, &UpdateWindow::CancelDownload);

    auto* row = new QHBoxLayout;
    row->addWidget(getButton_);
    row->addWidget(cancelButton_);
    row->addWidget(bytesLabel_, 1);
    row->addWidget(progressBar_, 1);
    return row;
}

// Copies the complete view each time, not just what changed, so calling it again does no harm and
// no earlier state has to be remembered. A new field in the view has no effect on screen until it
// is copied here. Texts that may come from the server or the key go through Bounded.
void UpdateWindow::ShowView() {
    const UpdateView& view = flow_.View();
    lookingLabel_->setVisible(view.lookingVisible);
    lookButton_->setEnabled(view.lookEnabled);
    getButton_->setVisible(view.getVisible);
    cancelButton_->setVisible(view.cancelVisible);
    progressBar_->setVisible(view.progressVisible);
    // An installer larger than expected fills the bar and no more.
    progressBar_->setValue(qBound(0, view.progress, 100));
    bytesLabel_->setText(view.bytesText);
    // The font is copied, changed and set back, so only the weight differs from what the label had
    // before.
    QFont bytesFont = bytesLabel_->font();
    bytesFont.setBold(view.bytesBold);
    bytesLabel_->setFont(bytesFont);
    localVersionLabel_->setText(Bounded(view.labels.AppLocalVersion));
    newVersionLabel_->setText(Bounded(view.labels.AppNewVersion));
    actionLabel_->setText(Bounded(view.labels.AppActionMsg));
    reportLabel1_->setText(Bounded(view.labels.AppReport1));
    reportLabel2_->setText(Bounded(view.labels.AppReport2));
    reportLabel3_->setText(Bounded(view.labels.AppReport3));
}

// Each click prepares the flow before it looks, a repeated click as well as the first.
void UpdateWindow::LookForUpdate() {
    flow_.PrepareUpdate();
    flow_.LookForUpdate();
}

void UpdateWindow::ShowHelp() {
    // help_ is a reference to an object the caller owns, so the file is named again on each click,
    // before the topic is asked for; another user of it may have set a different one.
    help_.SetChmFile(DataFolder() + QStringLiteral("Merlow.chm"));
    help_.ShowContext(help::kHelpUpdate);
}

// The program ends; the window closes too, so a modal loop that is not
// ended with it (in tests) returns.
void UpdateWindow::EndProgram() {
    // endProgram_ has to be set, since calling an empty std::function throws. The system's version
    // only asks the event loop to stop and then returns, so the line below still runs.
    endProgram_();
    done(QDialog::Rejected);
}

// Show events also arrive when a hidden or minimised window comes back. The flag limits centring
// to the first of them, so a place the user has dragged the window to is kept.
void UpdateWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    widgets::CentreOnScreen(this);
}

} // namespace merlow::update
