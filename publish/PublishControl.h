#pragma once
// Publishing from the main window: Setup ▸ Publishing…, the broker's state
// on the status bar, and every live reading handed to the client.

#include "base/Messages.h"
#include "publish/BrokerClient.h"
#include "publish/BrokerPassword.h"
#include "publish/PublishSettings.h"
#include "readings/Reading.h"

#include <QObject>

#include <functional>

class QAction;
class QLabel;
class QStatusBar;
class QWidget;

namespace merlow::publish {

class PublishControl : public QObject {
    Q_OBJECT
public:
    // The password is read from the keyring and written to it through
    // these; each answers by calling what it is given, at once or later.
    struct Keyring {
        std::function<void(PasswordRead)> read;
        std::function<void(const QString&, PasswordWritten)> write;
    };
    PublishControl(const MessageHandler& messages, QStatusBar* statusBar, QWidget* window, Keyring keyring = {});
    ~PublishControl() override;

    QAction* Action() const { return action_; }
    // Starts, restarts or stops publishing as the settings say.
    void Apply(const PublishSettings& settings);
    // Every live reading.
    void Take(const readings::Reading& reading);
    const BrokerClient& Client() const { return client_; }

signals:
    // Chosen in the dialog: for the window to store.
    void SettingsChanged(const merlow::publish::PublishSettings& settings);

private:
    void Choose();
    void Adopt(const PublishSettings& chosen);
    void ShowState(const BrokerStatus& status);

    MessageHandler messages_;
    QWidget* window_;
    Keyring keyring_;
    QAction* action_;
    QLabel* item_;
    PublishSettings settings_;
    int applied_ = 0; // counts Apply calls: a password for an earlier one is dropped
    BrokerClient client_;
};

} // namespace merlow::publish
