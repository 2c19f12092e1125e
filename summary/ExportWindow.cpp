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
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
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

    RzLabel_Command = NewLabel("RzLabel_Command", QString());
    RzLabel_Command->setFrameShape(QFrame::StyledPanel);
    QLabel* RzLabel1 = NewLabel(
        "RzLabel1", QStringLiteral("The executed command is:  \"Text_before  Folder/Filename.rtf  Text_after\""), kBlue);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(RzLabel_Command);
    layout->addWidget(RzLabel1);
    layout->addLayout(BuildButtonRow());
    setFixedSize(704, 443);

    connect(RzEdit_ExportFile, &QLineEdit::textChanged, this, &ExportWindow::RzEdit_ExportFileChange);
    connect(RzEdit_Before, &QLineEdit::textChanged, this, &ExportWindow::UpdateCommandLabel);
    connect(RzEdit_AFter, &QLineEdit::textChanged, this, &ExportWindow::UpdateCommandLabel);
    connect(RzDirectoryTree_Export->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ExportWindow::RzDirectoryTree_ExportChange);
    connect(RzBitBtn_Execute, &QPushButton::clicked, this, &ExportWindow::RzBitBtn_ExecuteClick);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzBitBtn_Save, &QPushButton::clicked, this, &ExportWindow::RzBitBtn_SaveClick);
    connect(RzBitBtn_Help, &QPushButton::clicked, this, &ExportWindow::RzBitBtn_HelpClick);
    RzDirectoryTree_ExportChange();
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
    folders_->setRootPath(QDir::rootPath());
    RzDirectoryTree_Export = new QTreeView(this);
    WatchRemovedFolders(); // before the view, which moves its selection on

    RzDirectoryTree_Export->setObjectName(QStringLiteral("RzDirectoryTree_Export"));
    RzDirectoryTree_Export->setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column)
        RzDirectoryTree_Export->hideColumn(column);
    RzDirectoryTree_Export->setHeaderHidden(true);
    RzDirectoryTree_Export->setSelectionMode(QAbstractItemView::SingleSelection);
    RzDirectoryTree_Export->setFixedSize(409, 317);
    // The model fills and sorts folders in the background, which moves rows
    // after the first scroll; each loaded ancestor of the selection scrolls again.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        const QString selected = SelectedFolder();
        if (selected == loaded || selected.startsWith(loaded.endsWith('/') ? loaded : loaded + '/'))
            ScrollToSelection();
    });

    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NewLabel("Label4", QStringLiteral("Folder")));
    layout->addWidget(RzDirectoryTree_Export);
    layout->addStretch(1);
    return box;
}

QLayout* ExportWindow::BuildEntries() {
    RzEdit_ExportFile = NewEdit("RzEdit_ExportFile");
    RzEdit_Before = NewEdit("RzEdit_Before");
    RzEdit_AFter = NewEdit("RzEdit_AFter");
    auto* edits = new QGridLayout;
    edits->addWidget(NewLabel("Label1", QStringLiteral("Filename.rtf")), 0, 0);
    edits->addWidget(RzEdit_ExportFile, 0, 1);
    edits->addWidget(NewLabel("Label2", QStringLiteral("Text_before")), 1, 0);
    edits->addWidget(RzEdit_Before, 1, 1);
    edits->addWidget(NewLabel("Label3", QStringLiteral("Text_after")), 2, 0);
    edits->addWidget(RzEdit_AFter, 2, 1);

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
    RzBitBtn_Execute = NewButton("RzBitBtn_Execute", QStringLiteral("Execute"),
                                 QStringLiteral("Accept any changes made."));
    RzBitBtn_Execute->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    RzBitBtn_Exit = NewButton("RzBitBtn_Exit", QStringLiteral("Exit"), QStringLiteral("Reject any changes made."));
    RzBitBtn_Exit->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    RzBitBtn_Save = NewButton("RzBitBtn_Save", QStringLiteral("Save"), QString());
    RzBitBtn_Save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    RzBitBtn_Help = NewButton("RzBitBtn_Help", QStringLiteral("Help"), QString());
    RzBitBtn_Help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));

    QLabel* RzLabel2 = NewLabel(
        "RzLabel2", QStringLiteral("The 'Save' button saves the settings on this window as default for this wokstation."),
        kGreen);
    RzLabel2->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(RzLabel2, 1);
    for (QPushButton* button : {RzBitBtn_Execute, RzBitBtn_Exit, RzBitBtn_Save, RzBitBtn_Help})
        row->addWidget(button);
    return row;
}

void ExportWindow::TakeSettings() {
    LaunchTarget.clear();
    LaunchParameters.clear();
    SelectFolder(settings_.Folder);
    RzEdit_ExportFile->setText(settings_.File);
    // The rule runs even when the text was already there.
    RzEdit_ExportFileChange();
    RzEdit_Before->setText(settings_.Before);
    RzEdit_AFter->setText(settings_.After);
    UpdateCommandLabel();
}

void ExportWindow::SelectFolder(const QString& path) {
    const QString clean = path.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(path));
    const QModelIndex index = clean.isEmpty() ? QModelIndex() : folders_->index(clean);
    if (!index.isValid() || !QFileInfo(folders_->filePath(index)).isDir()) {
        ShowMissingFolder(clean);
        return;
    }
    missing_.clear();
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        RzDirectoryTree_Export->expand(parent);
    RzDirectoryTree_Export->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    ScrollToSelection();
}

// Nothing selected, so Execute waits; the tree opens where the folder was,
// and the preview's place says what is wrong.
void ExportWindow::ShowMissingFolder(const QString& path) {
    missing_ = path;
    QItemSelectionModel* selection = RzDirectoryTree_Export->selectionModel();
    selection->clearSelection();
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    const QString near = ExistingAncestor(path);
    if (const QModelIndex index = near.isEmpty() ? QModelIndex() : folders_->index(near); index.isValid()) {
        for (QModelIndex parent = index; parent.isValid(); parent = parent.parent())
            RzDirectoryTree_Export->expand(parent);
        RzDirectoryTree_Export->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    RzDirectoryTree_ExportChange();
}

// A selected folder (or one above it) deleted while the window is open is
// not replaced by a neighbour: the selection is cleared and the user told.
// Rows that the model drops and adds while it fills are left alone.
void ExportWindow::WatchRemovedFolders() {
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
        if (!removed_.isEmpty())
            QMetaObject::invokeMethod(
                this, [this] { ShowMissingFolder(std::exchange(removed_, QString())); }, Qt::QueuedConnection);
    });
}

void ExportWindow::ScrollToSelection() {
    const QModelIndex current = RzDirectoryTree_Export->selectionModel()->currentIndex();
    if (current.isValid())
        RzDirectoryTree_Export->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

QString ExportWindow::SelectedFolder() const {
    const QModelIndexList selected = RzDirectoryTree_Export->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : folders_->filePath(selected.first());
}

void ExportWindow::UpdateCommandLabel() {
    const QString folder = SelectedFolder();
    // Without a folder the preview would show the file in the root folder.
    if (folder.isEmpty()) {
        RzLabel_Command->setText(missing_.isEmpty()
                                     ? QStringLiteral("No folder is selected: choose the folder to export into.")
                                     : QStringLiteral("The folder ") + missing_ +
                                           QStringLiteral(" does not exist: choose the folder to export into."));
        return;
    }
    RzLabel_Command->setText(
        ExportCommandText(RzEdit_Before->text(), folder, RzEdit_ExportFile->text(), RzEdit_AFter->text()));
}

void ExportWindow::RzEdit_ExportFileChange() {
    const ExportFileName fixed = ExportFileNameRule(RzEdit_ExportFile->text());
    if (fixed.Name != RzEdit_ExportFile->text()) {
        // The rule's result is its own fixed point: no second round.
        const QSignalBlocker quiet(RzEdit_ExportFile);
        RzEdit_ExportFile->setText(fixed.Name);
    }
    RzEdit_ExportFile->setCursorPosition(fixed.Caret);
    UpdateCommandLabel();
}

// Without a folder there is nowhere to save: Execute waits for one.
void ExportWindow::RzDirectoryTree_ExportChange() {
    RzBitBtn_Execute->setEnabled(!SelectedFolder().isEmpty());
    UpdateCommandLabel();
}

void ExportWindow::RzBitBtn_ExecuteClick() {
    const QString folder = SelectedFolder();
    if (folder.isEmpty())
        return;
    // Deleted before the tree has heard of it.
    if (!QFileInfo(folder).isDir()) {
        ShowMissingFolder(folder);
        return;
    }
    const ExportLaunch launch =
        ComposeExportLaunch(RzEdit_Before->text(), folder, RzEdit_ExportFile->text(), RzEdit_AFter->text());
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

void ExportWindow::RzBitBtn_SaveClick() {
    settings_.Folder = SelectedFolder();
    settings_.File = RzEdit_ExportFile->text();
    settings_.Before = RzEdit_Before->text();
    settings_.After = RzEdit_AFter->text();
    KeptSettings = settings_;
}

void ExportWindow::RzBitBtn_HelpClick() {
    help_.SetChmFile(DataFolder() + help::kSummaryHelpFile);
    help_.ShowContext(help::kHelpSummaryExport);
}

void ExportWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ScrollToSelection();
    if (centred_)
        return;
    centred_ = true;
    widgets::CentreOnScreen(this);
}

} // namespace merlow::summary
