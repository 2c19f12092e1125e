#pragma once
// The update window: looks for a newer release on the FTP server, downloads
// the installer with progress and cancel, and starts a verified installer.
// The flow does the work; the window shows its view and forwards buttons.

#include "update/UpdateFlow.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace merlow::help {
class HtmlHelp;
} // namespace merlow::help

namespace merlow::update {

class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    // Downloads land in `tempFolder`; `services` serve the flow and end the
    // program; `help` shows the window's help topic.
    // `messages` shows what the update asks or tells.
    UpdateWindow(const QString& tempFolder, const UpdateServices& services, help::HtmlHelp& help,
                 const MessageHandler& messages, QWidget* parent = nullptr);

    void PrepareUpdate() { flow_.PrepareUpdate(); }
    UpdateFlow& Flow() { return flow_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the buttons run: reached through them only.
    void LookForUpdate();
    void GetUpdate() { flow_.GetUpdate(); }
    void CancelDownload() { flow_.CancelDownload(); }
    void ShowHelp();

    QWidget* BuildMainPanel();
    QLayout* BuildButtonRow();
    QLayout* BuildDownloadRow();
    QLabel* NewLabel(const char* name, const QString& text = {});
    QPushButton* NewButton(const char* name, const QString& text);
    void ShowView();
    void EndProgram();

    help::HtmlHelp& help_;
    std::function<void()> endProgram_;
    UpdateFlow flow_;
    bool centred_ = false;

    QPushButton* lookButton_ = nullptr;
    QLabel* lookingLabel_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QLabel* localVersionLabel_ = nullptr;
    QLabel* newVersionLabel_ = nullptr;
    QLabel* reportLabel1_ = nullptr;
    QLabel* reportLabel2_ = nullptr;
    QLabel* reportLabel3_ = nullptr;
    QLabel* actionLabel_ = nullptr;
    QPushButton* getButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLabel* bytesLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
};

} // namespace merlow::update
