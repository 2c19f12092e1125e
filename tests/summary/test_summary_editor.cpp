// The summary editor offscreen: the built summary, files, formatting, the ruler.
#include "base/UGlobals.h"
#include "help/UHtmlHelp.h"
#include "summary/UfrmRtf.h"
#include "tests/support/UiHelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QTextEdit>
#include <QToolBar>
#include <QUrl>

#include <memory>

#include <gtest/gtest.h>

using namespace merlow;

namespace {

CalibrationRecord DefaultRecord(const char* extension) {
    CalibrationRecord record;
    ReadCalibrationFile(QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.") + extension, record);
    return record;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct SummaryEditorTest : testing::Test, UiFixture {
    SummaryEditorTest() : help(nullptr) {
        settings.Place = QRect(40, 50, 750, 530);
        settings.TempFile = Dir.filePath("DATA_120000000.RTF");
        settings.Forward = DefaultRecord("fwd");
        settings.Reflected = DefaultRecord("ref");
        editor = std::make_unique<TfrmRtf>(settings, help);
    }
    QString Path(const char* name) const { return Dir.filePath(name); }
    void Type(const QString& text) { editor->Editor->textCursor().insertText(text); }

    SummaryEditorSettings settings;
    THtmlHelp help;
    std::unique_ptr<TfrmRtf> editor;
};

} // namespace

TEST_F(SummaryEditorTest, NewWindowIsUntitledAndUnchanged) {
    EXPECT_EQ(editor->windowTitle(), " MERLOW  -  Calibration summary: [ Untitled ]");
    EXPECT_EQ(editor->FileName, "Untitled");
    EXPECT_FALSE(editor->Editor->document()->isModified());
    EXPECT_FALSE(editor->Editor->document()->isUndoAvailable());
    editor->show();
    EXPECT_FALSE(editor->Editor->document()->isModified());
    EXPECT_EQ(editor->RzStatusPane_Left->text(), "");
    EXPECT_FALSE(editor->UndoButton->isEnabled());
    EXPECT_TRUE(editor->ToolButton_Print->isEnabled());
    EXPECT_TRUE(editor->ToolButton_PrintSetup->isEnabled());
    EXPECT_TRUE(editor->ToolButton_Export->isEnabled());

    int asked = 0;
    editor->AskSaveFile = [&](const QString& start) {
        ++asked;
        EXPECT_EQ(start, UserDataFolder());
        EXPECT_TRUE(QFileInfo(start).isDir());
        return QString();
    };
    editor->SaveButton->trigger();
    EXPECT_EQ(asked, 1) << "Save of an untitled document offers the save dialog";
    EXPECT_EQ(editor->FileName, "Untitled");
}

TEST_F(SummaryEditorTest, ToolBarInOrderWithHints) {
    struct Expected {
        const char* name;
        const char* toolTip;
        const char* statusTip;
    };
    const Expected expected[] = {
        {"OpenButton", "Open", "Open an existing file"},
        {"SaveButton", "Save", "Save current file"},
        {"ToolButton_Print", "Print", "Print summary"},
        {"ToolButton_PrintSetup", "Print setup", "Print setup"},
        {"UndoButton", "Undo", "Undo the last action"},
        {"CutButton", "Cut", "Delete selected item"},
        {"CopyButton", "Copy", "Copy selected item to clipboard"},
        {"PasteButton", "Paste", "Paste contents of clipboard"},
        {"FontName", "Font Name", "Select font name"},
        {"FontSize", "Font Size", "Select font size"},
        {"UpDown1", "", ""},
        {"BoldButton", "Bold", "Bold"},
        {"ItalicButton", "Italic", "Italic"},
        {"UnderlineButton", "Underline", "Underline"},
        {"LeftAlign", "Align Left", "Align Left"},
        {"CenterAlign", "Center", "Center"},
        {"RightAlign", "Align Right", "Align Right"},
        {"BulletsButton", "Bullets", "Enter bullet mode"},
        {"ToolButton_Export", "Open in another program", "Open in another program"},
        {"ToolButton_Help", "Help", "Help"},
    };
    QStringList names;
    for (QAction* action : editor->ToolBar->actions()) {
        if (action->isSeparator())
            continue;
        QObject* control = action;
        if (QWidget* widget = editor->ToolBar->widgetForAction(action); widget && action->objectName().isEmpty())
            control = widget;
        names << control->objectName();
    }
    ASSERT_EQ(names.size(), int(std::size(expected))) << names.join(' ').toStdString();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(names[int(i)], expected[i].name);
        QObject* control = editor->findChild<QObject*>(expected[i].name);
        ASSERT_NE(control, nullptr);
        if (auto* action = qobject_cast<QAction*>(control)) {
            EXPECT_EQ(action->toolTip(), expected[i].toolTip);
            EXPECT_EQ(action->statusTip(), expected[i].statusTip);
        } else if (auto* widget = qobject_cast<QWidget*>(control); *expected[i].toolTip) {
            EXPECT_EQ(widget->toolTip(), expected[i].toolTip);
            EXPECT_EQ(widget->statusTip(), expected[i].statusTip);
        }
    }
}

TEST_F(SummaryEditorTest, BuiltSummaryLoadsAndTheTemporaryFileGoes) {
    editor->PrepareSummary();
    EXPECT_EQ(editor->pos(), QPoint(40, 50));
    EXPECT_EQ(editor->size(), QSize(750, 530));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const QString text = editor->Editor->toPlainText();
    EXPECT_TRUE(text.contains("MERLOW calibration summary"));
    EXPECT_TRUE(text.contains("LED display ADC output switching levels"));
    EXPECT_FALSE(QFile::exists(settings.TempFile));
    EXPECT_FALSE(editor->Editor->document()->isModified());
    EXPECT_TRUE(editor->ToolBar->isEnabled());
    EXPECT_TRUE(editor->Ruler->isEnabled());

    Type("x");
    EXPECT_EQ(editor->RzStatusPane_Left->text(), "Modified");
    EXPECT_TRUE(editor->UndoButton->isEnabled());
}

// The x of every field's start in a table row (fields are separated by tabs).
QList<int> FieldStarts(const QTextBlock& block) {
    QList<int> starts;
    const QString text = block.text();
    const QTextLine line = block.layout()->lineAt(0);
    for (int i = 0; i < text.size(); ++i)
        if (text[i] != '\t' && (i == 0 || text[i - 1] == '\t'))
            starts << qRound(line.cursorToX(i));
    return starts;
}

TEST_F(SummaryEditorTest, SummaryTableRowsStayOnOneLineInTheDefaultWindow) {
    editor->show();
    editor->PrepareSummary();
    ASSERT_EQ(editor->width(), 750);
    QTextDocument& doc = *editor->Editor->document();
    doc.documentLayout(); // laid out at the editor's width
    int tableRows = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const qsizetype tabs = block.text().count('\t');
        if (tabs != 12 && tabs != 6) // the calibration table's and the LED table's rows
            continue;
        ++tableRows;
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
        // Every field starts on a tab stop of the half-inch grid (48 pixels).
        const QList<int> starts = FieldStarts(block);
        for (int x : starts.mid(1))
            EXPECT_EQ((x - starts[1]) % 48, 0) << block.text().toStdString();
    }
    EXPECT_EQ(tableRows, 2 + 32 + 12); // with the two header rows
}

TEST_F(SummaryEditorTest, MissingTemporaryFolderOpensEmpty) {
    settings.TempFile = Path("no such folder/DATA_120000000.RTF");
    TfrmRtf window(settings, help);
    window.PrepareSummary();
    EXPECT_EQ(Messages, QStringList{"Error creating RTF file"});
    EXPECT_TRUE(window.Editor->document()->isEmpty());
    EXPECT_TRUE(window.ToolBar->isEnabled());
}

TEST_F(SummaryEditorTest, SaveAsAddsRtfAndAlwaysWritesRtf) {
    Type("calibration notes");
    const struct {
        QString typed;
        QString written;
    } cases[] = {{Path("cal"), Path("cal.RTF")}, {Path("notes.TXT"), Path("notes.TXT")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        editor->AskSaveFile = [&](const QString&) { return c.typed; };
        editor->FileSaveAs();
        EXPECT_TRUE(ReadAll(c.written).startsWith("{\\rtf1"));
        EXPECT_TRUE(ReadAll(c.written).contains("calibration notes"));
        EXPECT_EQ(editor->FileName, c.written);
        EXPECT_EQ(editor->windowTitle(),
                  " MERLOW  -  Calibration summary: [ " + QFileInfo(c.written).fileName() + " ]");
        EXPECT_FALSE(editor->Editor->document()->isModified());
        EXPECT_EQ(editor->RzStatusPane_Left->text(), "");
    }
    EXPECT_FALSE(QFile::exists(Path("cal")));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(SummaryEditorTest, OverwriteOnlyAfterYes) {
    WriteFile(Path("cal.RTF"), "old");
    Type("new text");
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Cancel, MessageAnswer::Yes}) {
        QStringList asked;
        SetMessageHandler([&](const MessageRequest& r) {
            asked << r.text;
            EXPECT_EQ(r.buttons, MessageButtons::YesNoCancel);
            return answer;
        });
        editor->AskSaveFile = [&](const QString&) { return Path("cal"); };
        editor->FileSaveAs();
        EXPECT_EQ(asked, QStringList{"OK to overwrite " + Path("cal.RTF")});
        EXPECT_EQ(ReadAll(Path("cal.RTF")) == "old", answer != MessageAnswer::Yes);
        EXPECT_EQ(editor->FileName == Path("cal.RTF"), answer == MessageAnswer::Yes);
    }
}

TEST_F(SummaryEditorTest, OpenReadsRtfAndPlainTextAndReportsFailures) {
    WriteFile(Path("a.rtf"), "{\\rtf1\\ansi {\\b Bold} words\\par}");
    WriteFile(Path("b.txt"), "caf\xc3\xa9 plain");
    editor->AskOpenFile = [&](const QString&) { return Path("a.rtf"); };
    editor->FileOpen();
    EXPECT_EQ(editor->Editor->toPlainText().trimmed(), "Bold words");
    EXPECT_TRUE(editor->Editor->document()->begin().begin().fragment().charFormat().font().bold());
    EXPECT_EQ(editor->windowTitle(), " MERLOW  -  Calibration summary: [ a.rtf ]");

    editor->OpenFile(Path("b.txt"));
    EXPECT_EQ(editor->Editor->toPlainText(), QString::fromUtf8("café plain"));
    EXPECT_EQ(editor->FileName, Path("b.txt"));

    Type("edit");
    editor->OpenFile(Path("missing.rtf"));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_FALSE(Messages[0].isEmpty());
    EXPECT_EQ(editor->FileName, Path("b.txt"));
    EXPECT_TRUE(editor->Editor->document()->isModified());

    // Saving into a folder that is not there says why; name and state stay.
    editor->AskSaveFile = [&](const QString&) { return Path("gone/x.rtf"); };
    editor->FileSaveAs();
    EXPECT_EQ(Messages.size(), 2);
    EXPECT_EQ(editor->FileName, Path("b.txt"));
    EXPECT_EQ(editor->RzStatusPane_Left->text(), "Modified");
}

TEST_F(SummaryEditorTest, ThreeDroppedFilesOpenTheFirst) {
    const char* names[] = {"one.txt", "two.txt", "three.txt"};
    QList<QUrl> urls;
    for (const char* name : names) {
        WriteFile(Path(name), name);
        urls << QUrl::fromLocalFile(Path(name));
    }
    editor->show();
    QMimeData mime;
    mime.setUrls(urls);
    // Dropped on the editing area: the files open rather than landing in the text.
    QWidget* area = editor->Editor->viewport();
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
    EXPECT_EQ(editor->FileName, Path("one.txt"));
    EXPECT_EQ(editor->Editor->toPlainText(), "one.txt");
}

TEST_F(SummaryEditorTest, BoldWithoutSelectionChangesTheTypingFormatOnly) {
    Type("plain");
    editor->BoldButton->trigger();
    EXPECT_TRUE(editor->CurrentTextAttributes().font().bold());
    EXPECT_FALSE(editor->Editor->document()->begin().begin().fragment().charFormat().font().bold());
    Type("B");
    QTextCursor cursor(editor->Editor->document());
    cursor.setPosition(5);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    EXPECT_TRUE(cursor.charFormat().font().bold());

    // With a selection, the selection changes and the other styles stay.
    QTextCursor all = editor->Editor->textCursor();
    all.setPosition(0);
    all.setPosition(2, QTextCursor::KeepAnchor);
    editor->Editor->setTextCursor(all);
    editor->ItalicButton->trigger();
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    EXPECT_TRUE(cursor.charFormat().font().italic());
    EXPECT_FALSE(cursor.charFormat().font().bold());
}

TEST_F(SummaryEditorTest, FontBoxes) {
    Type("abc");
    editor->Editor->selectAll();
    const QFont before = editor->CurrentTextAttributes().font();
    for (const QString& text : {QString(), QStringLiteral("x1"), QStringLiteral("1.5")}) {
        Messages.clear();
        editor->FontSize->setText(text);
        EXPECT_EQ(Messages, QStringList{"'" + text + "' is not a valid integer value"});
    }
    editor->FontSize->setText("17");
    EXPECT_EQ(editor->CurrentTextAttributes().fontPointSize(), 17);

    ASSERT_GT(editor->FontName->count(), 0);
    QStringList listed;
    for (int i = 0; i < editor->FontName->count(); ++i)
        listed << editor->FontName->itemText(i);
    QStringList sorted = listed;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, sorted);

    editor->FontName->setEditText("No Such Typeface");
    EXPECT_EQ(editor->CurrentTextAttributes().font().family(), before.family());
    const int last = editor->FontName->count() - 1;
    editor->FontName->setCurrentIndex(last);
    emit editor->FontName->activated(last);
    EXPECT_EQ(editor->CurrentTextAttributes().fontFamilies().toStringList(),
              QStringList{editor->FontName->itemText(last)});
}

TEST_F(SummaryEditorTest, AlignmentGroupIsExclusive) {
    Type("para");
    const std::pair<QAction*, Qt::Alignment> cases[] = {
        {editor->CenterAlign, Qt::AlignHCenter}, {editor->RightAlign, Qt::AlignRight}, {editor->LeftAlign, Qt::AlignLeft}};
    for (const auto& [toggle, alignment] : cases) {
        toggle->trigger();
        EXPECT_EQ(editor->Editor->alignment() & Qt::AlignHorizontal_Mask, alignment);
        int down = 0;
        for (QAction* a : {editor->LeftAlign, editor->CenterAlign, editor->RightAlign})
            down += a->isChecked();
        EXPECT_EQ(down, 1);
        EXPECT_TRUE(toggle->isChecked());
    }
    editor->BulletsButton->trigger();
    EXPECT_NE(editor->Editor->textCursor().currentList(), nullptr);
    editor->BulletsButton->trigger();
    EXPECT_EQ(editor->Editor->textCursor().currentList(), nullptr);
}

TEST_F(SummaryEditorTest, RulerMarkersFollowIndentsAndDragsSnap) {
    editor->show();
    editor->resize(600, 400);
    ASSERT_TRUE(WaitUntil([&] { return editor->Ruler->width() == 600; }, 2000));
    Type("indented paragraph");
    QTextBlockFormat block;
    block.setLeftMargin(24); // first line 0 points, following lines 18 points
    block.setTextIndent(-24);
    editor->Editor->textCursor().setBlockFormat(block);
    editor->EditorSelectionChange();
    TRuler& ruler = *editor->Ruler;
    EXPECT_EQ(ruler.FirstInd->x(), 2);
    EXPECT_EQ(ruler.LeftInd->x(), 26);
    EXPECT_EQ(ruler.RightInd->x(), 586);

    auto mouse = [](QWidget* target, QEvent::Type type, int x) {
        QMouseEvent event(type, QPointF(x, 3), target->mapToGlobal(QPointF(x, 3)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    // Pressed at its middle and let go in place: 18 points again.
    mouse(ruler.LeftInd, QEvent::MouseButtonPress, 5);
    EXPECT_EQ(ruler.DragOffset, 5);
    mouse(ruler.LeftInd, QEvent::MouseButtonRelease, 5);
    EXPECT_FALSE(ruler.Dragging);
    EXPECT_EQ(editor->CurrentIndents().LeftIndent, 18);
    EXPECT_EQ(ruler.LeftInd->x(), 26);

    // Dragged 7 pixels right: Trunc(32 x 3/4) = 24 points, snapped to 34.
    mouse(ruler.LeftInd, QEvent::MouseButtonPress, 5);
    mouse(ruler.LeftInd, QEvent::MouseMove, 12);
    EXPECT_EQ(ruler.LeftInd->x(), 33);
    mouse(ruler.LeftInd, QEvent::MouseButtonRelease, 12);
    EXPECT_EQ(editor->CurrentIndents().LeftIndent, 24);
    EXPECT_EQ(ruler.LeftInd->x(), 34);

    // The right marker dragged 20 pixels left: Trunc(36 x 3/4) - 12 = 15 points.
    mouse(ruler.RightInd, QEvent::MouseButtonPress, 4);
    mouse(ruler.RightInd, QEvent::MouseMove, -16);
    mouse(ruler.RightInd, QEvent::MouseButtonRelease, -16);
    EXPECT_EQ(editor->CurrentIndents().RightIndent, 15);
    EXPECT_EQ(ruler.RightInd->x(), 600 - 6 - 28);

    // The first-line marker moves the following lines with it.
    mouse(ruler.FirstInd, QEvent::MouseButtonPress, 5);
    mouse(ruler.FirstInd, QEvent::MouseMove, 17);
    mouse(ruler.FirstInd, QEvent::MouseButtonRelease, 17);
    EXPECT_EQ(editor->CurrentIndents().FirstIndent, 9);
    EXPECT_EQ(editor->CurrentIndents().LeftIndent, 24 - 9);
    EXPECT_EQ(ruler.FirstInd->x(), 14);
}

TEST_F(SummaryEditorTest, RulerShowsTicksAndTheEditorHoldsAMillionCharacters) {
    EXPECT_EQ(editor->Ruler->Caption(), QStringLiteral("\t|").repeated(100));

    const QString line = QString(99, QLatin1Char('x')) + QLatin1Char('\n');
    auto* clipboard = QApplication::clipboard();
    clipboard->setText(line.repeated(kEditorMaxLength / 100 + 10));
    editor->Editor->paste();
    EXPECT_EQ(editor->Editor->document()->characterCount() - 1, kEditorMaxLength);

    // A file larger than the limit loads its first million characters.
    WriteFile(Path("big.txt"), line.repeated(kEditorMaxLength / 100 + 1).toLatin1());
    editor->OpenFile(Path("big.txt"));
    EXPECT_EQ(editor->Editor->document()->characterCount() - 1, kEditorMaxLength);
    EXPECT_TRUE(editor->Editor->toPlainText().startsWith(line));
}

TEST_F(SummaryEditorTest, PasteFollowsTheClipboardAndCloseHandsBackThePlace) {
    editor->show();
    QApplication::clipboard()->clear();
    EXPECT_FALSE(editor->PasteButton->isEnabled());
    QApplication::clipboard()->setText("pasted");
    EXPECT_TRUE(WaitUntil([&] { return editor->PasteButton->isEnabled(); }, 2000));

    editor->move(70, 80);
    editor->resize(640, 480);
    editor->reject();
    EXPECT_EQ(editor->ClosedPlace.size(), QSize(640, 480));
    EXPECT_EQ(editor->ClosedPlace.topLeft(), editor->pos());
}
