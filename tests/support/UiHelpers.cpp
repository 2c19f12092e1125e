#include "tests/support/UiHelpers.h"

#include "settings/UIniData.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTimer>

void OnNextModal(std::function<void(QWidget*)> action) {
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [action, attempt] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            action(modal);
            return;
        }
        QTimer::singleShot(10, *attempt);
    };
    QTimer::singleShot(0, *attempt);
}

UiFixture::UiFixture() : dataHome_("XDG_DATA_HOME", QFile::encodeName(Dir.filePath("data"))) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.path());
    merlow::IniData = merlow::IniData_type();
    previous_ = merlow::SetMessageHandler([this](const merlow::MessageRequest& r) {
        Messages.push_back(r.text);
        return merlow::MessageAnswer::Ok;
    });
}

UiFixture::~UiFixture() { merlow::SetMessageHandler(previous_); }

QString UiFixture::StorePath() const { return Dir.filePath("Dalmo/MerLow.conf"); }
