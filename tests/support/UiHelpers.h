#pragma once
// Helpers for window tests: a private settings store, a recorder of message
// boxes, answering modal dialogs, and waiting on the event loop.

#include "base/UMessages.h"

#include <QTemporaryDir>
#include <QWidget>

#include <functional>

// Runs `action` on the next modal dialog that opens, from inside its loop.
void OnNextModal(std::function<void(QWidget*)> action);

// Runs the event loop until `done` holds or the time runs out.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

// Settings in a private folder; message boxes recorded, answered with OK.
class UiFixture {
public:
    UiFixture();
    ~UiFixture();
    QStringList Messages;
    QString StorePath() const;
    QTemporaryDir Dir;

private:
    merlow::MessageHandler previous_;
};
