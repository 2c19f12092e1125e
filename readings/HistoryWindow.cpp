/*
 * Shows the reading history as a line graph that follows the newest readings or stays on a stretch
 * the user chose. Zoom, pan, pause and a new span change the state (range_, frozen_ or the
 * history's minutes), set stale_ and call Redraw(), which works out the whole drawing from that
 * state. New readings and size changes wait for OnTick(), whose timer runs from showEvent() to
 * hideEvent(). Drawing, readout and CSV export read the data through Shown(), so a paused window
 * agrees with itself.
 */
#include "readings/HistoryWindow.h"

#include "base/CheckedWrite.h"
#include "link/PowerDisplay.h"
#include "readings/HistoryChartView.h"
#include "readings/HistoryTraces.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace merlow::readings {
namespace {

constexpr double kShortestSpanMs = 1000;

// An axis from `low` up to the next of 1, 2, 5 times a power of ten above
// `value` (at least `least` above `low`), ticked at round steps: the scale
// does not move with every small change of the readings.
void SetNiceRange(QValueAxis* axis, double low, double value, double least) {
    // `least` must be above zero: with no readings `value` is 0, and the logarithm below needs a
    // positive span.
    const double span = std::max(value - low, least);
    // The power of ten at or below the span: 137 W gives 100, so the steps tried are 100, 200 and
    // 500 and the axis ends at 200; 37 W gives 10 and an axis up to 50.
    const double decade = std::pow(10.0, std::floor(std::log10(span)));
    double top = 10 * decade;
    for (double step : {1.0, 2.0, 5.0})
        if (span <= step * decade) {
            top = step * decade;
            break;
        }
    // The leading digit of `top` decides the ticks: 2 is cut into four parts of 0.5, while 1 and 5
    // take five parts of 0.2 and 1.
    const bool two = std::abs(top / std::pow(10.0, std::floor(std::log10(top))) - 2) < 1e-9;
    axis->setRange(low, low + top);
    axis->setTickCount(two ? 5 : 6);
}

QLineSeries* MakeSeries(const QString& name, const QColor& colour) {
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(colour);
    pen.setWidth(1);
    pen.setCosmetic(true);
    series->setPen(pen);
    return series;
}

QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

HistoryWindow::HistoryWindow(ReadingHistory& history, const MessageHandler& messages, QWidget* parent)
    : QWidget(parent, Qt::Window), history_(history), messages_(messages) {
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("History"));
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignTop);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->setDropShadowEnabled(false); // less to paint at every drawing
    chart_->setBackgroundRoundness(0);
    fwd_ = MakeSeries(QStringLiteral("Forward W"), QColor(0, 0, 255));
    ref_ = MakeSeries(QStringLiteral("Reflected W"), QColor(128, 0, 0));
    swr_ = MakeSeries(QStringLiteral("SWR"), QColor(0, 128, 0));
    for (QLineSeries* s : {fwd_, ref_, swr_})
        chart_->addSeries(s);
    timeAxis_ = new QDateTimeAxis;
    timeAxis_->setFormat(QStringLiteral("HH:mm:ss"));
    timeAxis_->setTickCount(7);
    wattsAxis_ = new QValueAxis;
    wattsAxis_->setTitleText(QStringLiteral("W"));
    wattsAxis_->setLabelFormat(QStringLiteral("%.4g"));
    swrAxis_ = new QValueAxis;
    swrAxis_->setTitleText(QStringLiteral("SWR"));
    swrAxis_->setLabelFormat(QStringLiteral("%.3g"));
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(wattsAxis_, Qt::AlignLeft);
    chart_->addAxis(swrAxis_, Qt::AlignRight);
    // A series can be attached only to an axis of its own chart, so both are added to the chart
    // before this.
    for (QLineSeries* s : {fwd_, ref_, swr_})
        s->attachAxis(timeAxis_);
    fwd_->attachAxis(wattsAxis_);
    ref_->attachAxis(wattsAxis_);
    swr_->attachAxis(swrAxis_);

    view_ = new HistoryChartView(chart_, this);
    view_->setObjectName(QStringLiteral("HistoryChart"));
    view_->setMinimumSize(480, 240);

    pause_ = MakeButton(QStringLiteral("HistoryPause"), QStringLiteral("Pause"), this);
    pause_->setCheckable(true);
    auto* reset = MakeButton(QStringLiteral("HistoryReset"), QStringLiteral("Reset view"), this);
    reset->setToolTip(QStringLiteral("The whole span, following the newest readings"));
    minutes_ = new QSpinBox(this);
    minutes_->setObjectName(QStringLiteral("HistoryMinutes"));
    minutes_->setRange(ReadingHistory::kMinMinutes, ReadingHistory::kMaxMinutes);
    // Set before valueChanged is connected: the length already in use is not reported as a change
    // by the user.
    minutes_->setValue(history_.Minutes());
    minutes_->setSuffix(QStringLiteral(" min"));
    minutes_->setKeyboardTracking(false); // "45" typed is one change, not "4" first
    auto* minutesLabel = new QLabel(QStringLiteral("&Span:"), this);
    minutesLabel->setBuddy(minutes_);
    auto* png = MakeButton(QStringLiteral("HistoryExportPng"), QStringLiteral("Export PNG\u2026"), this);
    auto* csv = MakeButton(QStringLiteral("HistoryExportCsv"), QStringLiteral("Export CSV\u2026"), this);
    swrPeak_ = new QLabel(this);
    swrPeak_->setObjectName(QStringLiteral("HistorySwrPeak"));
    swrPeak_->hide();
    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("HistoryReadout"));
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* bar = new QHBoxLayout;
    bar->addWidget(pause_);
    bar->addWidget(reset);
    bar->addStretch();
    bar->addWidget(minutesLabel);
    bar->addWidget(minutes_);
    bar->addSpacing(12);
    bar->addWidget(png);
    bar->addWidget(csv);
    auto* column = new QVBoxLayout(this);
    column->addLayout(bar);
    column->addWidget(view_, 1);
    auto* under = new QHBoxLayout;
    under->addWidget(readout_, 1);
    under->addWidget(swrPeak_);
    column->addLayout(under);
    resize(820, 480);

    connect(pause_, &QPushButton::toggled, this, &HistoryWindow::SetPaused);
    connect(reset, &QPushButton::clicked, this, &HistoryWindow::ResetView);
    connect(png, &QPushButton::clicked, this, &HistoryWindow::ExportPng);
    connect(csv, &QPushButton::clicked, this, &HistoryWindow::ExportCsv);
    connect(minutes_, &QSpinBox::valueChanged, this, &HistoryWindow::ChangeMinutes);
    connect(view_, &HistoryChartView::ZoomAsked, this, &HistoryWindow::ZoomAt);
    connect(view_, &HistoryChartView::PanAsked, this, &HistoryWindow::PanBy);
    connect(view_, &HistoryChartView::PointerAt, this, &HistoryWindow::ShowReadout);
    connect(view_, &HistoryChartView::PointerLeft, readout_, &QLabel::clear);
    // The lines are thinned to the plot's width: a new width, a new drawing.
    connect(chart_, &QChart::plotAreaChanged, this, [this] { stale_ = true; });
    tick_.setInterval(kRedrawMs);
    connect(&tick_, &QTimer::timeout, this, &HistoryWindow::OnTick);
}

HistoryWindow::~HistoryWindow() = default;

// Readings that came while the window was hidden are drawn at once. The stored place is captured
// by value and place_ cleared, so the second move() follows only the first showing after
// SetPlace(); later the window stays where the user put it.
void HistoryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (place_)
        QTimer::singleShot(kRedrawMs, this, [this, place = *place_] {
            if (pos() != place)
                move(place);
        });
    place_.reset();
    stale_ = true;
    Redraw();
    tick_.start();
}

void HistoryWindow::hideEvent(QHideEvent* event) {
    tick_.stop();
    QWidget::hideEvent(event);
}

void HistoryWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only marked: a drag of the window's edge sends many of these, and the next tick answers them
    // with one drawing.
    stale_ = true;
}

// New readings are drawn once they can move the lines by a pixel: at most
// every kRedrawMs, and no more often than a pixel column's time (about a
// second for ten minutes on the screen).
void HistoryWindow::OnTick() {
    if (!isVisible())
        return;
    // A changed view is drawn at the next tick, also while paused and without waiting for a pixel
    // column's time.
    if (stale_) {
        Redraw();
        return;
    }
    if (frozen_ || history_.Appended() == drawnAppended_)
        return;
    // 600,000 ms over a plot 600 pixels wide make 1000 ms a column, so about every fourth tick
    // draws. A plot without a width counts as one pixel, which keeps the division valid.
    const double shownMs = double(timeAxis_->min().msecsTo(timeAxis_->max()));
    const double perColumn = shownMs / std::max(1.0, chart_->plotArea().width());
    if (double(sinceDrawn_.elapsed()) >= perColumn)
        Redraw();
}

void HistoryWindow::Redraw() {
    if (!isVisible())
        return;
    const ReadingHistory& shown = Shown();
    double from = 0, to = 0;
    // A range set by zoom or pan stays put as readings come; without one the right edge is the
    // newest reading, or the present when there is none.
    if (range_) {
        std::tie(from, to) = *range_;
    } else {
        to = shown.Empty() ? double(QDateTime::currentMSecsSinceEpoch()) : double(shown.Newest().TimeMs);
        from = to - double(shown.SpanMs());
    }
    const int columns = std::max(1, int(chart_->plotArea().width()));
    // Rounded outwards to whole milliseconds, as 1000.4 to 2000.6 becomes 1000 to 2001: a zoomed
    // range has fractions, and readings at its edges are not to be lost.
    const HistoryTraces traces = TraceHistory(shown, qint64(std::floor(from)), qint64(std::ceil(to)), columns);
    fwd_->replace(traces.Fwd);
    ref_->replace(traces.Ref);
    swr_->replace(traces.Swr);
    timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(qint64(from)), QDateTime::fromMSecsSinceEpoch(qint64(to)));
    view_->SetGaps(traces.Gaps);
    SetNiceRange(wattsAxis_, 0, traces.MaxWatts, 1);
    ShowSwrScale(traces.MaxSwr);
    // Counted from history_, not from what is shown, because OnTick() compares it with history_.
    drawnAppended_ = history_.Appended();
    sinceDrawn_.start();
    stale_ = false;
    ++redraws_;
}

// A load that reflects nearly all the power gives an SWR in the thousands:
// an axis up to there would flatten every usable value into its floor. The
// axis stops at kSwrAxisTop, higher values run off its top, and the peak is
// given as a number.
void HistoryWindow::ShowSwrScale(double maxSwr) {
    // A peak of 1.8 gives an axis from 1 to 2. With no SWR to show maxSwr is 0, and the least span
    // of 1 still makes it 1 to 2.
    if (maxSwr <= kSwrAxisTop) {
        SetNiceRange(swrAxis_, 1, maxSwr, 1);
        swrPeak_->hide();
        return;
    }
    swrAxis_->setRange(1, kSwrAxisTop);
    swrAxis_->setTickCount(int(kSwrAxisTop));
    swrPeak_->setText(QStringLiteral("SWR peak %1, above the scale")
                          .arg(QString::number(maxSwr, 'f', 2).replace(QLatin1Char('.'), link::UserDecimalSeparator())));
    swrPeak_->show();
}

QRect HistoryWindow::Place() const { return QRect(pos(), size()); }

// The frame's place, as stored: moved before a window manager has framed the
// window, its client area would go there; once framed it is moved again.
void HistoryWindow::SetPlace(const QRect& place) {
    // Its title bar on a screen, or it is left where the system puts it.
    QScreen* screen = place.isValid() ? QGuiApplication::screenAt(place.topLeft() + QPoint(place.width() / 2, 8))
                                      : nullptr;
    // The point asked for is 8 pixels below the top and halfway across: a place at (100, 50) and
    // 800 wide is judged by (500, 58). On no screen, size and position stay as they are.
    if (!screen)
        return;
    // No larger than this screen can hold: the size may have been stored on a larger one.
    resize(place.size().boundedTo(screen->availableSize()));
    move(place.topLeft());
    place_ = place.topLeft();
}

void HistoryWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    emit PlaceChanged(Place());
}

// Pausing copies the history into frozen_, which Shown() then prefers; resuming drops the copy,
// and readings that came meanwhile appear at once. A zoomed range_ outlasts both.
void HistoryWindow::SetPaused(bool paused) {
    // Paused, the graph and its exports keep what the history held then,
    // however long the pause.
    if (paused)
        frozen_ = history_;
    else
        frozen_.reset();
    pause_->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    stale_ = true;
    Redraw();
}

// Scales the span by `factor` around the time under the pointer, which keeps its place on the
// screen. From 0 to 600,000 ms with the pointer at 150,000 and a factor of 0.5, the span becomes
// 300,000 and a quarter of it stays left of the pointer: 75,000 to 375,000. Even fully zoomed out,
// range_ is set and the view follows no new readings until ResetView().
void HistoryWindow::ZoomAt(double atMs, double factor) {
    const ReadingHistory& shown = Shown();
    const double to = range_ ? range_->second : shown.Empty() ? atMs : double(shown.Newest().TimeMs);
    const double from = range_ ? range_->first : to - double(shown.SpanMs());
    // std::clamp needs its lower bound no greater than its upper one: the history's span must not
    // be shorter than kShortestSpanMs.
    const double span = std::clamp((to - from) * factor, kShortestSpanMs, double(shown.SpanMs()));
    // A time outside the range takes the share of the nearer edge, so the new range begins or ends
    // at it. A range without width counts as its right edge, which avoids a division by zero.
    const double share = to > from ? std::clamp((atMs - from) / (to - from), 0.0, 1.0) : 1.0;
    range_ = std::make_pair(atMs - share * span, atMs + (1 - share) * span);
    stale_ = true;
    Redraw();
}

// The first pan fixes the span that was following the newest reading and moves it from there; the
// width shown does not change.
void HistoryWindow::PanBy(double deltaMs) {
    const ReadingHistory& shown = Shown();
    if (!range_) {
        const double to = shown.Empty() ? double(QDateTime::currentMSecsSinceEpoch()) : double(shown.Newest().TimeMs);
        range_ = std::make_pair(to - double(shown.SpanMs()), to);
    }
    range_->first += deltaMs;
    range_->second += deltaMs;
    stale_ = true;
    Redraw();
}

// Gives up zoom and pan. A pause goes on: the span then ends at the newest reading of the copy.
void HistoryWindow::ResetView() {
    range_.reset();
    stale_ = true;
    Redraw();
}

void HistoryWindow::ShowReadout(double atMs) {
    // The pointer names the reading under it: one within a few pixels when
    // there is one, else the poll that brought none.
    const double perPixel = (timeAxis_->max().toMSecsSinceEpoch() - timeAxis_->min().toMSecsSinceEpoch()) /
                            std::max(1.0, chart_->plotArea().width());
    const qint64 at = std::llround(atMs);
    // Three pixels to either side: with 1000 ms a pixel that is 3000 ms. Zoomed in, it is kept
    // from rounding to 0, which would ask for an exact hit.
    const qint64 within = std::max<qint64>(1, std::llround(3 * perPixel));
    std::optional<HistoryPoint> p = Shown().NearestReading(at, within);
    if (!p) {
        p = Shown().Nearest(at);
        if (p && std::abs(p->TimeMs - at) > within)
            p.reset();
    }
    if (!p) {
        readout_->clear();
        return;
    }
    const QChar separator = link::UserDecimalSeparator();
    auto number = [&](float v, int decimals) {
        return QString::number(double(v), 'f', decimals).replace(QLatin1Char('.'), separator);
    };
    QString text = QDateTime::fromMSecsSinceEpoch(p->TimeMs).toString(QStringLiteral("HH:mm:ss.zzz")) +
                   QStringLiteral("   ");
    if (!p->Valid)
        text += QStringLiteral("no reading");
    else
        text += QStringLiteral("Forward %1 W   Reflected %2 W   SWR %3")
                    .arg(number(p->FwdWatts, 2), number(p->RefWatts, 2),
                         p->Swr > 0 ? number(p->Swr, 2) : QStringLiteral("-"));
    readout_->setText(text);
}

// The copy of a paused window takes the new length too, as Shown().SpanMs() sets the width drawn.
// What is reported is the length read back from the history, not the argument.
void HistoryWindow::ChangeMinutes(int minutes) {
    history_.SetMinutes(minutes);
    if (frozen_)
        frozen_->SetMinutes(minutes);
    stale_ = true;
    Redraw();
    emit MinutesChanged(history_.Minutes());
}

QString HistoryWindow::SuggestedFile(const QString& suffix) const {
    return QDir::home().filePath(QStringLiteral("merlow-history-") +
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + suffix);
}

void HistoryWindow::SayCannotWrite(const QString& path, const QString& why) {
    messages_({kMessageTitle, QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + why,
               MessageIcon::Warning, MessageButtons::Ok});
}

void HistoryWindow::ExportPng() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export the graph as a picture"),
                                                      SuggestedFile(QStringLiteral(".png")),
                                                      QStringLiteral("PNG pictures (*.png)"));
    if (path.isEmpty())
        return;
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    // The PNG is made whole in memory first: if that fails, the chosen file has not been touched.
    if (!view_->grab().save(&png, "PNG"))
        return SayCannotWrite(path, QStringLiteral("the picture could not be made"));
    if (const Result<> written = WriteFileChecked(path, png.data()); !written)
        SayCannotWrite(path, written.error());
}

void HistoryWindow::ExportCsv() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export the history as CSV"),
                                                      SuggestedFile(QStringLiteral(".csv")),
                                                      QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    // The whole history goes out, whatever the zoom: range_ plays no part. Paused, it is the copy
    // that is written.
    WriteHistoryCsv(csv, Shown());
    if (const Result<> written = WriteFileChecked(path, csv.data()); !written)
        SayCannotWrite(path, written.error());
}

} // namespace merlow::readings
