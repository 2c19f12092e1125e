/*
 * Lets the user pick a folder, a file name and optional command texts, and turns them into a file
 * path and a launch command for the caller. The constructor only builds and connects the controls;
 * TakeSettings then fills them. From there the tree's selection runs FolderChosen and the edits
 * run ExportFileEdited or UpdateCommandLabel, all of which refresh the preview label. Execute
 * checks the choice, fills the public results and closes the window, while Save only copies the
 * entries into KeptSettings. A folder that does not exist or disappears goes through
 * ShowMissingFolder, which empties the selection and so disables Execute.
 */
#include "summary/ExportWindow.h"

#include "base/ProgramFolders.h"
#include "base/Messages.h"
#include "base/ShortenPath.h"
#include "summary/ExportRules.h"
#include "widgets/ScreenPlace.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace merlow::summary {
namespace {

const char* const kGreen = "#008000";
const char* const kBlue = "#0000ff";
// The overwrite question shows the path within this width of the window's font.
constexpr int kQuestionPathWidth = 500;

// The nearest folder at or above `path` that exists.
QString ExistingAncestor(QString path) {
    // Climbs one level at a time: with only "/a" on disk, "/a/b/c" is tried, then "/a/b", and "/a"
    // is returned. An empty path comes back empty.
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        // A root is its own parent, so a root that does not exist would keep the loop going for
        // ever.
        if (parent == path)
            return {};
        path = parent;
    }
    return path;
}

} // namespace

ExportWindow::ExportWindow(const ExportSettings& settings, const MessageHandler& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      settings_(settings), messages_(messages), help_(this) {
    setObjectName(QStringLiteral("frmSummaryExport"));
    setWindowTitle(QStringLiteral(" Export the summary as a *.RTF file to another program"));
    QFont windowFont = font();
    windowFont.setPointSize(8);
    setFont(windowFont);

    auto* top = new QHBoxLayout;
    top->addWidget(BuildFolderTree());
    top->addLayout(BuildEntries(), 1);

    commandLabel_ = NewLabel("RzLabel_Command", QString());
    commandLabel_->setFrameShape(QFrame::StyledPanel);
    QLabel* RzLabel1 = NewLabel(
        "RzLabel1", QStringLiteral("The executed command is:  \"Text_before  Folder/Filename.rtf  Text_after\""), kBlue);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(commandLabel_);
    layout->addWidget(RzLabel1);
    layout->addLayout(BuildButtonRow());
    setFixedSize(704, 443);

    connect(exportFileEdit_, &QLineEdit::textChanged, this, &ExportWindow::ExportFileEdited);
    connect(beforeEdit_, &QLineEdit::textChanged, this, &ExportWindow::UpdateCommandLabel);
    connect(afterEdit_, &QLineEdit::textChanged, this, &ExportWindow::UpdateCommandLabel);
    // setModel gives the tree its selection model, so this connection has to come after
    // BuildFolderTree.
    connect(folderTree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ExportWindow::FolderChosen);
    connect(executeButton_, &QPushButton::clicked, this, &ExportWindow::Execute);
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton_, &QPushButton::clicked, this, &ExportWindow::Save);
    connect(helpButton_, &QPushButton::clicked, this, &ExportWindow::ShowHelp);
    // Nothing is selected yet and no signal has fired: this disables Execute and puts the request
    // for a folder in the preview's place.
    FolderChosen();
}

QLabel* ExportWindow::NewLabel(const char* name, const QString& text, const char* colour) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    // Paths and entries are shown as typed, never as markup.
    label->setTextFormat(Qt::PlainText);
    if (colour)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    return label;
}

QLineEdit* ExportWindow::NewEdit(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QPushButton* ExportWindow::NewButton(const char* name, const QString& text, const QString& hint) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    // Return in an edit presses no button.
    button->setAutoDefault(false);
    return button;
}

QWidget* ExportWindow::BuildFolderTree() {
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setReadOnly(true);
    // The model reads and watches nothing until it has a root path.
    folders_->setRootPath(QDir::rootPath());
    folderTree_ = new QTreeView(this);
    WatchRemovedFolders(); // before the view, which moves its selection on

    folderTree_->setObjectName(QStringLiteral("RzDirectoryTree_Export"));
    // The view connects to the model here, after the watcher, and slots run in the order they were
    // connected.
    folderTree_->setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column)
        folderTree_->hideColumn(column);
    folderTree_->setHeaderHidden(true);
    folderTree_->setSelectionMode(QAbstractItemView::SingleSelection);
    folderTree_->setFixedSize(409, 317);
    // The model fills and sorts folders in the background, which moves rows
    // after the first scroll; each loaded ancestor of the selection, and
    // each sort that follows, scrolls again.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        const QString selected = SelectedFolder();
        // With "/home/a" selected, loading "/home" scrolls again but loading "/hom" does not,
        // because the slash is part of the comparison. The root already ends in one and gets no
        // second.
        if (selected == loaded || selected.startsWith(loaded.endsWith('/') ? loaded : loaded + '/'))
            ScrollToSelection();
    });
    connect(folders_, &QAbstractItemModel::layoutChanged, this, &ExportWindow::ScrollToSelection);

    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NewLabel("Label4", QStringLiteral("Folder")));
    layout->addWidget(folderTree_);
    layout->addStretch(1);
    return box;
}

QLayout* ExportWindow::BuildEntries() {
    exportFileEdit_ = NewEdit("RzEdit_ExportFile");
    beforeEdit_ = NewEdit("RzEdit_Before");
    afterEdit_ = NewEdit("RzEdit_AFter");
    auto* edits = new QGridLayout;
    edits->addWidget(NewLabel("Label1", QStringLiteral("Filename.rtf")), 0, 0);
    edits->addWidget(exportFileEdit_, 0, 1);
    edits->addWidget(NewLabel("Label2", QStringLiteral("Text_before")), 1, 0);
    edits->addWidget(beforeEdit_, 1, 1);
    edits->addWidget(NewLabel("Label3", QStringLiteral("Text_after")), 2, 0);
    edits->addWidget(afterEdit_, 2, 1);

    auto* layout = new QVBoxLayout;
    layout->addLayout(edits);
    const std::pair<const char*, const char*> notes[] = {
        {"RzLabel3", "The window allows you to export the summary to another program  The Summary is first saved as "
                     "a *.rtf file specified by the 'Folder ' and 'Filename' control.  The save file is then launched "
                     "in the new program."},
        {"RzLabel4", "If the 'Text_before' and 'Text_after' fields are clear, then the *.rtf file is launched just as "
                     "if you had doubled-clicked the file in explorer. A *.rtf file will open in the default program "
                     "for *rtf files. This is usually your default wordprocessor (eg: MS Word)."},
        {"RzLabel5", "The 'Text_before' field can be used to specify a program name. The *.rtf filename is then the "
                     "first command line parameter for the file and 'Text_after' is an optional second command line "
                     "parameter."},
        {"RzLabel6", "Eg:  Setting Text_before to 'Word' will execute the command: 'Word  filename.rtf' which will "
                     "force Word to open the *rtf file."},
    };
    for (const auto& [name, text] : notes) {
        QLabel* note = NewLabel(name, QString::fromLatin1(text), kGreen);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addStretch(1);
    return layout;
}

QLayout* ExportWindow::BuildButtonRow() {
    executeButton_ = NewButton("RzBitBtn_Execute", QStringLiteral("Execute"),
                                 QStringLiteral("Accept any changes made."));
    executeButton_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    exitButton_ = NewButton("RzBitBtn_Exit", QStringLiteral("Exit"), QStringLiteral("Reject any changes made."));
    exitButton_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    saveButton_ = NewButton("RzBitBtn_Save", QStringLiteral("Save"), QString());
    saveButton_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    helpButton_ = NewButton("RzBitBtn_Help", QStringLiteral("Help"), QString());
    helpButton_->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));

    QLabel* RzLabel2 = NewLabel(
        "RzLabel2", QStringLiteral("The 'Save' button saves the settings on this window as default for this wokstation."),
        kGreen);
    RzLabel2->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(RzLabel2, 1);
    for (QPushButton* button : {executeButton_, exitButton_, saveButton_, helpButton_})
        row->addWidget(button);
    return row;
}

// Fills the controls from settings_, which holds the constructor's values or, after a Save, the
// saved ones.
void ExportWindow::TakeSettings() {
    LaunchTarget.clear();
    LaunchParameters.clear();
    SelectFolder(settings_.Folder);
    exportFileEdit_->setText(settings_.File);
    // The rule runs even when the text was already there.
    ExportFileEdited();
    beforeEdit_->setText(settings_.Before);
    afterEdit_->setText(settings_.After);
    // An edit set to the text it already holds sends no signal, so the preview is refreshed once
    // more at the end.
    UpdateCommandLabel();
}

void ExportWindow::SelectFolder(const QString& path) {
    // Brings the path to the model's form: forward slashes, no trailing one, "." and ".."
    // resolved. An empty path stays empty and ends as a missing folder without a name, for which
    // the label just asks for a choice.
    const QString clean = path.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(path));
    const QModelIndex index = clean.isEmpty() ? QModelIndex() : folders_->index(clean);
    // The disk is asked as well as the model, which also turns away a path that names a file.
    if (!index.isValid() || !QFileInfo(folders_->filePath(index)).isDir()) {
        ShowMissingFolder(clean);
        return;
    }
    missing_.clear();
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        folderTree_->expand(parent);
    // Makes the folder both current and selected: ScrollToSelection goes by the current index,
    // SelectedFolder by the selection. A changed selection runs FolderChosen, which enables
    // Execute.
    folderTree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    ScrollToSelection();
}

// Nothing selected, so Execute waits; the tree opens where the folder was,
// and the preview's place says what is wrong.
void ExportWindow::ShowMissingFolder(const QString& path) {
    // Set before the selection is cleared, because clearing it runs FolderChosen at once and the
    // label reads this.
    missing_ = path;
    QItemSelectionModel* selection = folderTree_->selectionModel();
    selection->clearSelection();
    // clearSelection leaves the current index in place, and a later ScrollToSelection would pull
    // the tree back to the old folder.
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    const QString near = ExistingAncestor(path);
    if (const QModelIndex index = near.isEmpty() ? QModelIndex() : folders_->index(near); index.isValid()) {
        // Unlike SelectFolder, this opens the folder itself too, so that its subfolders are listed
        // to choose from.
        for (QModelIndex parent = index; parent.isValid(); parent = parent.parent())
            folderTree_->expand(parent);
        folderTree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    // If nothing was selected before, clearing sent no signal, so the button and the label are
    // brought up to date here. That is the case when the folder in the settings is already gone as
    // the window opens.
    FolderChosen();
}

// A selected folder (or one above it) deleted while the window is open is
// not replaced by a neighbour: the selection is cleared and the user told.
// Rows that the model drops and adds while it fills are left alone.
void ExportWindow::WatchRemovedFolders() {
    // Works in two steps: the paths of the rows have to be read before the removal, and the
    // selection cleared after the view has moved it. removed_ carries the folder from one to the
    // other. With "/data/old/x" selected and "/data/old" deleted, the row's path is a prefix of
    // the selection, removed_ becomes "/data/old/x", and the tree is left open at "/data".
    connect(folders_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                const QString selected = SelectedFolder();
                if (selected.isEmpty() || QFileInfo(selected).isDir())
                    return;
                for (int row = first; row <= last && removed_.isEmpty(); ++row) {
                    const QString gone = folders_->filePath(folders_->index(row, 0, parent));
                    if (!gone.isEmpty() &&
                        (selected == gone || selected.startsWith(gone.endsWith('/') ? gone : gone + '/')))
                        removed_ = selected;
                }
            });
    // Once the view has done with the removal.
    connect(folders_, &QAbstractItemModel::rowsRemoved, this, [this] {
        // This slot was connected before the view's, so a direct call would still come ahead of
        // the view's own handling; the queued one runs once control is back in the event loop.
        // std::exchange hands over the path and empties removed_ for the next removal.
        if (!removed_.isEmpty())
            QMetaObject::invokeMethod(
                this, [this] { ShowMissingFolder(std::exchange(removed_, QString())); }, Qt::QueuedConnection);
    });
}

void ExportWindow::ScrollToSelection() {
    const QModelIndex current = folderTree_->selectionModel()->currentIndex();
    if (current.isValid())
        folderTree_->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

QString ExportWindow::SelectedFolder() const {
    // A click selects the whole row, hidden columns included; each of its cells gives the same
    // path, so the first is enough.
    const QModelIndexList selected = folderTree_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : folders_->filePath(selected.first());
}

void ExportWindow::UpdateCommandLabel() {
    const QString folder = SelectedFolder();
    // Without a folder the preview would show the file in the root folder.
    if (folder.isEmpty()) {
        commandLabel_->setText(missing_.isEmpty()
                                     ? QStringLiteral("No folder is selected: choose the folder to export into.")
                                     : QStringLiteral("The folder ") + missing_ +
                                           QStringLiteral(" does not exist: choose the folder to export into."));
        return;
    }
    commandLabel_->setText(
        ExportCommandText(beforeEdit_->text(), folder, exportFileEdit_->text(), afterEdit_->text()));
}

// Rewrites the name on each change and puts the caret before the dot, so that typing goes on in
// the stem: "report.doc" becomes "report.rtf" with the caret at 6. An emptied box turns into
// ".rtf" with the caret at 0.
void ExportWindow::ExportFileEdited() {
    const ExportFileName fixed = ExportFileNameRule(exportFileEdit_->text());
    if (fixed.Name != exportFileEdit_->text()) {
        // The rule's result is its own fixed point: no second round.
        const QSignalBlocker quiet(exportFileEdit_);
        exportFileEdit_->setText(fixed.Name);
    }
    // Comes after setText, which moves the caret to the end. A stem of 40 characters leaves no
    // dot, and the caret then stays at the end.
    exportFileEdit_->setCursorPosition(fixed.Caret);
    UpdateCommandLabel();
}

// Without a folder there is nowhere to save: Execute waits for one.
void ExportWindow::FolderChosen() {
    executeButton_->setEnabled(!SelectedFolder().isEmpty());
    UpdateCommandLabel();
}

// Runs the checks in order and fills the results only after the last one, so an early return
// leaves them untouched and the window open.
void ExportWindow::Execute() {
    const QString folder = SelectedFolder();
    if (folder.isEmpty())
        return;
    // Deleted before the tree has heard of it.
    if (!QFileInfo(folder).isDir()) {
        ShowMissingFolder(folder);
        return;
    }
    const ExportLaunch launch =
        ComposeExportLaunch(beforeEdit_->text(), folder, exportFileEdit_->text(), afterEdit_->text());
    // The path is shortened for the question alone; the results keep it whole.
    if (QFileInfo::exists(launch.ExportPath)) {
        const QFontMetrics metrics(font());
        const QString shown = ShortenPath(launch.ExportPath, kQuestionPathWidth,
                                          [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
        const MessageAnswer answer =
            messages_({kMessageTitle, QStringLiteral("File ") + shown +
                                            QStringLiteral(" exists.\r\nDo you want to overwrite it ?"),
                         MessageIcon::Question, MessageButtons::YesNo});
        if (answer != MessageAnswer::Yes)
            return;
    }
    ExportPath = launch.ExportPath;
    LaunchTarget = launch.LaunchTarget;
    LaunchParameters = launch.LaunchParameters;
    accept();
}

// Neither closes the window nor writes to storage: the opener finds the copy in KeptSettings, even
// after Exit. A second Save replaces the first, and with nothing selected the folder is kept as
// empty.
void ExportWindow::Save() {
    settings_.Folder = SelectedFolder();
    settings_.File = exportFileEdit_->text();
    settings_.Before = beforeEdit_->text();
    settings_.After = afterEdit_->text();
    KeptSettings = settings_;
}

void ExportWindow::ShowHelp() {
    help_.SetChmFile(DataFolder() + help::kSummaryHelpFile);
    help_.ShowContext(help::kHelpSummaryExport);
}

void ExportWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A scroll made while the window was hidden went by an unfinished layout, so it is repeated at
    // each show.
    ScrollToSelection();
    // Only the first show centres the window; later ones leave it where the user moved it.
    if (centred_)
        return;
    centred_ = true;
    widgets::CentreOnScreen(this);
}

} // namespace merlow::summary
