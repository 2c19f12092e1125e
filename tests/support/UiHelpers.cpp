#include "tests/support/UiHelpers.h"

#include "config/ProgramSettings.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

using namespace merlow::config;
using namespace merlow::printing;

namespace {

// Each attempt hands the action on to the next: nothing holds itself, so
// nothing stays behind once the modal has been met.
void ActOnModal(const std::function<void(QWidget*)>& action) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        action(modal);
        return;
    }
    QTimer::singleShot(10, [action] { ActOnModal(action); });
}

} // namespace

void OnNextModal(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action = std::move(action)] { ActOnModal(action); });
}

void AnswerNextFileDialog(const QString& path, QString* filter) {
    OnNextModal([path, filter](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            throw std::runtime_error("the next window is no file dialog"); // a failed test
        if (filter)
            *filter = dialog->selectedNameFilter();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        // Saving over a file that is there asks first: Yes, as the user chose it.
        if (dialog->acceptMode() == QFileDialog::AcceptSave && QFileInfo::exists(path))
            OnNextModal([](QWidget* question) {
                if (auto* box = qobject_cast<QMessageBox*>(question))
                    box->button(QMessageBox::Yes)->click();
            });
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

UiFixture::UiFixture() : dataHome_("XDG_DATA_HOME", QFile::encodeName(Dir.filePath("data"))) {}

QString UiFixture::StorePath() const { return Dir.filePath("Dalmo/MerLow.conf"); }

merlow::config::ProgramSettings UiFixture::StoredSettings() const {
    merlow::config::ProgramSettings settings;
    // Without a screen nothing is clamped, so nothing is written.
    (void)Store().Load(settings);
    return settings;
}

void UiFixture::ChangeStoredSettings(const std::function<void(merlow::config::ProgramSettings&)>& change) {
    merlow::config::ProgramSettings settings = StoredSettings();
    change(settings);
    using merlow::config::Stored;
    if (const merlow::Result<> done = Store().Save(settings, Stored::Places | Stored::Choices | Stored::SummaryPrint);
        !done)
        throw std::runtime_error(done.error().toStdString()); // a failed test, also outside gtest
}
