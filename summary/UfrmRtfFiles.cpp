// The summary editor's documents: building the summary, opening and saving files.
#include "summary/UfrmRtf.h"

#include "base/UGlobals.h"
#include "base/UMessages.h"
#include "summary/UPlainTextLoad.h"
#include "summary/URtfReader.h"
#include "summary/URtfWriter.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSaveFile>
#include <QTextEdit>
#include <QToolBar>

namespace merlow {
namespace {

// Each filter lists both letter cases: file names on Linux are case-sensitive.
const QString kFileFilter = QStringLiteral(
    "Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt);;All Files (*)");

void ShowWarning(const QString& text) {
    ShowMessage({kMessageTitle, text, MessageIcon::Warning, MessageButtons::Ok});
}

// The data folder is read-only once installed: the dialogs start among the
// user's own files instead.
QString UserFolderForDialogs() {
    CreateFolder(UserDataFolder());
    return UserDataFolder();
}

void ShowFileError(const QString& text) { ShowMessage({kMessageTitle, text, MessageIcon::Error, MessageButtons::Ok}); }

QString AskOpenWithDialog(QWidget* parent, const QString& start) {
    return QFileDialog::getOpenFileName(parent, QString(), start, kFileFilter);
}

QString AskSaveWithDialog(QWidget* parent, const QString& start) {
    // The overwrite question is the editor's own, asked once ".RTF" has been added.
    return QFileDialog::getSaveFileName(parent, QString(), start, kFileFilter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

} // namespace

QString WithDefaultExtension(const QString& path) {
    // An empty path stays empty, and an existing suffix is kept: "report" becomes "report.RTF",
    // while "report.txt" and "run.2" stay as they are.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".RTF");
}

void TfrmRtf::PrepareSummary() {
    if (settings_.Place.isValid()) {
        move(settings_.Place.topLeft());
        resize(settings_.Place.size());
    }
    SummaryWriter->BaseFontSize = 9;
    SummaryWriter->BaseFontName = QStringLiteral("Ariel");
    // BuildSummary processes pending events while it loads, so the tools are off until it returns;
    // otherwise a click could act on a half-built document.
    ToolBar->setEnabled(false);
    Ruler->setEnabled(false);
    BuildSummary();
    ToolBar->setEnabled(true);
    Ruler->setEnabled(true);
}

void TfrmRtf::BuildSummary() {
    ShowModified(false);
    QFont measured = font();
    measured.setStyle(QFont::StyleNormal);
    measured.setWeight(QFont::Normal);
    // The tab unit is the pixel width of a ten-character date, measured upright and at normal
    // weight whatever the window's font style. The writer scales it to twips: a width of 60 puts
    // the first tab stop at 1200 and the indents at 1080.
    SummaryWriter->TabUnit = QFontMetrics(measured).horizontalAdvance(QStringLiteral("23/12/2004"));
    try {
        // This comes before the editor is cleared, so when writing fails the editor keeps the text
        // it had.
        WriteSummaryDocument(*SummaryWriter, settings_.TempFile, settings_.Forward, settings_.Reflected,
                             settings_.PrintInColor);
    } catch (const RtfWriteError&) {
        ShowWarning(QStringLiteral("Error creating RTF file"));
        return;
    }
    SetEditorRect();
    Editor->clear();
    Editor->setAcceptRichText(true);
    bool loaded = false;
    // The file may still be held by the writer's side for a moment; the
    // temporary file never outlives the first attempt that ran.
    for (int attempt = 0; attempt < 4 && !loaded; ++attempt) {
        QFile file(settings_.TempFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            // readAll gives no sign of failure in its result, so the file's error state is
            // checked; a partly read summary never reaches the editor.
            loaded = file.error() == QFileDevice::NoError;
            if (loaded)
                ReadRtf(bytes, *Editor->document());
        }
        file.close();
        QApplication::processEvents();
        QFile::remove(settings_.TempFile);
    }
    if (!loaded)
        ShowWarning(QStringLiteral("Data display: Failed to load file ") + settings_.TempFile);
    Editor->moveCursor(QTextCursor::Start);
    Editor->document()->setModified(false);
    ShowModified(false);
}

// The whole file is read before the document is touched, so a failed open or read leaves the
// current text, file name and modified state alone.
void TfrmRtf::OpenFile(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowFileError(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ShowFileError(file.errorString());
        return;
    }
    // The content decides, not the extension: a .txt file that starts with an RTF header is read
    // as RTF.
    if (IsRtf(bytes))
        ReadRtf(bytes, *Editor->document());
    else
        LoadPlainText(bytes, *Editor->document());
    SetEditorRect();
    SetFileName(name);
    Editor->moveCursor(QTextCursor::Start);
    Editor->setFocus();
    Editor->document()->setModified(false);
    ShowModified(false);
    EditorSelectionChange();
}

void TfrmRtf::FileOpen() {
    const QString start = UserFolderForDialogs();
    const QString name = AskOpenFile ? AskOpenFile(start) : AskOpenWithDialog(this, start);
    if (!name.isEmpty())
        OpenFile(name);
}

void TfrmRtf::FileSave() {
    // An untitled document has no path to write to yet, so the save dialog supplies one.
    if (FileName == kUntitled) {
        FileSaveAs();
        return;
    }
    // The modified mark is cleared only after a successful save, so a failed one still shows the
    // document as changed.
    if (SaveTo(FileName)) {
        Editor->document()->setModified(false);
        ShowModified(false);
    }
}

void TfrmRtf::FileSaveAs() {
    const QString start = UserFolderForDialogs();
    const QString chosen = AskSaveFile ? AskSaveFile(start) : AskSaveWithDialog(this, start);
    if (chosen.isEmpty())
        return;
    const QString name = WithDefaultExtension(chosen);
    // The check uses the completed name, so typing "report" asks about "report.RTF". No and Cancel
    // both end the save with nothing written.
    if (QFileInfo::exists(name) &&
        ShowMessage({kMessageTitle, QStringLiteral("OK to overwrite %1").arg(name), MessageIcon::Question,
                     MessageButtons::YesNoCancel}) != MessageAnswer::Yes)
        return;
    // The new name is taken over only once the file is written. After a failure the editor keeps
    // its old name, and the next plain save still goes there.
    if (!SaveTo(name))
        return;
    SetFileName(name);
    Editor->document()->setModified(false);
    ShowModified(false);
}

// RTF whatever the extension. A failed save leaves the old file as it was.
bool TfrmRtf::SaveTo(const QString& path) {
    QSaveFile file(path);
    // The chain stops at the first step that fails. QSaveFile writes to a temporary file and
    // replaces the target only in commit, so leaving without a successful commit discards the new
    // data and keeps the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteRtf(*Editor->document())) < 0 || !file.commit()) {
        ShowFileError(file.errorString());
        return false;
    }
    return true;
}

} // namespace merlow
