#pragma once
// Helpers for window tests: a private settings store, a recorder of message
// boxes, answering modal dialogs, and waiting on the event loop.

#include "config/ProgramSettings.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/WaitUntil.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

// Runs `action` on the next modal dialog that opens, from inside its loop.
void OnNextModal(std::function<void(QWidget*)> action);
// Answers the next file dialog as a user would: `path` chosen and accepted
// (saving over a file that is there: Yes to the question), or, for an empty
// path, cancelled. The filter it showed goes to `filter`.
void AnswerNextFileDialog(const QString& path, QString* filter = nullptr);


// Sets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// Settings in a private folder and the user's files in its "data"; message
// boxes recorded, answered with OK: windows are handed Boxes().
class UiFixture {
public:
    UiFixture();
    MessageRecorder Recorder{merlow::MessageAnswer::Ok};
    QStringList& Messages = Recorder.Texts;
    merlow::MessageHandler Boxes() { return Recorder.Handler(); }
    QString StorePath() const;
    // The settings store of the programs under test: StorePath().
    merlow::config::SettingsStore Store() const { return merlow::config::SettingsStore(StorePath()); }
    QTemporaryDir Dir;

    // What the store holds now, as the program reads it (no screen clamp).
    merlow::config::ProgramSettings StoredSettings() const;
    // Reads the store, changes it and writes it back, as a window's owner
    // would before the window is made.
    void ChangeStoredSettings(const std::function<void(merlow::config::ProgramSettings&)>& change);

private:
    ScopedEnv dataHome_;
};
