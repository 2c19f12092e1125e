/*
 * Converts a paragraph's indents from points to marker places in pixels and back, and draws the
 * ruler on which the markers are dragged. A marker hands its mouse events to the ruler, which
 * moves it and, on release, emits the signal that belongs to it; the marker's x() and DragOffset
 * then give the indent through the matching function. No indent is kept here, so PlaceMarkers has
 * to be called with new values, and after Resized for the right marker.
 */
#include "summary/IndentRuler.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPolygon>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace merlow::summary {
namespace {

// Pixels per point at 96 pixels per inch is A = 4/3; multiplying before
// dividing keeps whole values whole.
double ToPixels(double points) { return points * 4 / 3; }
double ToPoints(double pixels) { return pixels * 3 / 4; }

int TruncToInt(double value) { return static_cast<int>(std::trunc(value)); }

} // namespace

// 36 points are 48 pixels, so the marker goes to 50; dropped there with a drag offset of 5,
// FirstIndentAt gets 49 pixels, 36.75 points, cut to 36.
int FirstMarkerLeft(const ParagraphIndents& p) { return TruncToInt(ToPixels(p.FirstIndent)) + 2; }

int LeftMarkerLeft(const ParagraphIndents& p) { return TruncToInt(ToPixels(p.LeftIndent + p.FirstIndent)) + 2; }

int RightMarkerLeft(const ParagraphIndents& p, int rulerWidth) {
    // With 36 points on a ruler 600 wide, 42 points are 56 pixels and the marker goes to 538.
    // RightIndentAt takes it back with offset 4: 64 pixels are 48 points, less 12 is 36.
    return rulerWidth - 6 - TruncToInt(ToPixels(p.RightIndent + 6));
}

// No indent reaches past the page's edge: lines start and end inside it.
int FirstIndentAt(int markerLeft, int dragOffset) {
    return std::max(TruncToInt(ToPoints(markerLeft + dragOffset - 6)), 0);
}

double LeftIndentAt(int markerLeft, int dragOffset, double firstIndent) {
    // The sum is held at zero before the first indent is taken off, so the result itself can be
    // negative: at the left edge with a first indent of 36 it is -36.
    return std::max(TruncToInt(ToPoints(markerLeft + dragOffset - 6)), 0) - firstIndent;
}

int RightIndentAt(int markerLeft, int dragOffset, int rulerWidth) {
    return std::max(TruncToInt(ToPoints(rulerWidth - markerLeft + dragOffset - 2)) - 12, 0);
}

IndentRuler::IndentRuler(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Ruler"));
    setFixedHeight(26);
    QFont rulerFont(QStringLiteral("Arial"));
    rulerFont.setPointSize(8);
    setFont(rulerFont);
    FirstInd = new IndentMarker(this, 10, 9, 2, true);
    FirstInd->setObjectName(QStringLiteral("FirstInd"));
    LeftInd = new IndentMarker(this, 10, 11, 12, false);
    LeftInd->setObjectName(QStringLiteral("LeftInd"));
    RightInd = new IndentMarker(this, 9, 12, 14, false);
    RightInd->setObjectName(QStringLiteral("RightInd"));
}

QString RulerTickText() { return QStringLiteral("\t|").repeated(100); }

void IndentRuler::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void IndentRuler::PlaceMarkers(const ParagraphIndents& p) {
    FirstInd->move(FirstMarkerLeft(p), FirstInd->y());
    LeftInd->move(LeftMarkerLeft(p), LeftInd->y());
    RightInd->move(RightMarkerLeft(p, width()), RightInd->y());
}

// A marker stays on the ruler however far the mouse goes.
void IndentRuler::MoveMarker(IndentMarker* marker, int left) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow,
    // on a ruler narrower than the marker.
    marker->move(std::clamp(left, 0, std::max(width() - marker->width(), 0)), marker->y());
}

void IndentRuler::MarkerPressed(IndentMarker* marker, int x) {
    DragOffset = marker->width() / 2;
    // Centres the marker under the mouse: at 50 and 10 wide, pressed at 8, it moves to 53.
    MoveMarker(marker, marker->x() + x - DragOffset);
    Dragging = true;
}

void IndentRuler::MarkerMoved(IndentMarker* marker, int x) {
    if (Dragging)
        MoveMarker(marker, marker->x() + x - DragOffset);
}

void IndentRuler::MarkerReleased(IndentMarker* marker) {
    // DragOffset is left set, since the receivers of the signal need it.
    Dragging = false;
    if (marker == FirstInd)
        emit FirstIndentReleased();
    else if (marker == LeftInd)
        emit LeftIndentReleased();
    else
        emit RightIndentReleased();
}

void IndentRuler::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit Resized();
}

void IndentRuler::paintEvent(QPaintEvent*) {
    // The top edge of a lowered bevel: a dark line over a light one.
    QPainter painter(this);
    const int w = RulerLineWidth();
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(kRulerLineLeft, kRulerLineTop, kRulerLineLeft + w - 1, kRulerLineTop);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(kRulerLineLeft, kRulerLineTop + 1, kRulerLineLeft + w - 1, kRulerLineTop + 1);
    // Tabs stop every eight average characters, as a label expands them.
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(8 * fontMetrics().averageCharWidth());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QRectF(rect()), caption_, option);
}

IndentMarker::IndentMarker(IndentRuler* ruler, int width, int height, int top, bool pointsDown)
    : QWidget(ruler), ruler_(ruler), pointsDown_(pointsDown) {
    setGeometry(0, top, width, height);
    setCursor(Qt::SizeHorCursor);
}

void IndentMarker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().color(QPalette::Mid));
    // The ruler's markers are at least 9 high, so each triangle reaches 7 down and the rest of the
    // widget below it only catches the mouse.
    const int w = width() - 1;
    const int h = std::min(height() - 1, 7);
    const QPolygon down({{0, 0}, {w, 0}, {w / 2, h}});
    const QPolygon up({{w / 2, 0}, {w, h}, {0, h}});
    painter.drawPolygon(pointsDown_ ? down : up);
}

void IndentMarker::mousePressEvent(QMouseEvent* event) {
    ruler_->MarkerPressed(this, event->position().toPoint().x());
}

void IndentMarker::mouseMoveEvent(QMouseEvent* event) {
    ruler_->MarkerMoved(this, event->position().toPoint().x());
}

void IndentMarker::mouseReleaseEvent(QMouseEvent*) { ruler_->MarkerReleased(this); }

} // namespace merlow::summary
