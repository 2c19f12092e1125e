// The summary editor's documents: building the summary, opening and saving files.
#include "summary/SummaryEditor.h"

#include "base/BoundedRead.h"
#include "base/CheckedWrite.h"
#include "base/ProgramFolders.h"
#include "base/Messages.h"
#include "richtext/DocumentHeight.h"
#include "richtext/PlainTextLoad.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>

namespace merlow::summary {
namespace {

// Each filter lists both letter cases: file names on Linux are case-sensitive.
const QString kFileFilter = QStringLiteral(
    "Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt);;All Files (*)");

void ShowWarning(const MessageHandler& messages, const QString& text) {
    messages({kMessageTitle, text, MessageIcon::Warning, MessageButtons::Ok});
}

// The data folder is read-only once installed: the dialogs start among the
// user's own files instead.
QString UserFolderForDialogs() {
    static_cast<void>(CreateFolder(UserDataFolder())); // else the dialog starts where it can
    return UserDataFolder();
}

// Far more than the editor's million characters take as plain text, and
// what the reader reads in a few seconds; larger files are refused before
// any byte is read.
constexpr qint64 kMaxOpenBytes = 16 * 1024 * 1024;

// Qt's text layout measures in 26.6 fixed point and, in an editing area,
// loops for ever on a document taller than 2^23 pixels; what would pass this
// height (less, to leave room for edits) is refused instead of shown.
constexpr qreal kMaxShownHeight = 8'000'000;

// Where the text's first kEditorMaxLines lines end, counted as the
// plain-text load will take the text, when it has more lines within the
// characters the editor holds; -1 otherwise.
qsizetype LengthOfFirstLines(QByteArrayView bytes) {
    const QString text = richtext::DecodePlainText(bytes);
    qsizetype end = -1;
    for (int line = 0; line < kEditorMaxLines; ++line) {
        end = text.indexOf(u'\n', end + 1);
        if (end < 0 || end >= kEditorMaxLength)
            return -1;
    }
    return end;
}

// The height the document will take in the editing area, bounded or laid
// out here without a view, where Qt's layout ends; the window paints meanwhile.
bool TooTallToShow(QTextDocument& doc, int width) {
    return richtext::TallerThan(doc, width, kMaxShownHeight,
                                [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

void ShowFileError(const MessageHandler& messages, const QString& text) {
    messages({kMessageTitle, text, MessageIcon::Error, MessageButtons::Ok});
}

// What a file too long to show whole holds more of than the editor takes.
enum class Excess : uint8_t { Characters, Paragraphs, Lines };

bool AskOpenCut(const MessageHandler& messages, const QString& name, Excess excess) {
    const QString text =
        excess == Excess::Characters
            ? QStringLiteral("%1 holds more than %2 characters, more than the editor holds.\r\n\r\n"
                             "Open only its first %2 characters? The document then counts as modified: "
                             "saving it replaces the file with the shortened text.")
                  .arg(name)
                  .arg(kEditorMaxLength)
            : QStringLiteral("%1 holds more than %2 %3, more than the editor shows at once.\r\n\r\n"
                             "Open only its first %2 %3? The document then counts as modified: "
                             "saving it replaces the file with the shortened text.")
                  .arg(name)
                  .arg(excess == Excess::Lines ? kEditorMaxLines : kEditorMaxParagraphs)
                  .arg(excess == Excess::Lines ? QStringLiteral("lines") : QStringLiteral("paragraphs"));
    return messages({kMessageTitle, text, MessageIcon::Warning, MessageButtons::YesNo}) == MessageAnswer::Yes;
}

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
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".RTF");
}

void SummaryEditor::PrepareSummary() {
    if (settings_.Place.isValid()) {
        move(settings_.Place.topLeft());
        resize(settings_.Place.size());
    }
    writer_->BaseFontSize = 9;
    writer_->BaseFontName = QStringLiteral("Ariel");
    toolBar_->setEnabled(false);
    ruler_->setEnabled(false);
    BuildSummary();
    toolBar_->setEnabled(true);
    ruler_->setEnabled(true);
}

void SummaryEditor::BuildSummary() {
    ShowModified(false);
    QFont measured = font();
    measured.setStyle(QFont::StyleNormal);
    measured.setWeight(QFont::Normal);
    writer_->TabUnit = QFontMetrics(measured).horizontalAdvance(QStringLiteral("23/12/2004"));
    try {
        WriteSummaryDocument(*writer_, settings_.TempFile, settings_.Forward, settings_.Reflected,
                             settings_.PrintInColor);
    } catch (const RtfWriteError&) {
        ShowWarning(messages_, QStringLiteral("Error creating RTF file"));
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
            loaded = file.error() == QFileDevice::NoError;
            if (loaded)
                richtext::ReadRtf(bytes, *Editor->document());
        }
        file.close();
        QApplication::processEvents();
        QFile::remove(settings_.TempFile);
    }
    if (!loaded)
        ShowWarning(messages_, QStringLiteral("Data display: Failed to load file ") + settings_.TempFile);
    Editor->moveCursor(QTextCursor::Start);
    Editor->document()->setModified(false);
    ShowModified(false);
}

// The file is read into a document of its own while the window goes on
// painting; the editing area takes it over only once it is complete, so a
// refused or failed open leaves everything as it was.
void SummaryEditor::OpenFile(const QString& name) {
    const FileRead read = ReadRegularFile(name, kMaxOpenBytes);
    if (read.Status != FileReadStatus::Read) {
        ShowFileError(messages_, QStringLiteral("Cannot open %1: %2").arg(name, read.Reason));
        return;
    }
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(Editor->document()->defaultFont());
    doc->setDefaultTextOption(Editor->document()->defaultTextOption());
    // Set now, before there is a layout: changed later, it lays everything out again.
    doc->setDocumentMargin(Editor->document()->documentMargin());
    bool whole = false;
    bool tooLong = false;
    Excess excess = Excess::Characters;
    {
        const BusyLoading busy(*this);
        if (richtext::IsRtf(read.Bytes)) {
            richtext::RtfReadOptions options;
            options.MaxLength = kEditorMaxLength;
            options.MaxHeight = kMaxShownHeight;
            options.MaxParagraphs = kEditorMaxParagraphs;
            options.Pulse = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
            const richtext::RtfRead result = richtext::ReadRtf(read.Bytes, *doc, options);
            whole = result == richtext::RtfRead::Whole;
            tooLong = result == richtext::RtfRead::TooTall;
            if (result == richtext::RtfRead::CutAtParagraphs)
                excess = Excess::Paragraphs;
        } else if (const qsizetype firstLines = LengthOfFirstLines(read.Bytes); firstLines >= 0) {
            richtext::LoadPlainText(read.Bytes, *doc, static_cast<int>(firstLines));
            excess = Excess::Lines;
        } else {
            whole = richtext::LoadPlainText(read.Bytes, *doc, kEditorMaxLength);
        }
        tooLong = tooLong || TooTallToShow(*doc, Editor->viewport()->width());
    }
    if (tooLong) {
        ShowFileError(messages_, QStringLiteral("Cannot open %1: it is too long for the editor to show").arg(name));
        return;
    }
    if (!whole && !AskOpenCut(messages_, name, excess))
        return;
    if (!UnsavedEditsSettled())
        return;
    AdoptDocument(doc.release());
    SetFileName(name);
    Editor->moveCursor(QTextCursor::Start);
    Editor->setFocus();
    // A shortened file is no longer what is on disk.
    Editor->document()->setModified(!whole);
    ShowModified(!whole);
    EditorSelectionChange();
}

SummaryEditor::BusyLoading::BusyLoading(SummaryEditor& window) : Window(window) {
    Window.loading_ = true;
    Window.toolBar_->setEnabled(false);
    Window.ruler_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

SummaryEditor::BusyLoading::~BusyLoading() {
    QApplication::restoreOverrideCursor();
    Window.ruler_->setEnabled(true);
    Window.toolBar_->setEnabled(true);
    Window.loading_ = false;
}

// The editing area's first document belongs to its own control, which
// deletes it; later ones are the editing area's children.
void SummaryEditor::AdoptDocument(QTextDocument* doc) {
    const QPointer<QTextDocument> old = Editor->document();
    doc->setParent(Editor);
    Editor->setDocument(doc);
    delete old.data();
    AttachDocument();
}

void SummaryEditor::FileOpen() {
    const QString start = UserFolderForDialogs();
    const QString name = services_->askOpenFile ? services_->askOpenFile(start) : AskOpenWithDialog(this, start);
    if (!name.isEmpty())
        OpenFile(name);
}

void SummaryEditor::FileSave() {
    if (fileName_ == kUntitled) {
        FileSaveAs();
        return;
    }
    if (SaveTo(fileName_)) {
        Editor->document()->setModified(false);
        ShowModified(false);
    }
}

void SummaryEditor::FileSaveAs() {
    const QString start = UserFolderForDialogs();
    const QString chosen = services_->askSaveFile ? services_->askSaveFile(start) : AskSaveWithDialog(this, start);
    if (chosen.isEmpty())
        return;
    const QString name = WithDefaultExtension(chosen);
    if (QFileInfo::exists(name) &&
        messages_({kMessageTitle, QStringLiteral("OK to overwrite %1").arg(name), MessageIcon::Question,
                   MessageButtons::YesNoCancel}) != MessageAnswer::Yes)
        return;
    if (!SaveTo(name))
        return;
    SetFileName(name);
    Editor->document()->setModified(false);
    ShowModified(false);
}

// An open asks only once the other file has been read: a file that cannot
// be opened replaces nothing.
bool SummaryEditor::UnsavedEditsSettled() {
    if (!Editor->document()->isModified())
        return true;
    const MessageAnswer answer = messages_({kMessageTitle, QStringLiteral("Save the changes to %1?").arg(fileName_),
                                            MessageIcon::Question, MessageButtons::SaveDiscardCancel});
    if (answer == MessageAnswer::Yes)
        FileSave(); // a cancelled or failed save leaves the document modified
    return answer == MessageAnswer::No || (answer == MessageAnswer::Yes && !Editor->document()->isModified());
}

// RTF whatever the extension. A failed save leaves the old file as it was.
bool SummaryEditor::SaveTo(const QString& path) {
    if (const Result<> written = WriteFileChecked(path, richtext::WriteRtf(*Editor->document())); !written) {
        ShowFileError(messages_, QStringLiteral("Cannot save %1: %2").arg(path, written.error()));
        return false;
    }
    return true;
}

} // namespace merlow::summary
