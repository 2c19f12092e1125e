/*
 * Lets the user edit a copy of the publishing settings and, apart from them, the password. Nothing
 * is stored or started here: the caller runs the dialog and, once it is accepted, asks for the
 * settings, the new password and the wish to forget the old one. Closing with OK goes through an
 * address check, so accepted settings with publishing on have an address that parses.
 */
#include "publish/PublishDialog.h"

#include "publish/BrokerUrl.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace merlow::publish {

PublishDialog::PublishDialog(const PublishSettings& given, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PublishDialog"));
    setWindowTitle(QStringLiteral("Publishing"));
    on_ = new QCheckBox(QStringLiteral("&Publish the readings to an MQTT broker"), this);
    on_->setObjectName(QStringLiteral("PublishOn"));
    on_->setChecked(given.On);
    url_ = new QLineEdit(given.Url, this);
    url_->setObjectName(QStringLiteral("PublishUrl"));
    url_->setPlaceholderText(QStringLiteral("mqtt://[user@]host[:1883]/PREFIX"));
    // Wide enough for a long sample address in the field's own font.
    url_->setMinimumWidth(url_->fontMetrics().horizontalAdvance(QStringLiteral("mqtts://bench@broker.example.org:8883/station/tx1")));
    rate_ = new QSpinBox(this);
    rate_->setObjectName(QStringLiteral("PublishRate"));
    rate_->setRange(kMinRate, kMaxRate);
    rate_->setSuffix(QStringLiteral(" per second"));
    // A given rate outside the range is pulled to the nearer end: 200 is shown as 60.
    rate_->setValue(given.Rate);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("PublishPassword"));
    password_->setEchoMode(QLineEdit::Password);
    // The field starts empty because the dialog is not given the stored password; the placeholder
    // says what leaving it empty means.
    password_->setPlaceholderText(QStringLiteral("unchanged"));
    forget_ = new QCheckBox(QStringLiteral("&Forget the stored password"), this);
    forget_->setObjectName(QStringLiteral("PublishForget"));
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("PublishError"));
    QPalette red = error_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    error_->setPalette(red);
    // Shown only once accept has turned an address down.
    error_->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Broker:"), url_);
    form->addRow(QStringLiteral("&Readings:"), rate_);
    form->addRow(QStringLiteral("Pass&word:"), password_);
    form->addRow(QString(), forget_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so the button reaches the override below although QDialog's is named
    // here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(on_);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("The password is kept in the desktop's keyring."), this));
    layout->addWidget(error_);
    layout->addWidget(buttons);
    // The field is disabled but not cleared: taking the tick away again brings back what was
    // typed.
    connect(forget_, &QCheckBox::toggled, password_, &QWidget::setDisabled);
}

PublishSettings PublishDialog::Chosen() const {
    // In the order of PublishSettings' fields: Url, Rate, On.
    return {url_->text().trimmed(), rate_->value(), on_->isChecked()};
}

// Forgetting wins over text still standing in the disabled field.
QString PublishDialog::NewPassword() const { return forget_->isChecked() ? QString() : password_->text(); }
// Needed beside NewPassword, whose empty text alone would mean that the stored password stays.
bool PublishDialog::ForgetPassword() const { return forget_->isChecked(); }

void PublishDialog::accept() {
    // An address left empty is fine while publishing is off.
    if (on_->isChecked() || !url_->text().trimmed().isEmpty()) {
        // A faulty address is refused even with publishing off, so it cannot come up later when
        // publishing is switched on. Returning without the base class's accept keeps the dialog
        // open with the user's entries.
        if (const Result<BrokerUrl> url = ParseBrokerUrl(url_->text()); !url) {
            error_->setText(url.error());
            error_->show();
            url_->setFocus();
            return;
        }
    }
    QDialog::accept();
}

} // namespace merlow::publish
