/*
 * Centres a window on the screen of its parent's top-level window, or on its own screen when it
 * has no parent.
 */
#include "widgets/ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace merlow::widgets {

void CentreOnScreen(QWidget* window) {
    const QWidget* anchor = window->parentWidget() ? window->parentWidget()->window() : window;
    QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // move() places the outer frame's corner, so the frame is centred, not the client area. The
    // screen's full geometry is used, taskbars included.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->geometry().center());
    window->move(frame.topLeft());
}

} // namespace merlow::widgets
