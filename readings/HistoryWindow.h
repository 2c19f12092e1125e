#pragma once
// The history graph: forward and reflected watts on one axis, SWR on a
// second, over the minutes the history holds. It draws at most four times a
// second, no more often than the newest readings can move a line by a pixel,
// and only while it is shown; the history fills whether it is shown or not.

#include "base/Messages.h"
#include "readings/ReadingHistory.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QChart;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QSpinBox;
class QValueAxis;

namespace merlow::readings {

class HistoryChartView;

class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    HistoryWindow(ReadingHistory& history, const MessageHandler& messages, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // The drawing pace: at most every kRedrawMs.
    static constexpr int kRedrawMs = 250;
    // How often the graph has been drawn, for those that check it stays still.
    int Redraws() const { return redraws_; }
    // The SWR axis goes no higher.
    static constexpr double kSwrAxisTop = 10;

    // Where the window's frame is and how large its inside (QWidget's pos()
    // and size()): what PlaceChanged gives, and what SetPlace takes back
    // before the window is first shown. A place on no screen is not taken.
    QRect Place() const;
    void SetPlace(const QRect& place);

signals:
    // The user chose another length of history.
    void MinutesChanged(int minutes);
    // The window was closed here.
    void PlaceChanged(const QRect& place);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What the graph shows: the history, or what it held when paused.
    const ReadingHistory& Shown() const { return frozen_ ? *frozen_ : history_; }
    void OnTick();
    void Redraw();
    void SetPaused(bool paused);
    void ShowSwrScale(double maxSwr);
    void ZoomAt(double atMs, double factor);
    void PanBy(double deltaMs);
    void ResetView();
    void ShowReadout(double atMs);
    void ChangeMinutes(int minutes);
    void ExportPng();
    void ExportCsv();
    QString SuggestedFile(const QString& suffix) const;
    void SayCannotWrite(const QString& path, const QString& why);

    ReadingHistory& history_;
    MessageHandler messages_;
    std::optional<ReadingHistory> frozen_;
    // Set by zoom and pan: the times shown, instead of the newest span.
    std::optional<std::pair<double, double>> range_;
    QTimer tick_;
    uint64_t drawnAppended_ = 0;
    QElapsedTimer sinceDrawn_;
    bool stale_ = true; // the view changed since the last drawing
    int redraws_ = 0;

    QChart* chart_ = nullptr;
    HistoryChartView* view_ = nullptr;
    QLineSeries* fwd_ = nullptr;
    QLineSeries* ref_ = nullptr;
    QLineSeries* swr_ = nullptr;
    QDateTimeAxis* timeAxis_ = nullptr;
    QValueAxis* wattsAxis_ = nullptr;
    QValueAxis* swrAxis_ = nullptr;
    QPushButton* pause_ = nullptr;
    QSpinBox* minutes_ = nullptr;
    QLabel* readout_ = nullptr;
    QLabel* swrPeak_ = nullptr;
    std::optional<QPoint> place_; // to be taken again once framed
};

} // namespace merlow::readings
