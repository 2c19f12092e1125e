#pragma once
// Calibration ▸ Upload history…: every upload to the module, newest first,
// filtered by set or file, and the history exported as CSV.

#include "base/Messages.h"
#include "calibration/UploadHistory.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QTableWidget;

namespace merlow::calibration {

class UploadHistoryWindow : public QDialog {
    Q_OBJECT
public:
    // `askSaveFile`: unset, the desktop's file dialog.
    UploadHistoryWindow(QString historyFile, const MessageHandler& messages, QWidget* parent = nullptr,
                        std::function<QString(const QString& title, const QString& start)> askSaveFile = {});

private:
    void ShowEntries();
    void ExportCsv();

    UploadHistory history_;
    std::vector<UploadEntry> entries_;
    MessageHandler messages_;
    std::function<QString(const QString&, const QString&)> askSaveFile_;
    QComboBox* filter_;
    QTableWidget* table_;
};

} // namespace merlow::calibration
