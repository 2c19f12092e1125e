/*
 * Runs the main window: it shows the serial worker's polls as texts, counters and bars, and opens
 * the other windows. The constructor builds the widgets and loads settings and calibrations; the
 * first show starts a timer, which names the temporary folder and opens the port. From then on
 * ShowPoll keeps the newest poll, while ShowView and ApplyView limit how often it is drawn. The
 * calibrations feed both the poller and the scale labels, so LoadCalibrationFiles is followed by
 * UpdateScaleLabels. The calibration, summary and port windows hand back their settings to be
 * stored.
 */
#include "app/UfrmMain.h"
#include "printing/PrintProfiles.h"

#include "app/About.h"
#include "app/UWindowClass.h"
#include "base/UGlobals.h"
#include "base/UMessages.h"
#include "base/UShortenPath.h"
#include "calibration/CalibrationEditor.h"
#include "link/PortDialog.h"
#include "summary/SummaryEditor.h"
#include "config/ProgramSettings.h"
#include "update/UfrmUpdate.h"
#include "widgets/BarMeter.h"
#include "widgets/ClockPane.h"
#include "widgets/LedCounter.h"
#include "widgets/ScaleColumn.h"

#include <QCloseEvent>
#include <algorithm>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace merlow::config;
using namespace merlow::printing;

namespace merlow {
namespace {

// Shown until a calibration file has been read, and again whenever a later reading of it fails.
const QString kFwdNotLoaded = QStringLiteral("Forward calibration file not loaded");
const QString kRefNotLoaded = QStringLiteral("Reflected calibration file not loaded");
// Maroon is for the measured values, blue for the captions and green for the two calibration file
// lines.
const QColor kMaroon(128, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);

// Colour and weight through palette and font: style sheets would cost a
// style-sheet pass on every repaint of the live labels.
void SetLabelLook(QLabel* label, const QColor& colour, bool bold, bool struckOut) {
    // A label's palette and font cannot be changed in place, so each is copied, changed and set
    // back. Everything not named here, such as the font's family and size, stays as it was.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(bold);
    f.setStrikeOut(struckOut);
    label->setFont(f);
}

QLabel* MakeLabel(const QString& name, const QString& text, const QColor& colour, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    SetLabelLook(label, colour, bold, false);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Panes are never bold. Striking out marks a port name that could not be opened.
void SetPaneStyle(QLabel* pane, const QColor& colour, bool struckOut) {
    SetLabelLook(pane, colour, false, struckOut);
}

// Window places beyond the primary screen are pulled back onto it.
std::optional<QSize> PrimaryScreenSize() {
    // Without a screen there is no size to give, and the caller passes that on as an unset value.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return std::nullopt;
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent), Poller(port_, link::PollerTiming(), link::UserDecimalSeparator()), HtmlHelp(this) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral(" MERLOW"));
    // The maximize button is left out, since the layout below fixes the window's size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    decimalSeparator_ = link::UserDecimalSeparator();
    // Polled only stores the outcome through ShowPoll; the drawing waits for Delivered. Connecting
    // Polled to ShowView instead would offer the display each poll of a hand-over in turn.
    connect(&Poller, &link::SerialWorker::Polled, this, &TfrmMain::ShowPoll);
    // Polls come several to a hand-over: only the newest of them is shown.
    connect(&Poller, &link::SerialWorker::Delivered, this, [this] {
        if (viewPending_)
            ShowView(pendingView_);
    });
    connect(&Poller, &link::SerialWorker::PortFailed, this, &TfrmMain::ShowPortFailure);
    connect(&Poller, &link::SerialWorker::PortReopened, this, &TfrmMain::ShowPortInUse);
    connect(&Poller, &link::SerialWorker::OpenFinished, this, &TfrmMain::ShowPortOpened);
    displayRefresh_.setSingleShot(true);
    connect(&displayRefresh_, &QTimer::timeout, this, &TfrmMain::ApplyView);
    Timer_Startup.setInterval(200);
    connect(&Timer_Startup, &QTimer::timeout, this, &TfrmMain::Timer_StartupTimer);

    // The widgets come before everything below: ResetDisplay, LoadCalibrationFiles and
    // UpdateScaleLabels write straight into the labels, bars and counters made here.
    BuildMenu();
    setCentralWidget(BuildMeterPanel());
    BuildStatusBar();
    // The window takes exactly the size its layout asks for, so any item whose size hint changes
    // would resize the whole window. That is why the live labels and the left status pane have
    // fixed sizes.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    AboutBox = new TAboutBox(this);

    // FormCreate proper.
    ResetDisplay();
    HtmlHelp.SetChmFile(DataFolder() + help::kMainHelpFile);
    // The store is created before anything is read from it, and the settings are read before
    // LoadCalibrationFiles, which takes the two file paths from them. A failure is reported and
    // start-up goes on.
    SayIfFailed(CreateSettingsStore());
    SayIfFailed(ReadWindowPlaces(settings_, PrimaryScreenSize()));
    ReadSettings(settings_);
    LoadCalibrationFiles();
    UpdateScaleLabels();
}

TfrmMain::~TfrmMain() = default;

// An empty text means success, so a call that returns its warning can be wrapped directly. The box
// has only an Ok button: the user is told, and the caller carries on.
void TfrmMain::SayIfFailed(const QString& warning) {
    if (!warning.isEmpty())
        ShowMessage({kMessageTitle, warning, MessageIcon::Warning, MessageButtons::Ok});
}

void TfrmMain::BuildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FI1"));
    // Leaving through close() goes by way of closeEvent, so the window's place is stored just as
    // with the title bar's button.
    file->addAction(QStringLiteral("&Exit"), this, &QWidget::close)->setObjectName("Exit1");

    // This menu is kept in a member because ShowPortOpened disables it after a failed opening and
    // ShowPortInUse enables it again.
    Menu_Calibration = menuBar()->addMenu(QStringLiteral("&Calibration"));
    Menu_Calibration->setObjectName(QStringLiteral("Menu_Calibration"));
    Menu_Calibration->addAction(QStringLiteral("&Forward calibration"), this,
                                &TfrmMain::Menu_ForwardcalibrationClick)
        ->setObjectName("Menu_Forwardcalibration");
    Menu_Calibration->addAction(QStringLiteral("&Reflected calibration"), this,
                                &TfrmMain::Menu_ReflectedCalibrationClick)
        ->setObjectName("Menu_ReflectedCalibration");
    Menu_Calibration->addAction(QStringLiteral("&Calibration summary"), this, &TfrmMain::Menu_CalSummaryClick)
        ->setObjectName("Menu_CalSummary");

    QMenu* setup = menuBar()->addMenu(QStringLiteral("&Setup"));
    setup->setObjectName(QStringLiteral("Menu_Setup"));
    setup->addAction(QStringLiteral("&COM port"), this, &TfrmMain::Menu_comselClick)
        ->setObjectName("Menu_comsel");

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("ools1"));
    tools->addAction(QStringLiteral("&Internet updates"), this, &TfrmMain::Internetupdates1Click)
        ->setObjectName("Internetupdates1");

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Menu_Help"));
    help->addAction(QStringLiteral("&Help"), this, &TfrmMain::Help2Click)->setObjectName("Help2");
    help->addAction(QStringLiteral("&About"), this, &TfrmMain::About1Click)->setObjectName("About1");
}

// The four scale-and-bar columns with their captions.
void TfrmMain::BuildMeterColumns(QWidget* panel, QGridLayout* grid) {
    // Wide enough for the longest text a 32-bit watts-per-LED gives, so no
    // label shows a number cut at its left.
    const int scaleWidth = std::max(46, fontMetrics().horizontalAdvance(QStringLiteral("-888888888.8")) + 6);
    ScaleF = new widgets::ScaleColumn(QStringLiteral("RzLabel_F"), scaleWidth, panel);
    ScaleR = new widgets::ScaleColumn(QStringLiteral("RzLabel_R"), scaleWidth, panel);
    ScaleRS = new widgets::ScaleColumn(QStringLiteral("RzLabel_RS"), scaleWidth, panel);
    // The SWR scale does not depend on the calibrations, so it is filled once here and needs no
    // member. Its steps are 0.25: label 1 reads 1.00, label 2 reads 1.25 and label 12 reads 3.75,
    // with a point whatever the user's decimal separator.
    auto* scaleSwr = new widgets::ScaleColumn(QStringLiteral("RzLabel"), 46, panel);
    for (int n = 1; n <= 12; ++n)
        scaleSwr->SetText(n, link::FormatFixed(1 + 0.25 * (n - 1), 2, QLatin1Char('.')));
    RzMeter_Fwd = new widgets::BarMeter(panel);
    RzMeter_Ref = new widgets::BarMeter(panel);
    RzMeter_RefS = new widgets::BarMeter(panel);
    RzMeter_SWR = new widgets::BarMeter(panel);
    const std::pair<widgets::ScaleColumn*, widgets::BarMeter*> columns[] = {
        {ScaleF, RzMeter_Fwd}, {ScaleR, RzMeter_Ref}, {ScaleRS, RzMeter_RefS}, {scaleSwr, RzMeter_SWR}};
    const char* meterNames[] = {"RzMeter_Fwd", "RzMeter_Ref", "RzMeter_RefS", "RzMeter_SWR"};
    const char* captions[] = {"Forward", "Reflected", "Reflected (fine tune)", "SWR"};
    // The three arrays run in step, so a new column needs an entry in each of them and a higher
    // loop limit. Column c takes grid columns 2c and 2c + 1, the scale at the left and the bar at
    // the right; SWR, with c = 3, takes 6 and 7. The caption spans both.
    for (int c = 0; c < 4; ++c) {
        columns[c].second->setObjectName(QLatin1String(meterNames[c]));
        grid->addWidget(columns[c].first, 0, 2 * c, Qt::AlignRight);
        grid->addWidget(columns[c].second, 0, 2 * c + 1, Qt::AlignLeft);
        auto* caption = MakeLabel(QString(), QLatin1String(captions[c]), kBlue, true, panel);
        // A long caption such as the fine-tune one wraps within the fixed width instead of pushing
        // the columns apart.
        caption->setWordWrap(true);
        caption->setFixedWidth(90);
        grid->addWidget(caption, 2, 2 * c, 1, 2, Qt::AlignHCenter | Qt::AlignTop);
    }
}

// The value labels and the two LED counters.
void TfrmMain::BuildReadouts(QWidget* panel, QGridLayout* grid) {
    RzLabel_Wfwd = MakeLabel("RzLabel_Wfwd", QString(), kMaroon, true, panel);
    RzLabel_Wref = MakeLabel("RzLabel_Wref", QString(), kMaroon, true, panel);
    RzLabel_swr = MakeLabel("RzLabel_swr", QString(), kMaroon, true, panel);
    // The readouts use the same pairs of grid columns as the bars: 0 for forward, 2 for reflected,
    // 6 for SWR. Columns 4 and 5, the fine-tune bar's, get no readout. Row 2 is left to the
    // captions.
    grid->addWidget(RzLabel_Wfwd, 1, 0, 1, 2);
    grid->addWidget(RzLabel_Wref, 1, 2, 1, 2);
    grid->addWidget(RzLabel_swr, 1, 6, 1, 2);
    RzLEDDisplay_ADfwd = new widgets::LedCounter(panel);
    RzLEDDisplay_ADfwd->setObjectName(QStringLiteral("RzLEDDisplay_ADfwd"));
    RzLEDDisplay_ADref = new widgets::LedCounter(panel);
    RzLEDDisplay_ADref->setObjectName(QStringLiteral("RzLEDDisplay_ADref"));
    grid->addWidget(RzLEDDisplay_ADfwd, 3, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(RzLEDDisplay_ADref, 3, 2, 1, 2, Qt::AlignHCenter);
    grid->addWidget(MakeLabel(QString(), "ADC", kBlue, true, panel), 4, 0, 1, 2);
    grid->addWidget(MakeLabel(QString(), "ADC", kBlue, true, panel), 4, 2, 1, 2);
    // Fixed sizes: a new reading repaints the label without laying out the
    // window again, and nothing jumps when a label empties.
    // Wide enough for the longest text a 32-bit table gives ("-21474800.00 W").
    for (QLabel* l : {RzLabel_Wfwd, RzLabel_Wref, RzLabel_swr}) {
        l->setAutoFillBackground(true); // opaque: the panel beneath is not repainted
        // Measured with the label's own font, which MakeLabel has already made bold; the window's
        // regular font would usually give too small a width.
        l->setFixedSize(l->fontMetrics().horizontalAdvance(QStringLiteral("-88888888.88 W")) + 8,
                        l->fontMetrics().height() + 4);
    }
}

QWidget* TfrmMain::BuildMeterPanel() {
    auto* central = new QWidget(this);
    auto* panel = new QFrame(central);
    panel->setObjectName(QStringLiteral("RzPanel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);

    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(2);
    BuildMeterColumns(panel, grid);
    BuildReadouts(panel, grid);

    RzLabel_FwdCalFile = MakeLabel("RzLabel_FwdCalFile", kFwdNotLoaded, kGreen, false, central);
    RzLabel_RefCalFile = MakeLabel("RzLabel_RefCalFile", kRefNotLoaded, kGreen, false, central);
    for (QLabel* l : {RzLabel_FwdCalFile, RzLabel_RefCalFile}) {
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The path alone is shortened to kCalFileLabelWidth, so the room for the prefix is added
        // here. The reflected prefix is measured for both lines, which makes them equally wide.
        l->setMinimumWidth(kCalFileLabelWidth + l->fontMetrics().horizontalAdvance("Reflected cal.: "));
    }
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addWidget(panel);
    layout->addWidget(RzLabel_FwdCalFile);
    layout->addWidget(RzLabel_RefCalFile);
    return central;
}

void TfrmMain::BuildStatusBar() {
    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("RzStatusBar1"));
    bar->setSizeGripEnabled(false);
    RzStatusPane_left = new QLabel(bar);
    RzStatusPane_left->setObjectName(QStringLiteral("RzStatusPane_left"));
    // With a fixed size, a longer status text cannot widen the window, which follows its layout's
    // size.
    RzStatusPane_left->setFixedSize(266, RzStatusPane_left->fontMetrics().height() + 4);
    RzStatusPane_Middle = new QLabel(bar);
    RzStatusPane_Middle->setObjectName(QStringLiteral("RzStatusPane_Middle"));
    RzClockStatus1 = new widgets::ClockPane(bar);
    RzClockStatus1->setObjectName(QStringLiteral("RzClockStatus1"));
    // At least 122 pixels, but never less than the minimum the clock has set for itself.
    RzClockStatus1->setMinimumWidth(std::max(122, RzClockStatus1->minimumWidth()));
    bar->addWidget(RzStatusPane_left);
    // The stretch of 1 gives the middle pane all the width the other items leave over.
    bar->addWidget(RzStatusPane_Middle, 1);
    bar->addPermanentWidget(RzClockStatus1);
}

QString TfrmMain::CalFileText(const QString& prefix, const QString& path) const {
    // The path is measured in the window's font and the prefix is not counted, which matches the
    // minimum width BuildMeterPanel gives the labels.
    const QFontMetrics metrics(font());
    return prefix + ShortenPath(QDir::toNativeSeparators(path), kCalFileLabelWidth,
                                [&](const QString& s) { return metrics.horizontalAdvance(s); });
}

void TfrmMain::LoadCalibrationFiles() {
    // The reading comes first and fills the record; its result then chooses the text. A failure
    // shows only in the label, without a message box.
    RzLabel_FwdCalFile->setText(ReadCalibrationFile(settings_.fwdcalfile, FwdCal)
                                    ? CalFileText(QStringLiteral("   Forward cal.: "), settings_.fwdcalfile)
                                    : kFwdNotLoaded);
    RzLabel_RefCalFile->setText(ReadCalibrationFile(settings_.refcalfile, RefCal)
                                    ? CalFileText(QStringLiteral("Reflected cal.: "), settings_.refcalfile)
                                    : kRefNotLoaded);
    // The poller gets the pair after both files have been read, never one new record beside an old
    // one. Without this call it would not be told of the newly loaded calibrations.
    Poller.SetCalibrations(FwdCal, RefCal);
}

void TfrmMain::UpdateScaleLabels() {
    // The full qualification is needed: inside this method the plain name would find the member
    // function, which takes no arguments. Scale labels count from 1 and the texts from 0, so label
    // 12 takes text 11.
    const link::ScaleLabelTexts texts = merlow::link::UpdateScaleLabels(FwdCal, RefCal, decimalSeparator_);
    for (int n = 1; n <= 12; ++n) {
        ScaleF->SetText(n, texts.F[n - 1]);
        ScaleR->SetText(n, texts.R[n - 1]);
        ScaleRS->SetText(n, texts.RS[n - 1]);
    }
}

// A view that comes within the refresh time of the last one shown waits
// for the rest of it; the timer runs only then, so a steady stream of
// readings wakes the window no more than the readings do.
void TfrmMain::ShowView(const link::MeterView& view) {
    // The view is stored before the timer is looked at. If a refresh is already waiting, the timer
    // will show this newer view and the one it replaces is never drawn.
    pendingView_ = view;
    viewPending_ = true;
    if (displayRefresh_.isActive())
        return;
    // Before the first view lastApplied_ is not valid, and the full refresh time counts as passed,
    // so that view is drawn at once. With a refresh time of 50 ms, a view coming 20 ms after the
    // last one drawn waits another 30 ms.
    const qint64 since = lastApplied_.isValid() ? lastApplied_.elapsed() : kDisplayRefreshMs;
    if (since >= kDisplayRefreshMs)
        ApplyView();
    else
        displayRefresh_.start(static_cast<int>(kDisplayRefreshMs - since));
}

void TfrmMain::ApplyView() {
    if (!viewPending_)
        return;
    // Cleared so that a Delivered signal following a timer's refresh does not draw the same view
    // twice. The clock restarts here too, because the next wait is counted from this drawing.
    viewPending_ = false;
    lastApplied_.start();
    const link::MeterView& view = pendingView_;
    RzLabel_Wfwd->setText(view.Wfwd);
    RzLabel_Wref->setText(view.Wref);
    RzLabel_swr->setText(view.swr);
    RzLEDDisplay_ADfwd->SetText(view.ADfwd);
    RzLEDDisplay_ADref->SetText(view.ADref);
    RzMeter_Fwd->SetLevel(view.Bars[link::BarFwd]);
    RzMeter_Ref->SetLevel(view.Bars[link::BarRef]);
    RzMeter_RefS->SetLevel(view.Bars[link::BarRefS]);
    RzMeter_SWR->SetLevel(view.Bars[link::BarSwr]);
}

void TfrmMain::ResetDisplay() {
    // The blank view takes the same path as a reading, so it may wait for the refresh timer, and a
    // poll that arrives meanwhile replaces it. Only the display is blanked: lastPoll_ keeps its
    // outcome.
    link::MeterView view;
    link::BlankMeterView(view);
    ShowView(view);
}

void TfrmMain::ShowPoll(const link::PollOutcome& outcome) {
    // This runs for each poll, so it only stores. After three polls in one hand-over, the view of
    // the third is the one that the Delivered handler passes on.
    lastPoll_ = outcome;
    pendingView_ = outcome.View;
    viewPending_ = true;
    // The status is not left to the delayed view: a change reported by an earlier poll of a
    // hand-over would be lost once a later poll replaced it.
    if (outcome.StatusChanged)
        RzStatusPane_left->setText(outcome.Status);
}

// The poller has reset the link already; the box shows the port's own error
// text, and the status pane says the port is waited for. The port is tried
// again only once the box is closed.
void TfrmMain::ShowPortFailure(const QString& errorText) {
    SetPaneStyle(RzStatusPane_left, Qt::red, false);
    // The box runs an event loop of its own, so signals still arrive while it is open. Pausing the
    // poller keeps further failures from stacking boxes on this one. Each Suspend needs its
    // Resume, or polling stays stopped.
    Poller.Suspend();
    ShowMessage({kMessageTitle, errorText, MessageIcon::Error, MessageButtons::Ok});
    Poller.Resume();
}

void TfrmMain::ShowPortInUse() {
    // Undoes all that a failed opening or a lost port leaves behind: the disabled menu, the red
    // status and the struck-out port name. It serves both a first opening and a port that came
    // back by itself.
    Menu_Calibration->setEnabled(true);
    SetPaneStyle(RzStatusPane_left, Qt::black, false);
    SetPaneStyle(RzStatusPane_Middle, Qt::black, false);
}

// The port opens on the serial worker's thread; ShowPortOpened follows.
void TfrmMain::SetComPort() {
    // The result arrives later and does not carry the port's name, so the name is kept for the
    // error text. The pane shows it straight away in its present look; the result then decides the
    // colour.
    openingPort_ = settings_.comport;
    RzStatusPane_Middle->setText(openingPort_);
    Poller.OpenPort(openingPort_);
}

void TfrmMain::ShowPortOpened(bool opened, const QString& reason, const QString& hint) {
    if (opened) {
        ShowPortInUse();
        return;
    }
    const QString& name = openingPort_;
    // The menu stays disabled until a port opens, either after another choice in the port dialog
    // or when the worker reports the port reopened.
    Menu_Calibration->setEnabled(false);
    RzStatusPane_left->setText(QStringLiteral("Invalid serial port selection!"));
    SetPaneStyle(RzStatusPane_left, Qt::red, false);
    QString text = QStringLiteral("Failed to open serial port ") + name +
                   QStringLiteral("\r\nThis port may not exist on you computer -  If so please "
                                  "select another.\r\n    Press OK:");
    // The system's word (busy, no permission, no such device) tells which.
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    if (!hint.isEmpty())
        text += QStringLiteral("\r\n") + hint;
    ShowMessage({kMessageTitle, text, MessageIcon::Error, MessageButtons::Ok});
    // The name stays in the pane, red and struck out, to show which port was asked for but is not
    // in use. ShowPortInUse clears this look.
    SetPaneStyle(RzStatusPane_Middle, Qt::red, true);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    // A window can be shown many times, but the start-up work below must run once: a second run
    // would move the window back to its stored place and open the port again.
    shown_ = true;
    SetX11WindowClass(this, "merlow", "TfrmMain");
    AboutBox->SetVersion(ProgramVersion);
    // The port and the temporary folder wait for the timer, so the window is already up when
    // either of them has an error to show.
    Timer_Startup.start();
    move(settings_.mainformleft, settings_.mainformtop);
}

// The stored place is the frame's (closeEvent takes x() and y()). Placed
// before a window manager has framed it, the window's client area goes
// there, and the window comes up lower by its title bar, to be stored higher
// at every run: once the frame is known, the frame goes there.
void TfrmMain::PlaceFrameAsStored() {
    const QPoint place(settings_.mainformleft, settings_.mainformtop);
    if (frameGeometry().topLeft() != place)
        move(place);
}

void TfrmMain::Timer_StartupTimer() {
    // The timer repeats, so it is stopped first: a message box below runs an event loop in which
    // it would otherwise fire again and repeat the start-up.
    Timer_Startup.stop();
    PlaceFrameAsStored();
    tempFolder_ = TempFolderLocation();
    // An empty text means the folder is there. After a failure start-up continues with the same
    // folder name, so the summary's file name is still formed and the port is still opened.
    if (const QString why = CreateFolder(tempFolder_); !why.isEmpty())
        ShowMessage({kMessageTitle, TempFolderFailedText(tempFolder_, why), MessageIcon::Warning,
                     MessageButtons::Ok});
    summaryTempFile_ = SummaryTempFileName(tempFolder_, QTime::currentTime());
    // Comes last, and returns before the port is open; success or failure is handled in
    // ShowPortOpened.
    SetComPort();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // x() and y() include the window's frame, as move() does, so the place read back at the next
    // start is the same point.
    settings_.mainformleft = x();
    settings_.mainformtop = y();
    SayIfFailed(WriteWindowPlaces(settings_));
    HtmlHelp.Close();
    // The window closes even when its place could not be saved; the warning has been shown by
    // then.
    event->accept();
}

// The editor gets its file setting and place, and hands them back changed.
void TfrmMain::OpenCalibrationEditor(calibration::CalDirection direction) {
    ResetDisplay();
    // A reference, so that the assignment further down changes the setting of the chosen direction
    // itself.
    QString& file = direction == calibration::CalDirection::Forward ? settings_.fwdcalfile : settings_.refcalfile;
    const calibration::CalEditorSettings given{file, settings_.calformleft, settings_.calformtop};
    {
        // The block ends the editor's life before the files are loaded again below. What it hands
        // back is therefore taken out while it still exists.
        calibration::CalibrationEditor editor(*this, direction, given, this);
        editor.Prepare();
        editor.exec();
        const calibration::CalEditorSettings back = editor.Session().Settings;
        settings_.calformleft = back.Left;
        settings_.calformtop = back.Top;
        SayIfFailed(WriteWindowPlaces(settings_));
        // The window's place is stored after every visit, but the other settings are written only
        // when a different file was chosen.
        if (back.CalFile != given.CalFile) {
            file = back.CalFile;
            SayIfFailed(WriteSettings(settings_));
        }
    }
    // Loaded again even when the path is unchanged, since the file's contents may have been
    // edited. The scale labels are worked out from the records and so must follow.
    LoadCalibrationFiles();
    UpdateScaleLabels();
}

void TfrmMain::Menu_ForwardcalibrationClick() { OpenCalibrationEditor(calibration::CalDirection::Forward); }
void TfrmMain::Menu_ReflectedCalibrationClick() { OpenCalibrationEditor(calibration::CalDirection::Reflected); }

void TfrmMain::Menu_CalSummaryClick() {
    summary::SummaryEditorSettings settings;
    settings.Place = QRect(settings_.summformleft, settings_.summformtop, settings_.summformwidth, settings_.summformheight);
    settings.PrintInColor = settings_.PrintInColor;
    settings.TempFile = summaryTempFile_;
    // Print settings are read and written by their own functions under the summary's profile,
    // apart from settings_, while the export settings are a part of settings_.
    ReadPrintSettings(PrintProfile::Summary, settings.Print);
    settings.Export = settings_.SummaryExport;
    settings.Forward = FwdCal;
    settings.Reflected = RefCal;
    summary::SummaryEditor editor(settings, HtmlHelp, this);
    editor.PrepareSummary();
    editor.exec();
    // The editor's closing place is read after exec() returns and is stored whether or not
    // anything else was changed.
    settings_.summformleft = editor.ClosedPlace.x();
    settings_.summformtop = editor.ClosedPlace.y();
    settings_.summformwidth = editor.ClosedPlace.width();
    settings_.summformheight = editor.ClosedPlace.height();
    SayIfFailed(WriteWindowPlaces(settings_));
    // Both kept values are optional. One that is not set leaves what is stored untouched.
    if (editor.KeptPrintSettings)
        SayIfFailed(WritePrintSettings(PrintProfile::Summary, *editor.KeptPrintSettings));
    if (editor.KeptExportSettings) {
        settings_.SummaryExport = *editor.KeptExportSettings;
        SayIfFailed(WriteSettings(settings_));
    }
}

void TfrmMain::Menu_comselClick() {
    // The choice is taken out of the dialog before the dialog goes, so it is gone by the time the
    // port is opened. An unset value means that nothing was chosen.
    std::optional<QString> chosen;
    {
        link::PortDialog dialog(settings_.comport, this);
        dialog.SelectCurrentPort();
        dialog.exec();
        chosen = dialog.ChosenPort;
    }
    // Cancelled, the same port is opened afresh.
    if (chosen)
        ChangePort(*chosen);
    else
        SetComPort();
}

void TfrmMain::ChangePort(const QString& name) {
    // The setting must change before SetComPort, which takes the name from it. If saving fails,
    // the user is told and the port is opened all the same, for this run.
    settings_.comport = name;
    SayIfFailed(WriteSettings(settings_));
    SetComPort();
}

// Polling pauses while the update window is open: the update may end the
// program. It goes on afterwards only where the port is in use.
void TfrmMain::Internetupdates1Click() {
    Poller.Suspend();
    {
        // Before the start-up timer has named the temporary folder the
        // download must still land there, never in the root folder.
        const QString folder = tempFolder_.isEmpty() ? TempFolderLocation() : tempFolder_;
        // The start-up work may not have made the folder yet, so it is made here before the update
        // window is given it.
        CreateFolder(folder);
        TfrmUpdate window(folder, SystemUpdateServices(), HtmlHelp, this);
        window.PrepareUpdate();
        window.exec();
    }
    Poller.Resume();
}

void TfrmMain::Help2Click() {
    // The summary and update windows are handed this same help object, so the main help file is
    // set again before its page is asked for.
    HtmlHelp.SetChmFile(DataFolder() + help::kMainHelpFile);
    HtmlHelp.ShowContext(help::kHelpMainWindow);
}

// The box is made once in the constructor and shown again each time.
void TfrmMain::About1Click() { AboutBox->exec(); }

} // namespace merlow
