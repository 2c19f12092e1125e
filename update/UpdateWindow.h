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

    void RzBitBtn_LookForUpdateClick();
    void RzBitBtn_GetUpdateAppClick() { flow_.GetUpdate(); }
    void RzBitBtn_CancelAppClick() { flow_.CancelDownload(); }
    void RzBitBtn_HelpClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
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

    QPushButton* RzBitBtn_LookForUpdate = nullptr;
    QLabel* RzLabel_Looking = nullptr;
    QPushButton* RzBitBtn_Help = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QLabel* RzLabel_AppLocalVersion = nullptr;
    QLabel* RzLabel_AppNewVersion = nullptr;
    QLabel* RzLabel_AppReport1 = nullptr;
    QLabel* RzLabel_AppReport2 = nullptr;
    QLabel* RzLabel_AppReport3 = nullptr;
    QLabel* RzLabel_AppActionMsg = nullptr;
    QPushButton* RzBitBtn_GetUpdateApp = nullptr;
    QPushButton* RzBitBtn_CancelApp = nullptr;
    QLabel* RzLabel_BytesApp = nullptr;
    QProgressBar* RzPB_App = nullptr;
};

} // namespace merlow::update
