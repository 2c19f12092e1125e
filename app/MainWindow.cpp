#include "app/MainWindow.h"

#include "app/About.h"
#include "app/StatusLine.h"
#include "app/WindowClass.h"
#include "base/ProgramFolders.h"
#include "base/Messages.h"
#include "base/ShortenPath.h"
#include "calibration/CalibrationEditor.h"
#include "calibration/CalibrationSetsWindow.h"
#include "calibration/RecordUpload.h"
#include "calibration/UploadProgressWindow.h"
#include "calibration/UploadHistoryWindow.h"
#include "link/PortDialog.h"
#include "readings/LogControl.h"
#include "readings/ReplayControl.h"
#include "readings/AlarmDisplayDialog.h"
#include "readings/AlarmStrip.h"
#include "readings/BenchReadouts.h"
#include "readings/HistoryWindow.h"
#include "publish/PublishControl.h"
#include "radio/Bands.h"
#include "radio/RadioControl.h"
#include "summary/SummaryEditor.h"
#include "config/ProgramSettings.h"
#include "update/UpdateWindow.h"
#include "widgets/BarMeter.h"
#include "widgets/ClockPane.h"
#include "widgets/LedCounter.h"
#include "widgets/ScaleColumn.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QApplication>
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

namespace merlow::app {
namespace {

const QString kFwdNotLoaded = QStringLiteral("Forward calibration file not loaded");
const QString kRefNotLoaded = QStringLiteral("Reflected calibration file not loaded");
const QColor kMaroon(128, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);

// Colour and weight through palette and font: style sheets would cost a
// style-sheet pass on every repaint of the live labels.
void SetLabelLook(QLabel* label, const QColor& colour, bool bold, bool struckOut) {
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

void SetPaneStyle(QLabel* pane, const QColor& colour, bool struckOut) {
    SetLabelLook(pane, colour, false, struckOut);
}

// Window places beyond the primary screen are pulled back onto it.
std::optional<QSize> PrimaryScreenSize() {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return std::nullopt;
}

} // namespace

using config::Stored;

MainWindow::MainWindow(MainWindowServices services, const MessageHandler& messages, QWidget* parent)
    : QMainWindow(parent), serialWorker_(port_, services.timing), htmlHelp_(this), messages_(messages),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral(" MERLOW"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    decimalSeparator_ = link::UserDecimalSeparator();
    // The status bar holds the link, the port and the clock; the log and the
    // publishing show on a line of their own above it, while they run.
    setStatusBar(new StatusLine(false, this));
    benchLine_ = new StatusLine(true, this);
    benchLine_->setObjectName(QStringLiteral("BenchStatusLine"));
    // The polls become readings in one place. The display follows what the
    // source shows (a replay while one plays); the log, the history and the
    // publishing take the module's readings only.
    connect(&serialWorker_, &link::SerialWorker::Polled, &readings_, &readings::ReadingSource::TakeLive);
    connect(&serialWorker_, &link::SerialWorker::Delivered, &readings_, &readings::ReadingSource::LiveDelivered);
    replay_ = new readings::ReplayControl(readings_, messages_, this);
    log_ = new readings::LogControl(settings_.Bench, messages_, benchLine_, this);
    connect(&readings_, &readings::ReadingSource::Live, log_, &readings::LogControl::Add);
    // A replay's recorded times would start the history afresh.
    connect(&readings_, &readings::ReadingSource::Live, this, [this](const readings::Reading& reading) {
        if (const auto point = readings::HistoryPointOf(reading))
            history_.Append(*point);
    });
    connect(log_, &readings::LogControl::SettingsChanged, this, [this] { Store(Stored::Choices); });
    publish_ = new publish::PublishControl(messages_, benchLine_, this);
    connect(&readings_, &readings::ReadingSource::Live, publish_, &publish::PublishControl::Take);
    connect(publish_, &publish::PublishControl::SettingsChanged, this, [this](const publish::PublishSettings& chosen) {
        settings_.Publish = chosen;
        Store(Stored::Choices);
    });
    radio_ = new radio::RadioControl(benchLine_, this);
    connect(radio_, &radio::RadioControl::SettingsChanged, this, [this](const radio::RadioSettings& chosen) {
        settings_.Radio = chosen;
        Store(Stored::Choices);
    });
    connect(radio_, &radio::RadioControl::UseSet, this, &MainWindow::UseCalibrationSet);
    connect(radio_, &radio::RadioControl::Frequency, &readings_, &readings::ReadingSource::SetFrequency);
    // A trip of the alarm may unkey the radio at once; the strip says so.
    connect(&readings_, &readings::ReadingSource::Live, this, [this](const readings::Reading& reading) {
        if (!reading.Alarm.Tripped || !settings_.Radio.UnkeyOnAlarm || !radio_->Following())
            return;
        radio_->Unkey();
        bench_->Strip()->SetNote(QStringLiteral("Unkeying the radio\u2026"));
    });
    connect(&readings_, &readings::ReadingSource::Live, this, [this](const readings::Reading& reading) {
        if (reading.DataOk())
            radio_->TakeForwardWatts(reading.Values.FwdWatts, settings_.Bench.AlarmArmWatts);
    });
    connect(radio_, &radio::RadioControl::UploadSet, this, &MainWindow::UploadCalibrationSet);
    // The band left while its upload waits to begin: the upload is called off.
    connect(radio_, &radio::RadioControl::UploadCalledOff, this, [] {
        if (auto* upload = qobject_cast<calibration::UploadProgressWindow*>(QApplication::activeModalWidget()))
            static_cast<QDialog*>(upload)->reject(); // as its Cancel: only before the first byte
    });
    connect(radio_, &radio::RadioControl::Unkeyed, this, [this](bool done, const QString& why) {
        bench_->Strip()->SetNote(done ? QStringLiteral("The radio was unkeyed.")
                                      : QStringLiteral("The radio was not unkeyed: ") + why);
    });
    connect(&readings_, &readings::ReadingSource::Shown, this, &MainWindow::ShowPoll);
    // Polls come several to a hand-over: only the newest of them is shown.
    connect(&readings_, &readings::ReadingSource::ShownDelivered, this, [this] {
        if (viewPending_)
            ShowReading(pendingReading_);
    });
    connect(&serialWorker_, &link::SerialWorker::PortFailed, this, &MainWindow::ShowPortFailure);
    connect(&serialWorker_, &link::SerialWorker::PortReopened, this, &MainWindow::ShowPortInUse);
    connect(&serialWorker_, &link::SerialWorker::OpenFinished, this, &MainWindow::ShowPortOpened);
    displayRefresh_.setSingleShot(true);
    connect(&displayRefresh_, &QTimer::timeout, this, &MainWindow::ApplyView);
    startupTimer_.setInterval(200);
    connect(&startupTimer_, &QTimer::timeout, this, &MainWindow::OnStartupTimer);

    BuildMenu();
    setCentralWidget(BuildMeterPanel());
    BuildStatusBar();
    bench_->RedWhileLatched(swrLabel_, statusLeft_);
    connect(bench_, &readings::BenchReadouts::Acknowledged, &readings_, &readings::ReadingSource::AcknowledgeAlarm);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    aboutBox_ = new AboutBox(this);

    // The window built; now what it shows.
    ResetDisplay();
    htmlHelp_.SetChmFile(DataFolder() + help::kMainHelpFile);
    SayIfFailed(services_.store.Create());
    SayIfFailed(services_.store.Load(settings_, services_.screen ? services_.screen() : PrimaryScreenSize()));
    ApplyBenchSettings();
    history_.SetMinutes(settings_.Bench.HistoryMinutes);
    publish_->Apply(settings_.Publish);
    radio_->Apply(settings_.Radio);
    LoadCalibrationFiles();
    UpdateScaleLabels();
}

MainWindow::~MainWindow() = default;

void MainWindow::Store(config::Stored what) { SayIfFailed(services_.store.Save(settings_, what)); }

void MainWindow::SayIfFailed(const Result<>& done) {
    if (!done)
        messages_({kMessageTitle, done.error(), MessageIcon::Warning, MessageButtons::Ok});
}

void MainWindow::BuildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FI1"));
    file->addAction(log_->Action());
    file->addAction(replay_->Action());
    file->addSeparator();
    file->addAction(QStringLiteral("&Exit"), this, &QWidget::close)->setObjectName("Exit1");

    calibrationMenu_ = menuBar()->addMenu(QStringLiteral("&Calibration"));
    calibrationMenu_->setObjectName(QStringLiteral("Menu_Calibration"));
    calibrationMenu_->addAction(QStringLiteral("&Forward calibration"), this,
                                &MainWindow::OpenForwardCalibration)
        ->setObjectName("Menu_Forwardcalibration");
    calibrationMenu_->addAction(QStringLiteral("&Reflected calibration"), this,
                                &MainWindow::OpenReflectedCalibration)
        ->setObjectName("Menu_ReflectedCalibration");
    calibrationMenu_->addAction(QStringLiteral("&Calibration summary"), this, &MainWindow::OpenCalibrationSummary)
        ->setObjectName("Menu_CalSummary");
    calibrationMenu_->addSeparator();
    calibrationMenu_->addAction(QStringLiteral("Calibration &sets\u2026"), this, &MainWindow::OpenCalibrationSets)
        ->setObjectName("Menu_CalibrationSets");
    calibrationMenu_->addAction(QStringLiteral("&Upload history\u2026"), this, [this] {
        calibration::UploadHistoryWindow window(calibration::UploadHistory::UserFile(), messages_, this);
        window.exec();
    })->setObjectName("Menu_UploadHistory");

    QMenu* setup = menuBar()->addMenu(QStringLiteral("&Setup"));
    setup->setObjectName(QStringLiteral("Menu_Setup"));
    setup->addAction(QStringLiteral("&COM port"), this, &MainWindow::ChoosePort)
        ->setObjectName("Menu_comsel");
    setup->addAction(QStringLiteral("&Alarm and display\u2026"), this, &MainWindow::OpenAlarmAndDisplay)
        ->setObjectName("Menu_AlarmDisplay");
    setup->addAction(publish_->Action());
    setup->addAction(radio_->Action());

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("ools1"));
    tools->addAction(QStringLiteral("&Internet updates"), this, &MainWindow::OpenInternetUpdates)
        ->setObjectName("Internetupdates1");

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("Menu_View"));
    view->addAction(QStringLiteral("&History\u2026"), this, &MainWindow::ShowHistory)->setObjectName("Menu_History");

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Menu_Help"));
    help->addAction(QStringLiteral("&Help"), this, &MainWindow::ShowHelp)->setObjectName("Help2");
    help->addAction(QStringLiteral("&About"), this, &MainWindow::ShowAbout)->setObjectName("About1");
}

// The four scale-and-bar columns with their captions.
void MainWindow::BuildMeterColumns(QWidget* panel, QGridLayout* grid) {
    // Wide enough for the longest text a 32-bit watts-per-LED gives, so no
    // label shows a number cut at its left.
    const int scaleWidth = std::max(46, fontMetrics().horizontalAdvance(QStringLiteral("-888888888.8")) + 6);
    fwdScale_ = new widgets::ScaleColumn(QStringLiteral("RzLabel_F"), scaleWidth, panel);
    refScale_ = new widgets::ScaleColumn(QStringLiteral("RzLabel_R"), scaleWidth, panel);
    refFineScale_ = new widgets::ScaleColumn(QStringLiteral("RzLabel_RS"), scaleWidth, panel);
    auto* scaleSwr = new widgets::ScaleColumn(QStringLiteral("RzLabel"), 46, panel);
    for (int n = 1; n <= 12; ++n)
        scaleSwr->SetText(n, link::FormatFixed(1 + 0.25 * (n - 1), 2, QLatin1Char('.')));
    fwdMeter_ = new widgets::BarMeter(panel);
    refMeter_ = new widgets::BarMeter(panel);
    refFineMeter_ = new widgets::BarMeter(panel);
    swrMeter_ = new widgets::BarMeter(panel);
    const std::pair<widgets::ScaleColumn*, widgets::BarMeter*> columns[] = {
        {fwdScale_, fwdMeter_}, {refScale_, refMeter_}, {refFineScale_, refFineMeter_}, {scaleSwr, swrMeter_}};
    const char* meterNames[] = {"RzMeter_Fwd", "RzMeter_Ref", "RzMeter_RefS", "RzMeter_SWR"};
    const char* captions[] = {"Forward", "Reflected", "Reflected (fine tune)", "SWR"};
    for (int c = 0; c < 4; ++c) {
        columns[c].second->setObjectName(QLatin1String(meterNames[c]));
        grid->addWidget(columns[c].first, 0, 2 * c, Qt::AlignRight);
        grid->addWidget(columns[c].second, 0, 2 * c + 1, Qt::AlignLeft);
        auto* caption = MakeLabel(QString(), QLatin1String(captions[c]), kBlue, true, panel);
        caption->setWordWrap(true);
        caption->setFixedWidth(90);
        grid->addWidget(caption, 2, 2 * c, 1, 2, Qt::AlignHCenter | Qt::AlignTop);
    }
}

// The value labels and the two LED counters.
void MainWindow::BuildReadouts(QWidget* panel, QGridLayout* grid) {
    fwdWattsLabel_ = MakeLabel("RzLabel_Wfwd", QString(), kMaroon, true, panel);
    refWattsLabel_ = MakeLabel("RzLabel_Wref", QString(), kMaroon, true, panel);
    swrLabel_ = MakeLabel("RzLabel_swr", QString(), kMaroon, true, panel);
    bench_ = new readings::BenchReadouts(decimalSeparator_, this);
    grid->addLayout(bench_->WithExtras(fwdWattsLabel_, readings::PowerDirection::Forward), 1, 0, 1, 2);
    grid->addLayout(bench_->WithExtras(refWattsLabel_, readings::PowerDirection::Reflected), 1, 2, 1, 2);
    grid->addWidget(swrLabel_, 1, 6, 1, 2, Qt::AlignHCenter | Qt::AlignTop); // level with the watts
    fwdAdcCounter_ = new widgets::LedCounter(panel);
    fwdAdcCounter_->setObjectName(QStringLiteral("RzLEDDisplay_ADfwd"));
    refAdcCounter_ = new widgets::LedCounter(panel);
    refAdcCounter_->setObjectName(QStringLiteral("RzLEDDisplay_ADref"));
    grid->addWidget(fwdAdcCounter_, 3, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(refAdcCounter_, 3, 2, 1, 2, Qt::AlignHCenter);
    grid->addWidget(MakeLabel(QString(), "ADC", kBlue, true, panel), 4, 0, 1, 2);
    grid->addWidget(MakeLabel(QString(), "ADC", kBlue, true, panel), 4, 2, 1, 2);
    // Fixed sizes: a new reading repaints the label without laying out the
    // window again, and nothing jumps when a label empties.
    // Wide enough for the longest text a 32-bit table gives ("-21474800.00 W").
    for (QLabel* l : {fwdWattsLabel_, refWattsLabel_, swrLabel_}) {
        l->setAutoFillBackground(true); // opaque: the panel beneath is not repainted
        l->setFixedSize(l->fontMetrics().horizontalAdvance(QStringLiteral("-88888888.88 W")) + 8,
                        l->fontMetrics().height() + 4);
    }
}

QWidget* MainWindow::BuildMeterPanel() {
    auto* central = new QWidget(this);
    auto* panel = new QFrame(central);
    panel->setObjectName(QStringLiteral("RzPanel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);

    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(2);
    BuildMeterColumns(panel, grid);
    BuildReadouts(panel, grid);

    fwdCalFileLabel_ = MakeLabel("RzLabel_FwdCalFile", kFwdNotLoaded, kGreen, false, central);
    refCalFileLabel_ = MakeLabel("RzLabel_RefCalFile", kRefNotLoaded, kGreen, false, central);
    for (QLabel* l : {fwdCalFileLabel_, refCalFileLabel_}) {
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setMinimumWidth(kCalFileLabelWidth + l->fontMetrics().horizontalAdvance("Reflected cal.: "));
    }
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addWidget(panel);
    layout->addWidget(bench_->Strip());
    layout->addWidget(fwdCalFileLabel_);
    layout->addWidget(refCalFileLabel_);
    layout->addWidget(benchLine_);
    return central;
}

void MainWindow::BuildStatusBar() {
    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("RzStatusBar1"));
    statusLeft_ = new QLabel(bar);
    statusLeft_->setObjectName(QStringLiteral("RzStatusPane_left"));
    statusLeft_->setFixedSize(266, statusLeft_->fontMetrics().height() + 4);
    statusMiddle_ = new QLabel(bar);
    statusMiddle_->setObjectName(QStringLiteral("RzStatusPane_Middle"));
    clock_ = new widgets::ClockPane(bar);
    clock_->setObjectName(QStringLiteral("RzClockStatus1"));
    clock_->setMinimumWidth(std::max(122, clock_->minimumWidth()));
    bar->addWidget(statusLeft_);
    bar->addWidget(statusMiddle_, 1);
    bar->addPermanentWidget(clock_);
}

QString MainWindow::CalFileText(const QString& prefix, const QString& path) const {
    const QFontMetrics metrics(font());
    return prefix + ShortenPath(QDir::toNativeSeparators(path), kCalFileLabelWidth,
                                [&](const QString& s) { return metrics.horizontalAdvance(s); });
}

void MainWindow::LoadCalibrationFiles() {
    fwdCalFileLabel_->setText(ReadCalibrationFile(settings_.fwdcalfile, fwdCal_)
                                    ? CalFileText(QStringLiteral("   Forward cal.: "), settings_.fwdcalfile)
                                    : kFwdNotLoaded);
    refCalFileLabel_->setText(ReadCalibrationFile(settings_.refcalfile, refCal_)
                                    ? CalFileText(QStringLiteral("Reflected cal.: "), settings_.refcalfile)
                                    : kRefNotLoaded);
    readings_.SetCalibrations(fwdCal_, refCal_);
    bench_->ResetPeaks();
}

void MainWindow::OpenCalibrationSets() {
    calibration::SetsWindowHost host;
    host.serial = &serialWorker_;
    host.forwardInUse = fwdCal_;
    host.reflectedInUse = refCal_;
    for (const radio::Band& band : radio::AmateurBands())
        host.bands.push_back({band.name, band.fromHz, band.toHz});
    host.use = [this](const calibration::CalibrationSet& set) { UseCalibrationSet(set); };
    calibration::CalibrationSetsWindow window(calibration::CalibrationSets::UserFolder(), host, messages_, this);
    window.exec();
}

// Upload on band change: both records of the band's set, one after the
// other; a set uploaded whole notes when. Not while another window is up.
void MainWindow::UploadCalibrationSet(const calibration::CalibrationSet& set) {
    if (QApplication::activeModalWidget() || !serialWorker_.PortOpen())
        return;
    const calibration::RecordUpload upload{serialWorker_, services_.uploadTiming,
                                           calibration::UploadHistory::UserFile(), messages_, this};
    if (!calibration::UploadRecord(upload, calibration::CalDirection::Forward, set.forward, set.name) ||
        !calibration::UploadRecord(upload, calibration::CalDirection::Reflected, set.reflected, set.name))
        return;
    calibration::CalibrationSets sets(calibration::CalibrationSets::UserFolder());
    calibration::CalibrationSet uploaded = set;
    uploaded.lastUpload = QDateTime::currentDateTimeUtc();
    if (const Result<> loaded = sets.Load(); loaded)
        SayIfFailed(sets.Replace(set.name, uploaded));
}

// Band follow: the set's pair converts from the next reading on, and the
// calibration labels name the set.
void MainWindow::UseCalibrationSet(const calibration::CalibrationSet& set) {
    fwdCal_ = set.forward;
    refCal_ = set.reflected;
    fwdCalFileLabel_->setText(QStringLiteral("   Forward cal.: set ") + set.name);
    refCalFileLabel_->setText(QStringLiteral("Reflected cal.: set ") + set.name);
    readings_.SetCalibrations(fwdCal_, refCal_);
    bench_->ResetPeaks();
    UpdateScaleLabels();
}

void MainWindow::UpdateScaleLabels() {
    const link::ScaleLabelTexts texts = merlow::link::UpdateScaleLabels(fwdCal_, refCal_, decimalSeparator_);
    for (int n = 1; n <= 12; ++n) {
        fwdScale_->SetText(n, texts.F[n - 1]);
        refScale_->SetText(n, texts.R[n - 1]);
        refFineScale_->SetText(n, texts.RS[n - 1]);
    }
}

// A reading that comes within the refresh time of the last one shown waits
// for the rest of it; the timer runs only then, so a steady stream of
// readings wakes the window no more than the readings do. Its texts are made
// only when it is shown.
void MainWindow::ShowReading(const readings::Reading& reading) {
    pendingReading_ = reading;
    viewPending_ = true;
    if (displayRefresh_.isActive())
        return;
    const qint64 since = lastApplied_.isValid() ? lastApplied_.elapsed() : kDisplayRefreshMs;
    if (since >= kDisplayRefreshMs)
        ApplyView();
    else
        displayRefresh_.start(static_cast<int>(kDisplayRefreshMs - since));
}

void MainWindow::ApplyView() {
    if (!viewPending_)
        return;
    viewPending_ = false;
    lastApplied_.start();
    const link::MeterView view = readings::MeterViewOf(pendingReading_, decimalSeparator_);
    fwdWattsLabel_->setText(view.FwdText);
    refWattsLabel_->setText(view.RefText);
    swrLabel_->setText(view.SwrText);
    fwdAdcCounter_->SetText(view.FwdAdcText);
    refAdcCounter_->SetText(view.RefAdcText);
    fwdMeter_->SetLevel(view.Bars[link::BarFwd]);
    refMeter_->SetLevel(view.Bars[link::BarRef]);
    refFineMeter_->SetLevel(view.Bars[link::BarRefS]);
    swrMeter_->SetLevel(view.Bars[link::BarSwr]);
    bench_->Show(view);
}

// Nothing read: blank bars, counters and figures.
void MainWindow::ResetDisplay() { ShowReading(readings::Reading()); }

void MainWindow::ShowPoll(const readings::Reading& reading) {
    lastShown_ = reading;
    bench_->Take(reading);
    pendingReading_ = reading;
    viewPending_ = true;
    if (reading.LinkChanged)
        statusLeft_->setText(readings::LinkStatusText(reading.Link));
}

// A box is about to hold the window: the reading-free view that came with
// the failure shows first, not after the box, or the last watts would stand
// beside it as if live.
void MainWindow::ShowPendingView() {
    if (viewPending_)
        ShowReading(pendingReading_);
}

// One history window, made when first asked for; its span goes into the
// settings at once.
void MainWindow::ShowHistory() {
    if (!historyWindow_) {
        historyWindow_ = new readings::HistoryWindow(history_, messages_, this);
        historyWindow_->SetPlace(settings_.Bench.HistoryPlace);
        connect(historyWindow_, &readings::HistoryWindow::MinutesChanged, this, [this](int minutes) {
            settings_.Bench.HistoryMinutes = minutes;
            Store(Stored::Choices);
        });
        connect(historyWindow_, &readings::HistoryWindow::PlaceChanged, this, [this](const QRect& place) {
            settings_.Bench.HistoryPlace = place;
            Store(Stored::Choices);
        });
    }
    historyWindow_->show();
    historyWindow_->raise();
    historyWindow_->activateWindow();
}

// The poller has reset the link already; the box shows the port's own error
// text, and the status pane says the port is waited for. The port is tried
// again only once the box is closed. A loss under an upload has had its box
// from the upload's window.
void MainWindow::ShowPortFailure(const QString& errorText, bool toldAlready) {
    ShowPendingView();
    SetPaneStyle(statusLeft_, Qt::red, false);
    if (toldAlready)
        return;
    serialWorker_.Suspend();
    messages_({kMessageTitle, errorText, MessageIcon::Error, MessageButtons::Ok});
    serialWorker_.Resume();
}

void MainWindow::ShowPortInUse() {
    calibrationMenu_->setEnabled(true);
    SetPaneStyle(statusLeft_, Qt::black, false);
    SetPaneStyle(statusMiddle_, Qt::black, false);
}

// The port opens on the serial worker's thread; ShowPortOpened follows.
void MainWindow::SetComPort() {
    openingPort_ = settings_.comport;
    statusMiddle_->setText(openingPort_);
    serialWorker_.OpenPort(openingPort_);
}

void MainWindow::ShowPortOpened(bool opened, const QString& reason, const QString& hint) {
    if (opened) {
        ShowPortInUse();
        return;
    }
    const QString& name = openingPort_;
    ShowPendingView();
    calibrationMenu_->setEnabled(false);
    statusLeft_->setText(link::kStatusPortInvalid);
    SetPaneStyle(statusLeft_, Qt::red, false);
    QString text = QStringLiteral("Failed to open serial port ") + name +
                   QStringLiteral("\r\nThis port may not exist on you computer -  If so please "
                                  "select another.\r\n    Press OK:");
    // The device the name leads to (COM3 is /dev/ttyS2) and the system's
    // word (busy, no permission, no such device) tell which.
    const QString device = link::SystemPortPath(name);
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + (device.isEmpty() ? reason : device + QStringLiteral(": ") + reason);
    if (!hint.isEmpty())
        text += QStringLiteral("\r\n") + hint;
    messages_({kMessageTitle, text, MessageIcon::Error, MessageButtons::Ok});
    SetPaneStyle(statusMiddle_, Qt::red, true);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    SetX11WindowClass(this, "merlow", "TfrmMain");
    aboutBox_->SetVersion(ProgramVersion);
    startupTimer_.start();
    move(settings_.mainformleft, settings_.mainformtop);
}

// The stored place is the frame's (closeEvent takes x() and y()). Placed
// before a window manager has framed it, the window's client area goes
// there, and the window comes up lower by its title bar, to be stored higher
// at every run: once the frame is known, the frame goes there.
void MainWindow::PlaceFrameAsStored() {
    const QPoint place(settings_.mainformleft, settings_.mainformtop);
    if (frameGeometry().topLeft() != place)
        move(place);
}

void MainWindow::OnStartupTimer() {
    startupTimer_.stop();
    PlaceFrameAsStored();
    tempFolder_ = TempFolderLocation();
    if (const Result<> made = CreateFolder(tempFolder_); !made)
        messages_({kMessageTitle, TempFolderFailedText(tempFolder_, made.error()), MessageIcon::Warning,
                     MessageButtons::Ok});
    summaryTempFile_ = SummaryTempFileName(tempFolder_, QTime::currentTime());
    SetComPort();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    settings_.mainformleft = x();
    settings_.mainformtop = y();
    Store(Stored::Places);
    if (historyWindow_ && historyWindow_->isVisible())
        historyWindow_->close(); // which stores its place
    htmlHelp_.Close();
    event->accept();
}

// The editor gets its file setting and place, and hands them back changed.
void MainWindow::OpenCalibrationEditor(calibration::CalDirection direction) {
    replay_->Stop(); // the editor takes the module's counts, never recorded ones
    ResetDisplay();
    QString& file = direction == calibration::CalDirection::Forward ? settings_.fwdcalfile : settings_.refcalfile;
    const calibration::CalEditorSettings given{file, settings_.calformleft, settings_.calformtop,
                                               settings_.Reference};
    {
        calibration::CalibrationEditor editor(*this, direction, given, messages_, this);
        editor.Prepare();
        editor.exec();
        const calibration::CalEditorSettings back = editor.Session().Settings;
        settings_.calformleft = back.Left;
        settings_.calformtop = back.Top;
        Store(Stored::Places);
        if (back.CalFile != given.CalFile || back.Reference != given.Reference) {
            file = back.CalFile;
            settings_.Reference = back.Reference;
            Store(Stored::Choices);
        }
    }
    LoadCalibrationFiles();
    UpdateScaleLabels();
}

void MainWindow::OpenForwardCalibration() { OpenCalibrationEditor(calibration::CalDirection::Forward); }
void MainWindow::OpenReflectedCalibration() { OpenCalibrationEditor(calibration::CalDirection::Reflected); }

void MainWindow::OpenCalibrationSummary() {
    summary::SummaryEditorSettings settings;
    settings.Place = QRect(settings_.summformleft, settings_.summformtop, settings_.summformwidth, settings_.summformheight);
    settings.PrintInColor = settings_.PrintInColor;
    settings.TempFile = summaryTempFile_;
    settings.Print = settings_.SummaryPrint;
    settings.Export = settings_.SummaryExport;
    settings.Forward = fwdCal_;
    settings.Reflected = refCal_;
    summary::SummaryEditor editor(settings, htmlHelp_, messages_, this);
    editor.PrepareSummary();
    editor.exec();
    settings_.summformleft = editor.ClosedPlace.x();
    settings_.summformtop = editor.ClosedPlace.y();
    settings_.summformwidth = editor.ClosedPlace.width();
    settings_.summformheight = editor.ClosedPlace.height();
    Store(Stored::Places);
    if (editor.KeptPrintSettings) {
        settings_.SummaryPrint = *editor.KeptPrintSettings;
        Store(Stored::SummaryPrint);
    }
    if (editor.KeptExportSettings) {
        settings_.SummaryExport = *editor.KeptExportSettings;
        Store(Stored::Choices);
    }
}

void MainWindow::ChoosePort() {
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

void MainWindow::ChangePort(const QString& name) {
    settings_.comport = name;
    Store(Stored::Choices);
    SetComPort();
}

// Polling pauses while the update window is open: the update may end the
// program. It goes on afterwards only where the port is in use.
void MainWindow::OpenInternetUpdates() {
    serialWorker_.Suspend();
    {
        // Before the start-up timer has named the temporary folder the
        // download must still land there, never in the root folder.
        const QString folder = tempFolder_.isEmpty() ? TempFolderLocation() : tempFolder_;
        // Said now: a download into no folder would fail with less to go on.
        if (const Result<> made = CreateFolder(folder); !made) {
            messages_({kMessageTitle, TempFolderFailedText(folder, made.error()), MessageIcon::Error,
                       MessageButtons::Ok});
            serialWorker_.Resume();
            return;
        }
        update::UpdateWindow window(folder, services_.update, htmlHelp_, messages_, this);
        window.PrepareUpdate();
        window.exec();
    }
    serialWorker_.Resume();
}

void MainWindow::ShowHelp() {
    htmlHelp_.SetChmFile(DataFolder() + help::kMainHelpFile);
    htmlHelp_.ShowContext(help::kHelpMainWindow);
}

void MainWindow::ShowAbout() { aboutBox_->exec(); }

void MainWindow::ApplyBenchSettings() {
    const readings::BenchSettings& bench = settings_.Bench;
    readings_.ConfigureAlarm(bench.AlarmOn, bench.AlarmSwr, bench.AlarmArmWatts);
    bench_->Apply(bench);
}

void MainWindow::OpenAlarmAndDisplay() {
    const std::optional<bool> unkey =
        settings_.Radio.Url.isEmpty() ? std::nullopt : std::optional<bool>(settings_.Radio.UnkeyOnAlarm);
    readings::AlarmDisplayDialog dialog(settings_.Bench, this, unkey);
    if (dialog.exec() != QDialog::Accepted)
        return;
    settings_.Bench = dialog.Chosen();
    settings_.Radio.UnkeyOnAlarm = dialog.UnkeyRadio().value_or(settings_.Radio.UnkeyOnAlarm);
    ApplyBenchSettings();
    Store(Stored::Choices);
}

} // namespace merlow::app
