#pragma once
// The export window: the user picks a folder and a file name for the summary,
// and optionally a program to open it with and a trailing parameter. It only
// gathers and checks these; the editor saves and launches once it has closed.

#include "base/Messages.h"
#include "help/HtmlHelp.h"
#include "summary/ExportSettings.h"

#include <QDialog>

#include <optional>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace merlow::summary {

class ExportWindow : public QDialog {
    Q_OBJECT
public:
    ExportWindow(const ExportSettings& settings, const MessageHandler& messages, QWidget* parent = nullptr);

    // Results, empty unless Execute closed the window.
    QString LaunchTarget;
    QString LaunchParameters;
    QString ExportPath;
    // What Save kept as the default, for the opener to store; none when Save
    // was not used.
    std::optional<ExportSettings> KeptSettings;

    void TakeSettings();
    // The folder selected in the tree; empty when none is.
    QString SelectedFolder() const;
    // Selects a folder in the tree and scrolls to it. A missing one leaves
    // nothing selected, shows its nearest existing folder and says so in
    // place of the preview.
    void SelectFolder(const QString& path);

    help::HtmlHelp& Help() { return help_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the boxes, the tree and the buttons run: reached through them only.
    void UpdateCommandLabel();
    void ExportFileEdited();
    void FolderChosen();
    void Execute();
    void Save();
    void ShowHelp();

    ExportSettings settings_;
    MessageHandler messages_;
    QLabel* NewLabel(const char* name, const QString& text, const char* colour = nullptr);
    QLineEdit* NewEdit(const char* name);
    QPushButton* NewButton(const char* name, const QString& text, const QString& hint);
    QWidget* BuildFolderTree();
    void ScrollToSelection();
    void ShowMissingFolder(const QString& path);
    void WatchRemovedFolders();
    QLayout* BuildEntries();
    QLayout* BuildButtonRow();

    QTreeView* folderTree_ = nullptr;
    QLineEdit* exportFileEdit_ = nullptr;
    QLineEdit* beforeEdit_ = nullptr;
    QLineEdit* afterEdit_ = nullptr;
    QLabel* commandLabel_ = nullptr;
    QPushButton* executeButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QFileSystemModel* folders_ = nullptr;
    // Its own viewer for its own help file: the editor's stays on the program's.
    help::HtmlHelp help_;
    bool centred_ = false;
    QString missing_; // the folder asked for that does not exist; empty when none
    QString removed_; // the selected folder while the model removes it
};

} // namespace merlow::summary
