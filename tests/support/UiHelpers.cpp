#include "tests/support/UiHelpers.h"

#include "settings/UIniData.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <stdexcept>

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
    previous_ = merlow::SetMessageHandler([this](const merlow::MessageRequest& r) {
        Messages.push_back(r.text);
        return merlow::MessageAnswer::Ok;
    });
}

UiFixture::~UiFixture() { merlow::SetMessageHandler(previous_); }

QString UiFixture::StorePath() const { return Dir.filePath("Dalmo/MerLow.conf"); }

merlow::IniData_type UiFixture::StoredSettings() const {
    merlow::IniData_type settings;
    // Without a screen nothing is clamped, so nothing is written.
    (void)merlow::ReadCoordinates(settings, std::nullopt);
    merlow::ReadIniData(settings);
    merlow::ReadPrintSettings('S', settings.Print);
    return settings;
}

void UiFixture::ChangeStoredSettings(const std::function<void(merlow::IniData_type&)>& change) {
    merlow::IniData_type settings = StoredSettings();
    change(settings);
    for (const QString& error : {merlow::WriteIniData(settings), merlow::WriteCoordinates(settings),
                                 merlow::WritePrintSettings('S', settings.Print)})
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString()); // a failed test, also outside gtest
}
