/*
 * Supplies a message handler that translates a request into a QMessageBox, runs it and translates
 * the pressed button back. The handler keeps no state, so it can be copied and passed from window
 * to window. It needs a running QApplication and must be called on the GUI thread, which waits in
 * exec until the box is closed.
 */
#include "base/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace merlow {
namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    // Reached only by a value outside the enumeration; each named icon returns above.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::Abort:
        return QMessageBox::Abort;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::SaveDiscardCancel:
        return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Folds Save into Yes and Discard into No, so a caller tests the same answers whichever pair of
// buttons it asked for.
MessageAnswer Answer(int button) {
    switch (button) {
    case QMessageBox::Abort:
        return MessageAnswer::Abort;
    case QMessageBox::Yes:
    case QMessageBox::Save:
        return MessageAnswer::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    default:
        return MessageAnswer::Ok;
    }
}

} // namespace

MessageHandler MessageBoxes() {
    return [](const MessageRequest& r) {
        // With no active window the parent is null and the box stands on its own.
        QMessageBox box(BoxIcon(r.icon), r.title, r.text, BoxButtons(r.buttons), QApplication::activeWindow());
        return Answer(box.exec());
    };
}

} // namespace merlow
