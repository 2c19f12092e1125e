#include "app/StatusLine.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace merlow::app {
namespace {

// An item without a least width of its own gives way down to a few letters.
int LeastItemWidth(const QLabel& label) {
    return label.fontMetrics().horizontalAdvance(QStringLiteral("MMMM\u2026"));
}

} // namespace

StatusLine::StatusLine(bool hideWhenEmpty, QWidget* parent) : QStatusBar(parent), hideWhenEmpty_(hideWhenEmpty) {
    setSizeGripEnabled(false);
    if (hideWhenEmpty_)
        hide();
}

QSize StatusLine::sizeHint() const { return {minimumSizeHint().width(), QStatusBar::sizeHint().height()}; }

QString StatusLine::FittedText(const QLabel& label, int width) {
    return label.fontMetrics().elidedText(label.text(), Qt::ElideRight, width);
}

// Items are polished before they first show (and adopted then, before
// they say that they show), and every item added, shown or hidden asks the
// bar to lay itself out again.
bool StatusLine::event(QEvent* event) {
    if (event->type() == QEvent::ChildPolished || event->type() == QEvent::LayoutRequest) {
        AdoptItems();
        if (hideWhenEmpty_ && event->type() == QEvent::LayoutRequest)
            FollowItems();
    }
    return QStatusBar::event(event);
}

// Adopting twice changes nothing: a filter is installed once, and the least
// width is set only where none is.
void StatusLine::AdoptItems() {
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        label->installEventFilter(this);
        if (label->minimumWidth() == 0)
            label->setMinimumWidth(LeastItemWidth(*label));
    }
}

void StatusLine::FollowItems() {
    const QList<QWidget*> items = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const bool any = std::any_of(items.begin(), items.end(), [](const QWidget* w) { return !w->isHidden(); });
    if (any == isHidden())
        setVisible(any);
}

bool StatusLine::Cut(const QLabel& label) {
    return label.textFormat() != Qt::RichText && !Qt::mightBeRichText(label.text()) &&
           label.fontMetrics().horizontalAdvance(label.text()) > label.contentsRect().width();
}

void StatusLine::PaintCut(QLabel& label) {
    QPainter painter(&label);
    const QRect room = label.contentsRect();
    label.style()->drawItemText(&painter, room, QStyle::visualAlignment(label.layoutDirection(), label.alignment()),
                                label.palette(), label.isEnabled(), FittedText(label, room.width()),
                                label.foregroundRole());
}

// The whole text, and below it the item's own tip where it has one.
void StatusLine::ShowWholeText(QLabel& label, const QHelpEvent& help) {
    QString tip = label.text();
    if (!label.toolTip().isEmpty())
        tip += QLatin1Char('\n') + label.toolTip();
    QToolTip::showText(help.globalPos(), tip, &label, QRect(), label.toolTipDuration());
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
    // At once, so that an item shown is seen at once.
    if (hideWhenEmpty_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        FollowItems();
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label || (event->type() != QEvent::Paint && event->type() != QEvent::ToolTip) || !Cut(*label))
        return QStatusBar::eventFilter(watched, event);
    if (event->type() == QEvent::Paint)
        PaintCut(*label);
    else
        ShowWholeText(*label, *static_cast<QHelpEvent*>(event));
    return true;
}

} // namespace merlow::app
