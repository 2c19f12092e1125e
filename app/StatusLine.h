#pragma once
// A status bar whose text items give way to each other instead of being
// drawn over one another. Each label shows as much of its text as fits, cut
// with "…", and then has its whole text in its tooltip; the bar asks for no
// more width than its least items need, so the window keeps its size
// whatever the texts. Items are the labels that the bar's owners add, its
// own and other windows' alike.

#include <QStatusBar>

class QHelpEvent;
class QLabel;

namespace merlow::app {

class StatusLine : public QStatusBar {
    Q_OBJECT
public:
    // With `hideWhenEmpty` the line shows only while one of its items does.
    explicit StatusLine(bool hideWhenEmpty, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The text `label` shows in `width` pixels, cut where it does not fit.
    static QString FittedText(const QLabel& label, int width);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AdoptItems();
    void FollowItems();
    static bool Cut(const QLabel& label);
    static void PaintCut(QLabel& label);
    static void ShowWholeText(QLabel& label, const QHelpEvent& help);

    bool hideWhenEmpty_;
};

} // namespace merlow::app
