#pragma once
// The summary editor's ruler: a bevelled line and three indent markers that
// the user drags. Positions follow from the paragraph's indents in points at
// 4/3 pixels per point; a released marker gives back the indent its place
// means, and the editor then snaps all three to whole points.

#include <QWidget>

namespace merlow::summary {

// Indents of a paragraph in points: first line from the left edge, the
// following lines relative to the first, right from the right edge.
struct ParagraphIndents {
    double FirstIndent = 0;
    double LeftIndent = 0;
    double RightIndent = 0;
};

// Marker places for a ruler of client width `rulerWidth`.
int FirstMarkerLeft(const ParagraphIndents& p);
int LeftMarkerLeft(const ParagraphIndents& p);
int RightMarkerLeft(const ParagraphIndents& p, int rulerWidth);

// Indents in whole points from where a marker was released, none negative.
int FirstIndentAt(int markerLeft, int dragOffset);
double LeftIndentAt(int markerLeft, int dragOffset, double firstIndent);
int RightIndentAt(int markerLeft, int dragOffset, int rulerWidth);

class IndentMarker;

class IndentRuler : public QWidget {
    Q_OBJECT
public:
    explicit IndentRuler(QWidget* parent = nullptr);

    IndentMarker* FirstInd = nullptr;
    IndentMarker* LeftInd = nullptr;
    IndentMarker* RightInd = nullptr;
    int DragOffset = 0;
    bool Dragging = false;

    // The tick text, drawn from the top left with its tabs expanded.
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }

    void PlaceMarkers(const ParagraphIndents& p);
    int RulerLineWidth() const { return width() - 2 * kRulerLineLeft; }

    // Mouse handling of a marker, X inside the marker.
    void MarkerPressed(IndentMarker* marker, int x);
    void MarkerMoved(IndentMarker* marker, int x);
    void MarkerReleased(IndentMarker* marker);

    static constexpr int kRulerLineLeft = 4;
    static constexpr int kRulerLineTop = 12;

signals:
    // The marker's left after the drag, with the drag offset to add.
    void FirstIndentReleased();
    void LeftIndentReleased();
    void RightIndentReleased();
    // The ruler's width changed: the right marker's place follows it.
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void MoveMarker(IndentMarker* marker, int left);

    QString caption_;
};

// 100 tabs, each followed by "|": a tick at every tab stop.
QString RulerTickText();

// A small painted triangle: pointing down for the first-line indent, up for
// the left and right indents.
class IndentMarker : public QWidget {
    Q_OBJECT
public:
    IndentMarker(IndentRuler* ruler, int width, int height, int top, bool pointsDown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    IndentRuler* ruler_;
    bool pointsDown_;
};

} // namespace merlow::summary
