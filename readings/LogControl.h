#pragma once
// File ▸ Log readings…: asks for a file and logs every poll into it, with
// the file's name and size on the status bar while it runs. Choosing the
// command again stops it; a failure to write stops it with a message, and
// the display goes on regardless.

#include "base/Messages.h"
#include "readings/Reading.h"
#include "readings/BenchSettings.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QAction;
class QLabel;
class QStatusBar;
class QWidget;

namespace merlow::readings {

class ReadingLog;

class LogControl : public QObject {
    Q_OBJECT
public:
    // `bench` is the window's settings value: the folder the dialog starts
    // in (kept as chosen) and the size at which a new file starts.
    LogControl(BenchSettings& bench, const MessageHandler& messages, QStatusBar* statusBar, QWidget* window);
    ~LogControl() override;

    QAction* Action() const { return action_; }
    bool Logging() const { return log_ != nullptr; }
    // Logs into `path` (what the command does once a file is chosen); false,
    // after saying why, when the file cannot be made.
    bool Start(const QString& path);
    void Stop();

    // Every poll, live ones only.
    void Add(const Reading& reading);

signals:
    // The folder in `bench` changed: for the window to store.
    void SettingsChanged();

private:
    void Choose();
    void ShowState();

    BenchSettings& bench_;
    MessageHandler messages_;
    QStatusBar* statusBar_;
    QWidget* window_;
    QAction* action_;
    QLabel* item_ = nullptr; // on the status bar once first logging
    QTimer refresh_;
    std::unique_ptr<ReadingLog> log_;
};

} // namespace merlow::readings
