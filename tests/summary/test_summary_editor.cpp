// The summary editor offscreen: the built summary, files, formatting, the ruler.
#include "base/ProgramFolders.h"
#include "help/HtmlHelp.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "summary/SummaryEditor.h"
#include "tests/summary/EditorControls.h"
#include "tests/summary/SummaryFixture.h"
#include "tests/support/FileSizeCap.h"
#include "tests/support/UiHelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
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
#include <QToolButton>
#include <QTimer>
#include <QUrl>

#include <memory>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::richtext;
using namespace merlow::summary;

namespace {

// The extension is glued onto the fixed "Dalmo_default." stem, so "fwd" and "ref" pick the two
// sides of one default calibration. MERLOW_BIN_DIR has to be a string literal macro, because the
// path is joined while compiling.
CalibrationRecord DefaultRecord(const char* extension) {
    CalibrationRecord record;
    ReadCalibrationFile(QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.") + extension, record);
    return record;
}

// A file that cannot be opened gives an empty array, the same as an empty file. Tests that care
// about the difference ask QFile::exists as well.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The bytes are on disk on return, since the QFile closes when it
// leaves scope. A failed ASSERT_TRUE leaves just this helper: the calling test is marked failed
// but runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives each test a temporary folder, recorded message boxes and one editor window that has not
// yet built a summary. Members are destroyed in reverse order, so the editor goes before the
// seams, the help object and the settings it was constructed with.
struct SummaryEditorTest : testing::Test, UiFixture {
    // The settings are filled before the editor is made from them. A test that needs other
    // settings changes them and then constructs another window, as the wide table and the missing
    // folder tests do.
    SummaryEditorTest() : help(nullptr) {
        // Several tests repeat these numbers: PrepareSummary puts the window at (40, 50) with a
        // size of 750 x 530, and the tool bar and table tests count on the width of 750.
        settings.Place = QRect(40, 50, 750, 530);
        settings.TempFile = Dir.filePath("DATA_120000000.RTF");
        settings.Forward = DefaultRecord("fwd");
        settings.Reflected = DefaultRecord("ref");
        editor = std::make_unique<SummaryEditor>(settings, help, Boxes(), nullptr, seams);
    }
    QString Path(const char* name) const { return Dir.filePath(name); }
    // textCursor() returns a copy, but the insertion goes into the shared document, so it counts
    // as an edit and can be undone. No key events are sent, and a selection held by the cursor
    // would be replaced.
    void Type(const QString& text) { editor->Editor->textCursor().insertText(text); }

    SummaryEditorSettings settings;
    help::HtmlHelp help;
    // The dialogs the editor asks through, shared with it.
    std::shared_ptr<SummaryEditorServices> seams = std::make_shared<SummaryEditorServices>();
    // Tests that need a fresh window assign a new one here. The new window is constructed before
    // the old one is destroyed, so for a moment both exist and share the seams.
    std::unique_ptr<SummaryEditor> editor;
};

} // namespace

// Checks the flags both before and after show(), because showing a window lays out its text and
// must not count as an edit or leave an undo step.
TEST_F(SummaryEditorTest, NewWindowIsUntitledAndUnchanged) {
    EXPECT_EQ(editor->windowTitle(), " MERLOW  -  Calibration summary: [ Untitled ]");
    EXPECT_EQ(editor->FileName(), "Untitled");
    EXPECT_FALSE(editor->Editor->document()->isModified());
    EXPECT_FALSE(editor->Editor->document()->isUndoAvailable());
    editor->show();
    EXPECT_FALSE(editor->Editor->document()->isModified());
    EXPECT_EQ(editor_controls::StatusLeft(*editor)->text(), "");
    EXPECT_FALSE(editor_controls::Command(*editor, "UndoButton")->isEnabled());
    EXPECT_TRUE(editor_controls::Command(*editor, "ToolButton_Print")->isEnabled());
    EXPECT_TRUE(editor_controls::Command(*editor, "ToolButton_PrintSetup")->isEnabled());
    EXPECT_TRUE(editor_controls::Command(*editor, "ToolButton_Export")->isEnabled());

    int asked = 0;
    // An empty string is how this seam says that the dialog was cancelled. The window must then
    // stay untitled, and the start folder it passes must already exist on disk.
    seams->askSaveFile = [&](const QString& start) {
        ++asked;
        EXPECT_EQ(start, UserDataFolder());
        EXPECT_TRUE(QFileInfo(start).isDir());
        return QString();
    };
    editor_controls::Command(*editor, "SaveButton")->trigger();
    EXPECT_EQ(asked, 1) << "Save of an untitled document offers the save dialog";
    EXPECT_EQ(editor->FileName(), "Untitled");
}

// Compares the tool bar with a table in two passes: first the names in their order, then the hints
// of each control looked up by name.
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
    // widgetForAction also returns a button for an ordinary action, so the widget's name is taken
    // just when the action has none. That is the case for controls placed on the bar as widgets,
    // such as the font boxes.
    QStringList names;
    for (QAction* action : editor_controls::ToolBar(*editor)->actions()) {
        if (action->isSeparator())
            continue;
        QObject* control = action;
        if (QWidget* widget = editor_controls::ToolBar(*editor)->widgetForAction(action); widget && action->objectName().isEmpty())
            control = widget;
        names << control->objectName();
    }
    // Stops here when the counts differ, because the loop below uses the table's index on both
    // lists and would read past the end of a shorter one.
    ASSERT_EQ(names.size(), int(std::size(expected))) << names.join(' ').toStdString();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(names[int(i)], expected[i].name);
        QObject* control = editor->findChild<QObject*>(expected[i].name);
        ASSERT_NE(control, nullptr);
        // Controls are either actions or plain widgets. For a widget, an empty tool tip in the
        // table means that its hints are not compared, which is how UpDown1 passes.
        if (auto* action = qobject_cast<QAction*>(control)) {
            EXPECT_EQ(action->toolTip(), expected[i].toolTip);
            EXPECT_EQ(action->statusTip(), expected[i].statusTip);
        } else if (auto* widget = qobject_cast<QWidget*>(control); *expected[i].toolTip) {
            EXPECT_EQ(widget->toolTip(), expected[i].toolTip);
            EXPECT_EQ(widget->statusTip(), expected[i].statusTip);
        }
    }
}

// The tool bar brings its own icons (no desktop theme needed) and shows
// every control at the window's default width, none behind an overflow.
TEST_F(SummaryEditorTest, ToolBarShowsItsOwnIconsAndFitsTheDefaultWidth) {
    editor->PrepareSummary();
    editor->show();
    // The bar gets its final width once the layout has run, so the geometry below has no meaning
    // until this wait succeeds.
    ASSERT_TRUE(WaitUntil([&] { return editor_controls::ToolBar(*editor)->width() == 750; }, 2000));
    for (QAction* action : editor_controls::ToolBar(*editor)->actions()) {
        if (action->isSeparator())
            continue;
        SCOPED_TRACE(action->objectName().toStdString());
        QWidget* shown = editor_controls::ToolBar(*editor)->widgetForAction(action);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_LE(shown->geometry().right(), editor_controls::ToolBar(*editor)->width());
        if (action->objectName().isEmpty())
            continue; // the font boxes
        const QImage icon = action->icon().pixmap(16, 16).toImage();
        ASSERT_FALSE(icon.isNull()) << "the bundled SVG icon did not load";
        // Counts the pixels that are not fully transparent. An icon that loads but draws nothing
        // still gives a valid image, so a null check alone would let a blank button pass.
        int inked = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                inked += qAlpha(icon.pixel(x, y)) > 0;
        EXPECT_GT(inked, 16);
    }
    // qt_toolbar_ext_button is the name Qt gives to the button that opens the hidden part of a
    // tool bar. It may be missing altogether, which is as good as hidden.
    auto* overflow = editor_controls::ToolBar(*editor)->findChild<QToolButton*>("qt_toolbar_ext_button");
    EXPECT_TRUE(overflow == nullptr || !overflow->isVisible());
}

// PrepareSummary goes through a temporary RTF file: it is written to settings.TempFile, loaded
// into the editor and removed. Loading must leave the document unmodified, and the first typed
// character must then switch both the status text and the undo button.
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
    // The bar is switched off while a file loads, so this shows that the load has ended and handed
    // the controls back.
    EXPECT_TRUE(editor_controls::ToolBar(*editor)->isEnabled());
    EXPECT_TRUE(editor_controls::Ruler(*editor)->isEnabled());

    Type("x");
    EXPECT_EQ(editor_controls::StatusLeft(*editor)->text(), "Modified");
    EXPECT_TRUE(editor_controls::Command(*editor, "UndoButton")->isEnabled());
}

// The x of every field's start in a table row (fields are separated by tabs).
QList<int> FieldStarts(const QTextBlock& block) {
    QList<int> starts;
    const QString text = block.text();
    // Just the first line of the block is measured, so a wrapped row would lose its later fields;
    // the caller checks the line count for that reason. The block must be laid out already, or
    // there is no line to ask.
    const QTextLine line = block.layout()->lineAt(0);
    // A field starts at a character that is not a tab and stands first or right after a tab. In
    // "a\tbb\t\tc" that gives positions 0, 2 and 6; the empty field between the two tabs adds
    // nothing. Rounding hides differences of a fraction of a pixel.
    for (int i = 0; i < text.size(); ++i)
        if (text[i] != '\t' && (i == 0 || text[i - 1] == '\t'))
            starts << qRound(line.cursorToX(i));
    return starts;
}

// Watts of every width up to 99 999.99 W: each row of both tables on one
// line, every field under its head.
TEST_F(SummaryEditorTest, SummaryTableColumnsLineUpInTheDefaultWindow) {
    settings.Forward = WideRecord(settings.Forward, 0);
    settings.Reflected = WideRecord(settings.Reflected, 1);
    // The fixture's window was made before the settings changed, so the wide records need a window
    // of their own.
    editor = std::make_unique<SummaryEditor>(settings, help, Boxes(), nullptr, seams);
    editor->show();
    editor->PrepareSummary();
    ASSERT_EQ(editor->width(), 750);
    QTextDocument& doc = *editor->Editor->document();
    doc.documentLayout(); // laid out at the editor's width
    QList<int> heads[2];
    int tableRows = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Rows are recognised by their tabs alone: 12 tabs make 13 fields and 6 tabs make 7. Other
        // paragraphs of the summary are passed over, and the total below catches a row whose tabs
        // went missing.
        const qsizetype tabs = block.text().count('\t');
        if (tabs != 12 && tabs != 6) // the calibration table's and the LED table's rows
            continue;
        SCOPED_TRACE(block.text().toStdString());
        ++tableRows;
        EXPECT_EQ(block.layout()->lineCount(), 1);
        // The comparison serves as the index: 0 for rows with 12 tabs, 1 for rows with 6. The
        // first row met of each kind is its header and sets the starts; later rows must match them
        // in number as well as in position.
        QList<int>& head = heads[tabs == 6];
        if (head.isEmpty())
            head = FieldStarts(block);
        else
            EXPECT_EQ(FieldStarts(block), head);
    }
    // 46 rows in all. Without this count the loop would pass on a summary in which it recognised
    // no row.
    EXPECT_EQ(tableRows, 2 + 32 + 12); // with the two header rows
}

// The temporary file cannot be created because its folder does not exist. The window must report
// that once and still come up empty and usable, not with its commands left off.
TEST_F(SummaryEditorTest, MissingTemporaryFolderOpensEmpty) {
    settings.TempFile = Path("no such folder/DATA_120000000.RTF");
    SummaryEditor window(settings, help, Boxes());
    window.PrepareSummary();
    EXPECT_EQ(Messages, QStringList{"Error creating RTF file"});
    EXPECT_TRUE(window.Editor->document()->isEmpty());
    EXPECT_TRUE(editor_controls::ToolBar(window)->isEnabled());
}

// A name without an extension gets ".RTF", while "notes.TXT" stays as typed; both files hold RTF
// whatever the name says. The second save starts from an unmodified document, so Save As has to
// write even when nothing has changed.
TEST_F(SummaryEditorTest, SaveAsAddsRtfAndAlwaysWritesRtf) {
    Type("calibration notes");
    const struct {
        QString typed;
        QString written;
    } cases[] = {{Path("cal"), Path("cal.RTF")}, {Path("notes.TXT"), Path("notes.TXT")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        seams->askSaveFile = [&](const QString&) { return c.typed; };
        editor->FileSaveAs();
        // ReadAll gives an empty array for a missing file, so this also fails when the file was
        // written under some other name.
        EXPECT_TRUE(ReadAll(c.written).startsWith("{\\rtf1"));
        EXPECT_TRUE(ReadAll(c.written).contains("calibration notes"));
        EXPECT_EQ(editor->FileName(), c.written);
        EXPECT_EQ(editor->windowTitle(),
                  " MERLOW  -  Calibration summary: [ " + QFileInfo(c.written).fileName() + " ]");
        EXPECT_FALSE(editor->Editor->document()->isModified());
        EXPECT_EQ(editor_controls::StatusLeft(*editor)->text(), "");
    }
    EXPECT_FALSE(QFile::exists(Path("cal")));
    EXPECT_TRUE(Messages.isEmpty());
}

// The question must name the file that would be overwritten, "cal.RTF", and not the typed "cal",
// so the extension has to be added before the check for an existing file.
TEST_F(SummaryEditorTest, OverwriteOnlyAfterYes) {
    WriteFile(Path("cal.RTF"), "old");
    Type("new text");
    // Yes comes last because it replaces the file and gives the window its name; after it, the
    // "old" content that the other two answers must preserve would be gone.
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Cancel, MessageAnswer::Yes}) {
        QStringList asked;
        Recorder.AnswerWith([&](const MessageRequest& r) {
            asked << r.text;
            EXPECT_EQ(r.buttons, MessageButtons::YesNoCancel);
            return answer;
        });
        seams->askSaveFile = [&](const QString&) { return Path("cal"); };
        editor->FileSaveAs();
        EXPECT_EQ(asked, QStringList{"OK to overwrite " + Path("cal.RTF")});
        // Both sides are booleans: the old bytes must still be there exactly when the answer was
        // not Yes. The next line does the same for the window's name.
        EXPECT_EQ(ReadAll(Path("cal.RTF")) == "old", answer != MessageAnswer::Yes);
        EXPECT_EQ(editor->FileName() == Path("cal.RTF"), answer == MessageAnswer::Yes);
    }
}

TEST_F(SummaryEditorTest, OpenReadsRtfAndPlainTextAndReportsFailures) {
    WriteFile(Path("a.rtf"), "{\\rtf1\\ansi {\\b Bold} words\\par}");
    // The bytes c3 a9 are UTF-8 for é, so the plain text has to be decoded as UTF-8 to match
    // below.
    WriteFile(Path("b.txt"), "caf\xc3\xa9 plain");
    seams->askOpenFile = [&](const QString&) { return Path("a.rtf"); };
    editor_controls::Command(*editor, "OpenButton")->trigger();
    EXPECT_EQ(editor->Editor->toPlainText().trimmed(), "Bold words");
    // Block, then fragment: the first run of the first paragraph. The group's closing brace ends
    // the bold, so "Bold" is a run apart from " words".
    EXPECT_TRUE(editor->Editor->document()->begin().begin().fragment().charFormat().font().bold());
    EXPECT_EQ(editor->windowTitle(), " MERLOW  -  Calibration summary: [ a.rtf ]");

    editor_controls::OpenNamed(*editor, *seams, Path("b.txt"));
    EXPECT_EQ(editor->Editor->toPlainText(), QString::fromUtf8("café plain"));
    EXPECT_EQ(editor->FileName(), Path("b.txt"));

    // Makes the document modified before the failing open. The single message expected below shows
    // that an unreadable file is reported without first asking what to do with the edits.
    Type("edit");
    editor_controls::OpenNamed(*editor, *seams, Path("missing.rtf"));
    EXPECT_EQ(Messages, QStringList{"Cannot open " + Path("missing.rtf") + ": No such file or directory"});
    EXPECT_EQ(editor->FileName(), Path("b.txt"));
    EXPECT_TRUE(editor->Editor->document()->isModified());

    // Saving into a folder that is not there says why; name and state stay.
    seams->askSaveFile = [&](const QString&) { return Path("gone/x.rtf"); };
    editor->FileSaveAs();
    // Messages has not been cleared since the failed open, so the save error is the second entry.
    // The assertion guards the index on the next line.
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[1], "Cannot save " + Path("gone/x.rtf") + ": No such file or directory");
    EXPECT_EQ(editor->FileName(), Path("b.txt"));
    EXPECT_EQ(editor_controls::StatusLeft(*editor)->text(), "Modified");
}

// Unsaved edits are never closed or opened away without a question: Save
// keeps them in the file (a cancelled save keeps the window as it is),
// Discard drops them, Cancel keeps everything.
TEST_F(SummaryEditorTest, UnsavedEditsAskBeforeCloseOrOpen) {
    WriteFile(Path("other.txt"), "other");
    // Each case pairs an answer to the save question with an answer to the Save dialog and says
    // whether the old document is let go. Yes appears twice, since a cancelled Save dialog must
    // stop the close or the open just as Cancel does.
    struct Case {
        MessageAnswer answer;
        const char* savedAs; // the Save dialog's answer; empty: cancelled
        bool replaced;       // closed, or the other file open
    } cases[] = {
        {MessageAnswer::Cancel, "", false},
        {MessageAnswer::Yes, "", false},
        {MessageAnswer::Yes, "kept.rtf", true},
        {MessageAnswer::No, "", true},
    };
    for (bool closing : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (closing ? "close " : "open ") << int(c.answer) << " " << c.savedAs);
            // A copy left by an earlier round would bring up the overwrite question and spoil the
            // check for the file's existence.
            QFile::remove(Path("kept.rtf"));
            editor = std::make_unique<SummaryEditor>(settings, help, Boxes(), nullptr, seams);
            editor->show();
            Type("unsaved edits");
            QStringList asked;
            Recorder.AnswerWith([&](const MessageRequest& r) {
                asked << r.text;
                EXPECT_EQ(r.buttons, MessageButtons::SaveDiscardCancel);
                return c.answer;
            });
            seams->askSaveFile = [&](const QString&) { return *c.savedAs ? Path(c.savedAs) : QString(); };
            if (closing)
                EXPECT_EQ(editor->close(), c.replaced);
            else
                editor_controls::OpenNamed(*editor, *seams, Path("other.txt"));
            // Exactly one question for each attempt, whichever way it is answered; a save that
            // succeeds must not be followed by another.
            EXPECT_EQ(asked, QStringList{"Save the changes to Untitled?"});
            // When opening, the window stays visible in every case; when closing, it stays just
            // where the close was refused.
            EXPECT_EQ(editor->isVisible(), !closing || !c.replaced);
            // A closed window still holds its text, so closing expects the edits in all cases.
            // Opening replaces them if the case says so: with No the text becomes "other", with
            // Cancel it stays.
            EXPECT_EQ(editor->Editor->toPlainText() == "unsaved edits", closing || !c.replaced);
            EXPECT_EQ(QFile::exists(Path("kept.rtf")), *c.savedAs != 0);
            if (*c.savedAs) {
                EXPECT_TRUE(ReadAll(Path("kept.rtf")).contains("unsaved edits"));
            }
        }
    }
    // Nothing to lose: no question.
    editor = std::make_unique<SummaryEditor>(settings, help, Boxes(), nullptr, seams);
    editor->show();
    // The last handler captured the loop's asked and c by reference, and both are out of scope
    // now, so it has to be replaced before anything could ask again.
    Recorder.AnswerWith({});
    Messages.clear();
    // Opening leaves the document unmodified, so the close right after it has nothing to ask about
    // either.
    editor_controls::OpenNamed(*editor, *seams, Path("other.txt"));
    EXPECT_TRUE(editor->close());
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(SummaryEditorTest, ThreeDroppedFilesOpenTheFirst) {
    const char* names[] = {"one.txt", "two.txt", "three.txt"};
    QList<QUrl> urls;
    for (const char* name : names) {
        // Each file contains its own name, so the text in the editor tells which of the three was
        // opened.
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
    // A source that proposes a move gets a copy: the file stays where it is.
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Makes the event arrive as a move, so the handler has to set the copy itself. Were the action
    // left as a move, the source would be entitled to delete the file once the drop is accepted.
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(area, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(editor->FileName(), Path("one.txt"));
    EXPECT_EQ(editor->Editor->toPlainText(), "one.txt");
}

// Follows the default font through bold, size and face changes, in the display, in the saved RTF
// and through undo, and then does the same with a selection. The steps build on each other: each
// starts from the default that the one before left.
TEST_F(SummaryEditorTest, FormattingWithoutSelectionActsOnTheDefaultAttributes) {
    QTextDocument& doc = *editor->Editor->document();
    Type("plain");
    // Weight and size are set explicitly, although Normal looks like the default. An explicit
    // value is what makes this run keep its look when the default changes.
    QTextCharFormat own;
    own.setFontWeight(QFont::Normal);
    own.setFontPointSize(11);
    editor->Editor->textCursor().insertText(" own", own);
    // Clears the flag raised by the insertions, so the later isModified() proves that a change of
    // the default font counts as an edit.
    doc.setModified(false);
    // A cursor reports the format of the character before it, hence position + 1. resolve() fills
    // what the format leaves open from the document's default font. Position 0 is the "p" of
    // "plain" and position 6 is the "o" of " own".
    auto boldAt = [&](int position) {
        QTextCursor cursor(&doc);
        cursor.setPosition(position + 1);
        return cursor.charFormat().font().resolve(doc.defaultFont()).bold();
    };

    editor_controls::Command(*editor, "BoldButton")->trigger();
    EXPECT_TRUE(doc.defaultFont().bold());
    EXPECT_TRUE(boldAt(0)) << "text without its own formatting follows the default";
    EXPECT_FALSE(boldAt(6)) << "text with its own weight keeps it";
    EXPECT_TRUE(doc.isModified());
    EXPECT_EQ(editor_controls::StatusLeft(*editor)->text(), "Modified");
    // A round trip through the writer and the reader. The default font belongs to the document and
    // not to its text, so the writer must put it on the runs or the bold would be lost in the
    // file.
    QTextDocument saved;
    ReadRtf(WriteRtf(doc), saved);
    EXPECT_EQ(saved.begin().begin().fragment().text(), "plain");
    EXPECT_TRUE(saved.begin().begin().fragment().charFormat().font().bold()) << "the default is saved with the text";
    // The undo is called on the document and not through the window's button, so the default font
    // has to follow the document's own undo stack.
    doc.undo();
    EXPECT_FALSE(doc.defaultFont().bold()) << "one undo step takes it back";

    // Setting the text is enough to apply the size; no Enter is needed. With no selection it is
    // the default font that changes.
    editor_controls::FontSize(*editor)->setText("17");
    EXPECT_EQ(doc.defaultFont().pointSize(), 17);
    EXPECT_EQ(QTextCursor(&doc).charFormat().font().resolve(doc.defaultFont()).pointSize(), 17);

    // One font choice is one undo step, with or without a selection.
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        if (selected)
            editor->Editor->selectAll();
        // The two rounds choose different entries, the last and then the first. The redo at the
        // end of a round leaves its choice in force, so choosing the same entry again would change
        // nothing.
        const int entry = selected ? 0 : editor_controls::FontName(*editor)->count() - 1;
        const QString before = editor->CurrentTextAttributes().font().family();
        // If the entry were already the current face, the checks after it would pass without a
        // change, so the test stops instead.
        ASSERT_NE(before, editor_controls::FontName(*editor)->itemText(entry));
        editor_controls::FontName(*editor)->setCurrentIndex(entry);
        // A combo box emits activated for a choice made by the user and not for setCurrentIndex,
        // so the signal is sent by hand.
        emit editor_controls::FontName(*editor)->activated(entry);
        EXPECT_EQ(editor->CurrentTextAttributes().font().family(), editor_controls::FontName(*editor)->itemText(entry));
        doc.undo();
        EXPECT_EQ(editor->CurrentTextAttributes().font().family(), before);
        doc.redo();
    }

    // With a selection, the selection changes and its other styles stay.
    QTextCursor first(&doc);
    // Selects the first two characters, "pl". The italic must land on them and leave the default
    // font alone; the earlier bold was undone, so it must not show up here either.
    first.setPosition(0);
    first.setPosition(2, QTextCursor::KeepAnchor);
    editor->Editor->setTextCursor(first);
    editor_controls::Command(*editor, "ItalicButton")->trigger();
    EXPECT_TRUE(first.charFormat().font().italic());
    EXPECT_FALSE(doc.defaultFont().italic());
    EXPECT_FALSE(first.charFormat().font().resolve(doc.defaultFont()).bold());
}

// A bracketed foundry is cut off just at the end of a name, so "B [x] y" stays whole. The two
// Nimbus Sans entries become equal and merge into one. Sorting ignores case: by character code
// "arial" would come after the capitals.
TEST(SummaryEditorFonts, FaceNamesWithoutFoundries) {
    EXPECT_EQ(FaceNames({"Nimbus Sans [urw]", "arial", "Nimbus Sans [UKWN]", "Courier [Adobe]", "B [x] y"}),
              (QStringList{"arial", "B [x] y", "Courier", "Nimbus Sans"}));
}

TEST_F(SummaryEditorTest, FontBoxes) {
    Type("abc");
    editor->Editor->selectAll();
    const QFont before = editor->CurrentTextAttributes().font();
    // Empty, not a number, and a number that is not whole. Each is checked as soon as the text
    // changes, and each gives one message that quotes the text as it stands.
    for (const QString& text : {QString(), QStringLiteral("x1"), QStringLiteral("1.5")}) {
        Messages.clear();
        editor_controls::FontSize(*editor)->setText(text);
        EXPECT_EQ(Messages, QStringList{"'" + text + "' is not a valid integer value"});
    }
    editor_controls::FontSize(*editor)->setText("17");
    EXPECT_EQ(editor->CurrentTextAttributes().fontPointSize(), 17);

    ASSERT_GT(editor_controls::FontName(*editor)->count(), 0);
    QStringList listed;
    for (int i = 0; i < editor_controls::FontName(*editor)->count(); ++i)
        listed << editor_controls::FontName(*editor)->itemText(i);
    QStringList sorted = listed;
    // The same case-blind order that FaceNames gives, checked here on the faces of the machine the
    // test runs on.
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, sorted);

    // Typing a name into the box does not change the font; a choice from the list, with its
    // activated signal, does. Half-typed names would otherwise be applied letter by letter.
    editor_controls::FontName(*editor)->setEditText("No Such Typeface");
    EXPECT_EQ(editor->CurrentTextAttributes().font().family(), before.family());
    const int last = editor_controls::FontName(*editor)->count() - 1;
    editor_controls::FontName(*editor)->setCurrentIndex(last);
    emit editor_controls::FontName(*editor)->activated(last);
    // The list must hold exactly the chosen face, with no fallback families left over from the
    // earlier format.
    EXPECT_EQ(editor->CurrentTextAttributes().fontFamilies().toStringList(),
              QStringList{editor_controls::FontName(*editor)->itemText(last)});
}

// Centre and Right come before Left, so Left has an alignment to take back. Each trigger must
// change the paragraph and leave exactly one of the three buttons down.
TEST_F(SummaryEditorTest, AlignmentGroupIsExclusive) {
    Type("para");
    const std::pair<QAction*, Qt::Alignment> cases[] = {
        {editor_controls::Command(*editor, "CenterAlign"), Qt::AlignHCenter}, {editor_controls::Command(*editor, "RightAlign"), Qt::AlignRight}, {editor_controls::Command(*editor, "LeftAlign"), Qt::AlignLeft}};
    for (const auto& [toggle, alignment] : cases) {
        toggle->trigger();
        EXPECT_EQ(editor->Editor->alignment() & Qt::AlignHorizontal_Mask, alignment);
        int down = 0;
        for (QAction* a : {editor_controls::Command(*editor, "LeftAlign"), editor_controls::Command(*editor, "CenterAlign"), editor_controls::Command(*editor, "RightAlign")})
            down += a->isChecked();
        EXPECT_EQ(down, 1);
        EXPECT_TRUE(toggle->isChecked());
    }
    // The button is a toggle: the first trigger puts the paragraph into a list, the second takes
    // it out again.
    editor_controls::Command(*editor, "BulletsButton")->trigger();
    EXPECT_NE(editor->Editor->textCursor().currentList(), nullptr);
    editor_controls::Command(*editor, "BulletsButton")->trigger();
    EXPECT_EQ(editor->Editor->textCursor().currentList(), nullptr);
}

// Works in two units: the ruler and the block format count pixels, the indents count points, at
// 3/4 point to the pixel. The drags run in sequence, and each starts from the indents that the
// last one left.
TEST_F(SummaryEditorTest, RulerMarkersFollowIndentsAndDragsSnap) {
    editor->show();
    editor->resize(600, 400);
    ASSERT_TRUE(WaitUntil([&] { return editor_controls::Ruler(*editor)->width() == 600; }, 2000));
    Type("indented paragraph");
    QTextBlockFormat block;
    block.setLeftMargin(24); // first line 0 points, following lines 18 points
    block.setTextIndent(-24);
    editor->Editor->textCursor().setBlockFormat(block);
    editor->Editor->moveCursor(QTextCursor::Start); // the ruler follows the cursor's paragraph
    IndentRuler& ruler = *editor_controls::Ruler(*editor);
    // Markers have fixed offsets. The left pair stands 2 pixels right of its indent, so indents of
    // 0 and 24 pixels give 2 and 26. With no right indent, the right marker stands 14 pixels short
    // of the width: 600 - 14 = 586.
    EXPECT_EQ(ruler.FirstInd->x(), 2);
    EXPECT_EQ(ruler.LeftInd->x(), 26);
    EXPECT_EQ(ruler.RightInd->x(), 586);

    // Sends an event to a marker in the marker's own coordinates; the global position follows from
    // where the marker stands at that moment. On release no button is held any more, though the
    // left one is still named as the cause.
    auto mouse = [](QWidget* target, QEvent::Type type, int x) {
        QMouseEvent event(type, QPointF(x, 3), target->mapToGlobal(QPointF(x, 3)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    // Pressed at its middle and let go in place: 18 points again.
    mouse(ruler.LeftInd, QEvent::MouseButtonPress, 5);
    // The offset remembers where the marker was gripped, so that it does not jump under the
    // pointer: a move to x shifts it by x - 5.
    EXPECT_EQ(ruler.DragOffset, 5);
    mouse(ruler.LeftInd, QEvent::MouseButtonRelease, 5);
    EXPECT_FALSE(ruler.Dragging);
    // By the same sum as the next drag, 25 x 3/4 = 18.75, which truncates to 18. Rounding would
    // give 19, and the indent would creep with a mere click.
    EXPECT_EQ(editor->CurrentIndents().LeftIndent, 18);
    EXPECT_EQ(ruler.LeftInd->x(), 26);

    // Dragged 7 pixels right: Trunc(32 x 3/4) = 24 points, snapped to 34.
    mouse(ruler.LeftInd, QEvent::MouseButtonPress, 5);
    mouse(ruler.LeftInd, QEvent::MouseMove, 12);
    EXPECT_EQ(ruler.LeftInd->x(), 33);
    // The marker has already moved 7 pixels, yet the release comes at 12 within it again. The
    // expected 24 points show that the release reads where the marker stands and does not shift it
    // a second time.
    mouse(ruler.LeftInd, QEvent::MouseButtonRelease, 12);
    EXPECT_EQ(editor->CurrentIndents().LeftIndent, 24);
    // 24 points are 32 pixels, and with the offset of 2 the marker lands on 34, one pixel from
    // where it was let go.
    EXPECT_EQ(ruler.LeftInd->x(), 34);

    // The right marker dragged 20 pixels left: Trunc(36 x 3/4) - 12 = 15 points.
    mouse(ruler.RightInd, QEvent::MouseButtonPress, 4);
    mouse(ruler.RightInd, QEvent::MouseMove, -16);
    mouse(ruler.RightInd, QEvent::MouseButtonRelease, -16);
    EXPECT_EQ(editor->CurrentIndents().RightIndent, 15);
    // 15 points are 20 pixels, so the marker ends 20 to the left of its resting place: 586 - 20 =
    // 566.
    EXPECT_EQ(ruler.RightInd->x(), 600 - 6 - 28);

    // The first-line marker moves the following lines with it.
    mouse(ruler.FirstInd, QEvent::MouseButtonPress, 5);
    mouse(ruler.FirstInd, QEvent::MouseMove, 17);
    mouse(ruler.FirstInd, QEvent::MouseButtonRelease, 17);
    // The marker moves 12 pixels, from 2 to 14; 13 x 3/4 = 9.75 truncates to 9 points.
    EXPECT_EQ(editor->CurrentIndents().FirstIndent, 9);
    // LeftIndent counts from the first line, so the two values still add up to 24 points.
    EXPECT_EQ(editor->CurrentIndents().LeftIndent, 24 - 9);
    EXPECT_EQ(ruler.FirstInd->x(), 14);

    // Dragged far past either end, a marker stays on the ruler and no indent goes negative.
    const std::pair<IndentMarker*, int> pastTheEnds[] = {
        {ruler.LeftInd, -400}, {ruler.FirstInd, -400}, {ruler.RightInd, 900}};
    for (const auto& [marker, x] : pastTheEnds) {
        SCOPED_TRACE(marker->objectName().toStdString());
        mouse(marker, QEvent::MouseButtonPress, 5);
        mouse(marker, QEvent::MouseMove, x);
        EXPECT_GE(marker->x(), 0);
        EXPECT_LE(marker->x() + marker->width(), ruler.width());
        mouse(marker, QEvent::MouseButtonRelease, x);
        const ParagraphIndents p = editor->CurrentIndents();
        EXPECT_GE(p.FirstIndent, 0);
        // LeftIndent by itself may be negative, when the following lines start left of the first
        // one. It is the sum that must not pass the paper's edge.
        EXPECT_GE(p.FirstIndent + p.LeftIndent, 0);
        EXPECT_GE(p.RightIndent, 0);
    }
    EXPECT_EQ(editor->CurrentIndents().FirstIndent, 0);
    EXPECT_EQ(editor->CurrentIndents().LeftIndent, 0);
    EXPECT_EQ(editor->CurrentIndents().RightIndent, 0);
}

// Also pastes more than the editor may hold, to show that the paste is cut off exactly at the
// limit.
TEST_F(SummaryEditorTest, RulerShowsTicksAndTheEditorHoldsAMillionCharacters) {
    EXPECT_EQ(editor_controls::Ruler(*editor)->Caption(), QStringLiteral("\t|").repeated(100));

    const QString line = QString(99, QLatin1Char('x')) + QLatin1Char('\n');
    auto* clipboard = QApplication::clipboard();
    // Lines of 100 characters, counting the line break, and ten more of them than fit, so the text
    // is 1000 characters over.
    clipboard->setText(line.repeated(kEditorMaxLength / 100 + 10));
    editor->Editor->paste();
    // characterCount() includes the separator that ends the last paragraph, which is not text,
    // hence the 1.
    EXPECT_EQ(editor->Editor->document()->characterCount() - 1, kEditorMaxLength);
}

// Opens a text file and an RTF file, each just past the character limit, over unsaved text. The
// question about the size comes first, and declining it ends the matter; the question about the
// unsaved text follows just after Yes.
TEST_F(SummaryEditorTest, AFileOverTheLimitOpensShortenedOnlyAfterYesAndModified) {
    const QByteArray line = QByteArray(99, 'x') + "\n";
    WriteFile(Path("big.txt"), line.repeated(kEditorMaxLength / 100 + 1));
    WriteFile(Path("big.rtf"), "{\\rtf1 " + (QByteArray(99, 'x') + "\\par ").repeated(kEditorMaxLength / 100 + 1) + "}");
    for (const char* name : {"big.txt", "big.rtf"}) {
        SCOPED_TRACE(name);
        editor = std::make_unique<SummaryEditor>(settings, help, Boxes(), nullptr, seams); // untitled and empty
        Type("mine");
        const QString before = editor->Editor->toPlainText();
        // No goes first because it leaves the window as it was, so the same unsaved text is still
        // there when the second attempt is answered with Yes.
        for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
            QStringList asked;
            Recorder.AnswerWith([&](const MessageRequest& r) {
                asked << r.text;
                // Two different questions arrive at this handler, and their buttons tell them
                // apart.
                if (r.buttons == MessageButtons::SaveDiscardCancel)
                    return MessageAnswer::No; // the typed text is given up
                EXPECT_EQ(r.buttons, MessageButtons::YesNo);
                return answer;
            });
            editor_controls::OpenNamed(*editor, *seams, Path(name));
            ASSERT_EQ(asked.size(), answer == MessageAnswer::Yes ? 2 : 1);
            EXPECT_TRUE(asked[0].startsWith(Path(name) + " holds more than 1000000 characters")) << asked[0].toStdString();
            if (answer == MessageAnswer::No) {
                EXPECT_EQ(editor->Editor->toPlainText(), before);
                EXPECT_EQ(editor->FileName(), "Untitled");
                continue;
            }
            EXPECT_EQ(editor->Editor->document()->characterCount() - 1, kEditorMaxLength);
            EXPECT_EQ(editor->FileName(), Path(name));
            EXPECT_TRUE(editor->Editor->document()->isModified()) << "a shortened file is not what is on disk";
            EXPECT_EQ(editor_controls::StatusLeft(*editor)->text(), "Modified");
            // The opened text starts with an empty undo history, so undo cannot bring the previous
            // document back under the new file's name.
            EXPECT_FALSE(editor->Editor->document()->isUndoAvailable());
        }
    }
}

// Short files of more paragraphs than Qt lays out in about a second open
// whole up to the limit; past it the first part opens after Yes, modified.
TEST_F(SummaryEditorTest, AFileOfManyParagraphsOpensInPartOnlyAfterYes) {
    // RTF is measured in paragraphs and plain text in lines, each with its own limit. A separator
    // repeated n - 1 times and a final "y" make exactly n, which must still fit; one more
    // repetition is the smallest file that is cut. "\r\n" has to count as one line break for the
    // text sums to hold.
    const int n = kEditorMaxParagraphs, lines = kEditorMaxLines;
    struct Case {
        const char* name;
        QByteArray bytes;
        int shown;          // paragraphs the editor shows
        const char* excess; // what it asks about first; none: it opens whole
    } cases[] = {
        {"fits.rtf", "{\\rtf1\\fs2 " + QByteArray("x\\par ").repeated(n - 1) + "y}", n, nullptr},
        {"fits.txt", QByteArray("x\r\n").repeated(lines - 1) + "y", lines, nullptr},
        {"many.rtf", "{\\rtf1\\fs2 " + QByteArray("x\\par ").repeated(n) + "y}", n, " paragraphs"},
        {"many.txt", QByteArray("x\r\n").repeated(lines) + "y", lines, " lines"},
        {"list.rtf", "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}" +
                         QByteArray("{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
                                    "\\fi-360\\li720 item\\par\r\n")
                             .repeated(n + 10) + "}", n, " paragraphs"},
    };
    for (const Case& c : cases) {
        WriteFile(Path(c.name), c.bytes);
        for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << int(answer));
            // A new window has no edits, so the question about the length is the single message
            // that can be expected below.
            editor = std::make_unique<SummaryEditor>(settings, help, Boxes(), nullptr, seams);
            Recorder.SetQuestionAnswer(answer);
            Messages.clear();
            editor_controls::OpenNamed(*editor, *seams, Path(c.name));
            const QTextDocument& doc = *editor->Editor->document();
            if (!c.excess) {
                EXPECT_TRUE(Messages.isEmpty());
                EXPECT_EQ(doc.blockCount(), c.shown);
                // The "y" ends the file, so finding it in the last block shows that nothing was
                // dropped at exactly the limit.
                EXPECT_EQ(doc.lastBlock().text(), "y");
                EXPECT_FALSE(doc.isModified());
                continue;
            }
            ASSERT_EQ(Messages.size(), 1);
            EXPECT_TRUE(Messages[0].startsWith(Path(c.name) + " holds more than " + QString::number(c.shown) +
                                               c.excess + ", more than the editor shows at once"))
                << Messages[0].toStdString();
            EXPECT_EQ(editor->FileName(), answer == MessageAnswer::Yes ? Path(c.name) : "Untitled");
            if (answer == MessageAnswer::No)
                continue;
            EXPECT_EQ(doc.blockCount(), c.shown);
            EXPECT_TRUE(doc.isModified()) << "a shortened file is not what is on disk";
        }
    }
}

// Each refusal gives one message with its reason and leaves the text, the name and the modified
// flag alone. The typed text makes the window modified, so the single message also shows that no
// save question comes before a refusal.
TEST_F(SummaryEditorTest, OnlyRegularFilesOpenAndRefusalsSayWhy) {
    const QString fifo = Path("fifo");
    // Opening a FIFO for reading waits until some process writes to it, so the kind of file has to
    // be checked before it is opened.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = Path("huge.rtf");
    WriteFile(big, "{\\rtf1 x}");
    ASSERT_TRUE(QFile::resize(big, qint64(100) * 1024 * 1024)); // sparse: nothing to read, all to refuse
    // RTF gives font sizes in half points, so \fs3000 is 1500 points; 10000 such paragraphs come
    // to some 15 million points before line spacing.
    const QString tall = Path("tall.rtf");
    // Fewer paragraphs than the editor shows, in a huge font.
    WriteFile(tall, "{\\rtf1\\fs3000 " + QByteArray("\\par ").repeated(10000) + "}");
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {fifo, "Cannot open " + fifo + ": it is a pipe (FIFO)"},
        {"/dev/zero", "Cannot open /dev/zero: it is a device"},
        {Dir.path(), "Cannot open " + Dir.path() + ": it is a folder"},
        {big, "Cannot open " + big + ": the file is larger than 16 MB"},
        // Taller than Qt's layout can measure: shown, it froze the window for good.
        {tall, "Cannot open " + tall + ": it is too long for the editor to show"},
        {Path("missing.rtf"), "Cannot open " + Path("missing.rtf") + ": No such file or directory"},
    };
    Type("kept");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Messages.clear();
        editor_controls::OpenNamed(*editor, *seams, c.path);
        EXPECT_EQ(Messages, QStringList{c.message});
        EXPECT_EQ(editor->Editor->toPlainText(), "kept");
        EXPECT_EQ(editor->FileName(), "Untitled");
        EXPECT_TRUE(editor->Editor->document()->isModified());
    }
    // Dropped, a FIFO is refused the same way (it once froze the program).
    Messages.clear();
    // Dropping is a second way into opening a file and has to pass through the same checks.
    editor_controls::Drop(*editor, {fifo});
    EXPECT_EQ(Messages, QStringList{cases[0].message});
}

// Makes saving fail by capping the size a file may reach. After each failure the old file, the
// window's name and the modified flag must be as before, and a later save without the cap must
// still have all the edits to write.
TEST_F(SummaryEditorTest, SaveOntoAFullDiskKeepsTheFileAndTheModifiedFlag) {
    const QByteArray old = "{\\rtf1 the old file\\par}";
    WriteFile(Path("cal.rtf"), old);
    editor_controls::OpenNamed(*editor, *seams, Path("cal.rtf"));
    // More than the larger cap of 12288 bytes, so that save fails with part of the data written,
    // while the cap of 0 fails at the first byte.
    Type(QString(20000, QLatin1Char('n')));
    for (rlim_t room : {rlim_t{0}, rlim_t{12288}}) {
        SCOPED_TRACE(room);
        Messages.clear();
        {
            // The cap has a block of its own so that it is lifted before the results are checked.
            ScopedFileSizeCap cap(room);
            editor_controls::Command(*editor, "SaveButton")->trigger();
        }
        EXPECT_EQ(Messages, QStringList{"Cannot save " + Path("cal.rtf") + ": File too large"});
        EXPECT_EQ(ReadAll(Path("cal.rtf")), old);
        // Looks for leftovers: a partly written file next to the old one would show up if its name
        // started with "cal".
        EXPECT_EQ(QDir(Dir.path()).entryList({"cal*"}, QDir::Files), QStringList{"cal.rtf"});
        EXPECT_TRUE(editor->Editor->document()->isModified());
        EXPECT_EQ(editor_controls::StatusLeft(*editor)->text(), "Modified");
    }
    // Saved as another file: the name stays as it was too.
    Messages.clear();
    seams->askSaveFile = [&](const QString&) { return Path("other.rtf"); };
    {
        ScopedFileSizeCap cap(4096);
        editor->FileSaveAs();
    }
    EXPECT_EQ(Messages, QStringList{"Cannot save " + Path("other.rtf") + ": File too large"});
    EXPECT_FALSE(QFile::exists(Path("other.rtf")));
    EXPECT_EQ(editor->FileName(), Path("cal.rtf"));
    // The window still has its name, so this save needs no dialog. The content shows that the
    // edits survived all three failed attempts.
    editor_controls::Command(*editor, "SaveButton")->trigger();
    EXPECT_TRUE(ReadAll(Path("cal.rtf")).contains("nnnn"));
    EXPECT_FALSE(editor->Editor->document()->isModified());
}

// Escape closes a plain Qt dialog through reject(), without regard to edits. It is sent to the
// window and to the text area in turn, since a key press can reach the window from either.
TEST_F(SummaryEditorTest, EscapeLeavesTheWindowOpenAndTheEditsKept) {
    editor->show();
    Type("unsaved edits");
    for (QWidget* target : {static_cast<QWidget*>(editor.get()), editor->Editor->viewport()}) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &escape);
        // Lets a close that was merely queued take place before the window is checked.
        QApplication::processEvents();
        EXPECT_TRUE(editor->isVisible());
    }
    EXPECT_EQ(editor->Editor->toPlainText(), "unsaved edits");
}

// Opens a file whose many short formatted runs keep the reader busy, and uses a timer to look at
// the window in the middle of the load. Opening returns when the load is done, but events have to
// be handled along the way.
TEST_F(SummaryEditorTest, TheWindowPaintsAndStaysWhileABigFileLoads) {
    QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}";
    // Each round adds 137 bytes for 18 letters, so 2 MB make some 15300 paragraphs and 275000
    // letters: much to parse, yet below the character limit.
    while (rtf.size() < 2 * 1024 * 1024)
        // Well under a million characters and the editor's paragraphs.
        rtf += "\\pard\\qc\\li200 {\\b b}{\\i i}{\\ul u}{\\strike s}{\\b\\i bi}{\\b b}{\\i i}{\\ul u}{\\strike s}"
               "{\\b\\i bi}{\\b b}{\\i i}{\\ul u}{\\strike s}{\\b\\i bi}\\par ";
    WriteFile(Path("large.rtf"), rtf + "}");
    editor->show();
    int ticks = 0;
    bool toolBarOff = false;
    QTimer timer;
    // The test runs no event loop of its own, so a tick means that the load let events through.
    // toolBarOff keeps its value once set, because the bar is enabled again by the end.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        toolBarOff = toolBarOff || !editor_controls::ToolBar(*editor)->isEnabled();
        editor->close(); // refused while the file loads
    });
    timer.start(0);
    editor_controls::OpenNamed(*editor, *seams, Path("large.rtf"));
    // Has to come before events are handled again: a tick after the load would find nothing to
    // refuse the close, and the window would be gone.
    timer.stop();
    EXPECT_GT(ticks, 0) << "the event loop ran during the load";
    EXPECT_TRUE(toolBarOff) << "no commands while the file loads";
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor_controls::ToolBar(*editor)->isEnabled());
    EXPECT_EQ(editor->FileName(), Path("large.rtf"));
}

// The clipboard is shared by the whole process, so it is cleared first rather than taken as empty.
TEST_F(SummaryEditorTest, PasteFollowsTheClipboardAndCloseHandsBackThePlace) {
    editor->show();
    QApplication::clipboard()->clear();
    EXPECT_FALSE(editor_controls::Command(*editor, "PasteButton")->isEnabled());
    QApplication::clipboard()->setText("pasted");
    // Waits, because word of the clipboard's change may arrive through the event loop.
    EXPECT_TRUE(WaitUntil([&] { return editor_controls::Command(*editor, "PasteButton")->isEnabled(); }, 2000));

    editor->move(70, 80);
    editor->resize(640, 480);
    // Leaves by reject() rather than close(); the place must be recorded on this way out too, with
    // the moved and resized geometry and not the one from the settings.
    editor->reject();
    EXPECT_EQ(editor->ClosedPlace.size(), QSize(640, 480));
    EXPECT_EQ(editor->ClosedPlace.topLeft(), editor->pos());
}
