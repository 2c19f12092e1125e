/*
 * Lets a menu command start and stop a log of the readings and shows its state on the status bar.
 * The command leads to Choose(), which hands a file to Start(), or to Stop() while logging. log_
 * is what the rest follows: it is set only once a log has started, Add() passes polls on while it
 * is set, and a timer calls ShowState(), which also ends a log that has failed.
 */
#include "readings/LogControl.h"

#include "base/ProgramFolders.h"
#include "readings/ReadingLog.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

namespace merlow::readings {
namespace {

constexpr int kStatusRefreshMs = 1000; // the size on the status bar moves no faster
constexpr int kStatusItemWidth = 200;

// "950 B", "12.3 kB", "100.0 MB": the units the size limit is set in.
QString SizeText(qint64 bytes) {
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" B");
    const char* units[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000;
    int unit = 0;
    for (; value >= 1000 && unit < 3; ++unit)
        value /= 1000;
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace

LogControl::LogControl(BenchSettings& bench, const MessageHandler& messages, QStatusBar* statusBar, QWidget* window)
    : QObject(window), bench_(bench), messages_(messages), statusBar_(statusBar), window_(window),
      action_(new QAction(QStringLiteral("&Log readings\u2026"), this)) {
    action_->setObjectName(QStringLiteral("Menu_LogReadings"));
    action_->setCheckable(true);
    // triggered comes from the user's choice and not from setChecked(), so the ticking and
    // unticking below does not call this again.
    connect(action_, &QAction::triggered, this, [this] { Logging() ? Stop() : Choose(); });
    refresh_.setInterval(kStatusRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &LogControl::ShowState);
}

// Here rather than in the header, where ReadingLog is only declared: unique_ptr needs the whole
// type to delete it.
LogControl::~LogControl() = default;

void LogControl::Choose() {
    // Choosing the command has ticked it already; it is to stay unticked unless Start() succeeds.
    action_->setChecked(false);
    const QString folder = bench_.LogFolder.isEmpty() ? DefaultReadingsFolder() : bench_.LogFolder;
    // Where the dialog starts; one that cannot be made leaves it to start elsewhere.
    static_cast<void>(CreateFolder(folder));
    const QString name = QStringLiteral("readings-%1.csv")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QFileDialog dialog(window_, QStringLiteral("Log readings"), folder,
                       QStringLiteral("CSV files (*.csv);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QDir(folder).filePath(name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().value(0);
    const QString chosenFolder = QFileInfo(path).absolutePath();
    // Kept before logging is tried, so the folder is remembered even if the file cannot be made.
    if (chosenFolder != bench_.LogFolder) {
        bench_.LogFolder = chosenFolder;
        emit SettingsChanged();
    }
    Start(path);
}

bool LogControl::Start(const QString& path) {
    // Ends a running log first: after a failure here nothing is being logged, not even to the
    // former file.
    Stop();
    // In steps of 1000 as in SizeText(), so a limit of 100 reads as 100.0 MB there; a setting
    // below 1 counts as 1.
    const qint64 limit = std::max<qint64>(1, bench_.LogMaxMegabytes) * 1000 * 1000;
    auto log = std::make_unique<ReadingLog>(path, limit);
    if (const Result<> started = log->Start(); !started) {
        messages_({kMessageTitle, QStringLiteral("Logging not started: ") + started.error(), MessageIcon::Error,
                   MessageButtons::Ok});
        return false;
    }
    log_ = std::move(log);
    if (!item_) {
        item_ = new QLabel(statusBar_);
        item_->setObjectName(QStringLiteral("LogStatus"));
        // A fixed width: the text changes every second and the window keeps its size.
        item_->setFixedWidth(kStatusItemWidth);
        statusBar_->addWidget(item_); // beside the clock, after the stretching pane
    }
    action_->setChecked(true);
    ShowState();
    item_->show();
    refresh_.start();
    return true;
}

void LogControl::Stop() {
    refresh_.stop();
    action_->setChecked(false);
    if (item_)
        item_->hide();
    if (!log_)
        return;
    // A failure while the last rows went out is said as one while logging.
    const Result<> stopped = log_->Stop();
    // Gone before the message, so that a poll arriving while it is being shown finds no log.
    log_.reset();
    if (!stopped)
        messages_({kMessageTitle, QStringLiteral("Logging stopped: ") + stopped.error(), MessageIcon::Error,
                   MessageButtons::Ok});
}

void LogControl::Add(const Reading& reading) {
    if (log_)
        log_->Add(reading);
}

void LogControl::ShowState() {
    if (!log_)
        return;
    // A failure of the log is noticed here, at the next refresh, and ended through Stop().
    if (!log_->Error().isEmpty()) {
        Stop();
        return;
    }
    const QString name = QFileInfo(log_->FileName()).fileName();
    const QString text = QStringLiteral("Log: %1  %2").arg(name, SizeText(log_->FileSize()));
    // Cut in the middle: the size at the end stays readable when the name is long.
    item_->setText(item_->fontMetrics().elidedText(text, Qt::ElideMiddle, kStatusItemWidth - 4));
    item_->setToolTip(log_->FileName());
}

} // namespace merlow::readings
