#pragma once
// Calibration ▸ Calibration sets…: the sets with their ranges, the records'
// comments and their last upload; a set added from the pair in use or from
// two files, edited, removed, used at once for the display, uploaded to the
// module (both records, one after the other), exported and imported; and
// the curves of the selected sets on one plot, to compare bands or dates.

#include "base/Messages.h"
#include "calibration/CalibrationSets.h"
#include "calibration/SetEditDialog.h"
#include "calibration/Upload.h"
#include "calibration/UploadHistory.h"

#include <QDialog>

#include <functional>

class QChartView;
class QValueAxis;
class QPushButton;
class QTableWidget;

namespace merlow::link {
class SerialWorker;
}

namespace merlow::calibration {

// What the window needs of the one that opens it.
struct SetsWindowHost {
    link::SerialWorker* serial = nullptr;     // for uploads
    CalibrationRecord forwardInUse, reflectedInUse;
    std::vector<BandRange> bands;             // the starting table for new sets
    std::function<void(const CalibrationSet&)> use; // "Use": the display converts with the set from now on
    // Unset: the desktop's file dialogs.
    std::function<QString(const QString& title, const QString& start)> askOpenFile, askSaveFile;
    QString uploadHistory = UploadHistory::UserFile();
    UploadTiming timing;
};

class CalibrationSetsWindow : public QDialog {
    Q_OBJECT
public:
    CalibrationSetsWindow(QString folder, SetsWindowHost host, const MessageHandler& messages,
                          QWidget* parent = nullptr);

private:
    void Reload();
    void ShowSets();
    void DrawCurves();
    const CalibrationSet* Selected() const;
    void AddInUse();
    void AddFromFiles();
    void Add(CalibrationSet set);
    void Edit();
    void Remove();
    void Use();
    void Upload();
    bool UploadOne(const CalibrationSet& set, CalDirection direction);
    void Import();
    void Export();
    void Say(const QString& text, MessageIcon icon = MessageIcon::Warning);
    bool Done(const Result<>& result);
    QString AskFile(bool save, const QString& title);

    CalibrationSets sets_;
    SetsWindowHost host_;
    MessageHandler messages_;
    QTableWidget* table_;
    QChartView* plot_;
    QValueAxis* counts_;
    QValueAxis* watts_;
    std::vector<QPushButton*> needSelection_;
};

} // namespace merlow::calibration
