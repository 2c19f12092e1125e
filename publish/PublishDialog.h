#pragma once
// Setup ▸ Publishing…: the broker's address, the rate, on or off, and the
// broker's password, which goes to the keyring and is never shown again.

#include "publish/PublishSettings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace merlow::publish {

class PublishDialog : public QDialog {
    Q_OBJECT
public:
    explicit PublishDialog(const PublishSettings& given, QWidget* parent = nullptr);

    PublishSettings Chosen() const;
    // What was typed in the password field; empty keeps the stored one.
    QString NewPassword() const;
    bool ForgetPassword() const;

    void accept() override; // not with an address that is none

private:
    QCheckBox* on_;
    QLineEdit* url_;
    QSpinBox* rate_;
    QLineEdit* password_;
    QCheckBox* forget_;
    QLabel* error_;
};

} // namespace merlow::publish
