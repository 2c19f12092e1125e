/*
 * Ties the settings, the keyring, the dialog and the broker client together for the main window.
 * Settings come in through Apply, at the program's call or after the dialog is accepted; it stops
 * the client, parses the address and, if a user is named, waits for the password before starting
 * again. The client's status comes back to the label on the status bar.
 */
#include "publish/PublishControl.h"

#include "publish/BrokerPassword.h"
#include "publish/PublishDialog.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>

namespace merlow::publish {

PublishControl::PublishControl(const MessageHandler& messages, QStatusBar* statusBar, QWidget* window,
                               Keyring keyring)
    : QObject(window), messages_(messages), window_(window), keyring_(std::move(keyring)) {
    // Either function may be given alone; one left out falls back to the desktop's keyring.
    if (!keyring_.read)
        keyring_.read = [this](auto done) { ReadBrokerPassword(this, std::move(done)); };
    if (!keyring_.write)
        keyring_.write = [this](const QString& password, auto done) {
            WriteBrokerPassword(password, this, std::move(done));
        };
    action_ = new QAction(QStringLiteral("&Publishing\u2026"), this);
    action_->setObjectName(QStringLiteral("Menu_Publishing"));
    connect(action_, &QAction::triggered, this, &PublishControl::Choose);
    item_ = new QLabel(statusBar);
    item_->setObjectName(QStringLiteral("PublishState"));
    item_->hide();
    statusBar->addPermanentWidget(item_);
    connect(&client_, &BrokerClient::StateChanged, this, &PublishControl::ShowState);
}

// The status bar and its item may be gone already: the client's last word
// (off) is heard by nobody.
PublishControl::~PublishControl() {
    client_.disconnect(this);
    client_.Stop();
}

void PublishControl::Apply(const PublishSettings& settings) {
    settings_ = settings;
    // Counted even when publishing is switched off. If a second Apply comes while the keyring is
    // still answering the first, the answer carries 1 while the counter stands at 2, and it is
    // dropped instead of starting a client with outdated settings.
    const int applied = ++applied_;
    client_.Stop();
    if (!settings.On)
        return;
    const Result<BrokerUrl> url = ParseBrokerUrl(settings.Url);
    if (!url) {
        // No client runs here, so the parse error is shown through the same label, with the text
        // as stored in place of host:port.
        ShowState({BrokerState::Unreachable, url.error(), settings.Url});
        return;
    }
    // Without a user there is no login, so the keyring is not asked.
    if (url->User.isEmpty()) {
        client_.Start(*url, {}, settings.Rate);
        return;
    }
    keyring_.read([this, applied, url = *url, rate = settings.Rate](const Result<QString>& password) {
        if (applied != applied_)
            return;
        // After the warning the client still starts, with an empty password, and the broker's
        // answer shows on the status bar.
        if (!password)
            messages_({kMessageTitle, password.error(), MessageIcon::Warning, MessageButtons::Ok});
        client_.Start(url, password.value_or(QString()), rate);
    });
}

void PublishControl::Take(const readings::Reading& reading) {
    // Also false while the password is awaited; readings from that time are dropped, not kept for
    // later.
    if (client_.Running())
        client_.Take(reading);
}

void PublishControl::ShowState(const BrokerStatus& status) {
    item_->setVisible(status.State != BrokerState::Off);
    item_->setText(BrokerStatusText(status));
    QPalette p = item_->palette();
    const bool trouble = status.State == BrokerState::Unreachable || status.State == BrokerState::LoginRefused;
    // The normal colour comes from the window, because the label's own palette may still hold the
    // red of an earlier failure.
    p.setColor(QPalette::WindowText, trouble ? Qt::red : window_->palette().color(QPalette::WindowText));
    item_->setPalette(p);
}

void PublishControl::Choose() {
    PublishDialog dialog(settings_, window_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const PublishSettings chosen = dialog.Chosen();
    // The keyring is left alone unless a password was typed or is to be forgotten; in the second
    // case the empty text written below removes it.
    if (!dialog.ForgetPassword() && dialog.NewPassword().isEmpty()) {
        Adopt(chosen);
        return;
    }
    // The new password is in the keyring before the login reads it.
    keyring_.write(dialog.NewPassword(), [this, chosen](const Result<>& stored) {
        // A failed write is reported, but the other choices are adopted all the same.
        if (!stored)
            messages_({kMessageTitle, stored.error(), MessageIcon::Warning, MessageButtons::Ok});
        Adopt(chosen);
    });
}

void PublishControl::Adopt(const PublishSettings& chosen) {
    // Compared before Apply, which overwrites settings_. Apply runs even when nothing differs, so
    // that a new password alone leads to a new login.
    const bool changed = !(chosen == settings_);
    Apply(chosen);
    if (changed)
        emit SettingsChanged(chosen);
}

} // namespace merlow::publish
