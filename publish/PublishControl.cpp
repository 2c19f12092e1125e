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
    if (!keyring_.read)
        keyring_.read = ReadBrokerPassword;
    if (!keyring_.write)
        keyring_.write = WriteBrokerPassword;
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
    client_.Stop();
    if (!settings.On)
        return;
    QString why;
    const auto url = ParseBrokerUrl(settings.Url, &why);
    if (!url) {
        ShowState({BrokerState::Unreachable, why, settings.Url});
        return;
    }
    QString password;
    if (!url->User.isEmpty()) {
        const StoredPassword stored = keyring_.read();
        if (!stored.error.isEmpty())
            messages_({kMessageTitle, stored.error, MessageIcon::Warning, MessageButtons::Ok});
        password = stored.text;
    }
    client_.Start(*url, password, settings.Rate);
}

void PublishControl::Take(const readings::Reading& reading) {
    if (client_.Running())
        client_.Take(reading);
}

void PublishControl::ShowState(const BrokerStatus& status) {
    item_->setVisible(status.State != BrokerState::Off);
    item_->setText(BrokerStatusText(status));
    QPalette p = item_->palette();
    const bool trouble = status.State == BrokerState::Unreachable || status.State == BrokerState::LoginRefused;
    p.setColor(QPalette::WindowText, trouble ? Qt::red : window_->palette().color(QPalette::WindowText));
    item_->setPalette(p);
}

void PublishControl::Choose() {
    PublishDialog dialog(settings_, window_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.ForgetPassword() || !dialog.NewPassword().isEmpty()) {
        if (const QString why = keyring_.write(dialog.NewPassword()); !why.isEmpty())
            messages_({kMessageTitle, why, MessageIcon::Warning, MessageButtons::Ok});
    }
    const PublishSettings chosen = dialog.Chosen();
    const bool changed = !(chosen == settings_);
    Apply(chosen);
    if (changed)
        emit SettingsChanged(chosen);
}

} // namespace merlow::publish
