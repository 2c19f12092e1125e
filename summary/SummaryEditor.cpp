/*
 * Builds the summary editor's window and turns what the user does there into calls on the text.
 * The constructor makes the widgets, tool bar and popup menu, attaches the first document, and
 * only then connects the ruler and the editing area. News from the text comes back through two
 * handlers: EditorChange shows the modified flag and the state of Undo, and EditorSelectionChange
 * answers moves of the cursor, new formats and changes of size. Dropped files go through DropFiles
 * to OpenFile. Closing passes closeEvent, which may refuse it, and then done, which records the
 * window's place.
 */
#include "summary/SummaryEditor.h"

#include "help/HtmlHelp.h"
#include "richtext/RtfWriter.h"
#include "richtext/TextLengthLimit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace merlow::summary {

// Only the last part of a path is shown: "/data/may/cal.RTF" gives "[ cal.RTF ]". The name
// kUntitled has no folder and passes through unchanged.
QString SummaryCaption(const QString& fileName) {
    return QStringLiteral(" MERLOW  -  Calibration summary: [ ") + QFileInfo(fileName).fileName() +
           QStringLiteral(" ]");
}

QStringList FaceNames(const QStringList& families) {
    QStringList names;
    for (const QString& family : families)
        names << richtext::FaceName(family);
    // Two families that differ only in their foundry have become the same face name by now, so
    // duplicates are removed after the renaming, not before. The sort ignores letter case but the
    // removal does not: "Arial" and "ARIAL" would both stay in the list.
    names.sort(Qt::CaseInsensitive);
    names.removeDuplicates();
    return names;
}

// The help object is kept by reference and must outlive the window; settings and messages are
// copied, and the services are shared. The order of the body matters: BuildToolBar and
// BuildPopupMenu connect actions to Editor, so Editor has to exist before them.
SummaryEditor::SummaryEditor(const SummaryEditorSettings& settings, help::HtmlHelp& help,
                             const MessageHandler& messages, QWidget* parent,
                             std::shared_ptr<const SummaryEditorServices> services)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      settings_(settings), help_(help), messages_(messages), services_(std::move(services)), writer_(std::make_unique<SummaryWriter>()) {
    setObjectName(QStringLiteral("frmRtf"));
    QFont windowFont = font();
    // BuildSummary measures the summary's tab unit in this font, so a change of size here also
    // moves the tab stops of the summary.
    windowFont.setPointSize(8);
    setFont(windowFont);
    ruler_ = new IndentRuler(this);
    ruler_->setObjectName(QStringLiteral("Ruler"));
    Editor = new QTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(true);
    Editor->setLineWrapMode(QTextEdit::WidgetWidth);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With the vertical bar always there, the width left for the text does not change as the text
    // grows, so the lines do not wrap anew when it first fills the area.
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt delivers drags over the text to the viewport, not to the QTextEdit itself, so the filter
    // has to sit there.
    Editor->viewport()->installEventFilter(this);
    BuildToolBar();
    BuildPopupMenu();

    auto* status = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 1, 2, 1);
    statusLeft_ = new QLabel(status);
    statusLeft_->setObjectName(QStringLiteral("RzStatusPane_Left"));
    statusLeft_->setFixedWidth(162);
    statusLeft_->setFrameShape(QFrame::Panel);
    statusLeft_->setFrameShadow(QFrame::Sunken);
    statusRight_ = new QLabel(status);
    statusRight_->setObjectName(QStringLiteral("RzStatusPane_Right"));
    statusRight_->setFrameShape(QFrame::Panel);
    statusRight_->setFrameShadow(QFrame::Sunken);
    statusLayout->addWidget(statusLeft_);
    statusLayout->addWidget(statusRight_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ruler_);
    layout->addWidget(toolBar_);
    layout->addWidget(Editor, 1);
    layout->addWidget(status);

    // Attaching can already set off EditorChange, which writes to statusLeft_ and undoButton_.
    // Both must have been made by this point.
    AttachDocument();
    connect(ruler_, &IndentRuler::FirstIndentReleased, this, &SummaryEditor::FirstIndReleased);
    connect(ruler_, &IndentRuler::LeftIndentReleased, this, &SummaryEditor::LeftIndReleased);
    connect(ruler_, &IndentRuler::RightIndentReleased, this, &SummaryEditor::RightIndReleased);
    connect(ruler_, &IndentRuler::Resized, this, &SummaryEditor::EditorSelectionChange);
    connect(Editor, &QTextEdit::cursorPositionChanged, this, &SummaryEditor::EditorSelectionChange);
    connect(Editor, &QTextEdit::selectionChanged, this, &SummaryEditor::EditorSelectionChange);
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, &SummaryEditor::EditorSelectionChange);
    connect(Editor, &QTextEdit::textChanged, this, &SummaryEditor::EditorChange);
    // These signals come from the editing area, which passes them on for whatever document it
    // holds, so they are connected once. QTextEdit has no such signal for the modified flag;
    // AttachDocument connects that for each document.
    connect(Editor, &QTextEdit::undoAvailable, this, &SummaryEditor::EditorChange);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &SummaryEditor::UpdatePasteButtons);

    SetFileName(kUntitled);
    ruler_->SetCaption(RulerTickText());
    EditorSelectionChange();
}

SummaryEditor::~SummaryEditor() = default;

// What every document of the editing area gets: the length limit, the
// modified flag shown, the text rectangle.
void SummaryEditor::AttachDocument() {
    // Runs in the constructor and again from AdoptDocument, since the limit and the connection
    // belong to one document and do not carry over to the next.
    new richtext::TextLengthLimit(Editor->document(), kEditorMaxLength);
    connect(Editor->document(), &QTextDocument::modificationChanged, this, &SummaryEditor::EditorChange);
    SetEditorRect();
}

QAction* SummaryEditor::AddButton(const QString& name, const QString& hint, const QString& icon, const QString& text) {
    auto* action = new QAction(QIcon(QStringLiteral(":/editor/%1.svg").arg(icon)), text, this);
    action->setObjectName(name);
    // The hint holds two texts split at the first bar: "Open|Open an existing file" gives the tool
    // tip "Open" and the longer status tip. A hint without a bar, such as "Bold", serves as both.
    const int bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    toolBar_->addAction(action);
    return action;
}

// Controls stand on the bar in the order of the calls that add them, which is why
// BuildFontControls is called from the middle of this method.
void SummaryEditor::BuildToolBar() {
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    toolBar_->setFixedHeight(33);
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Small glyphs, as the tool bar's 33 pixels hold: every control fits the
    // window's default width.
    toolBar_->setIconSize(QSize(16, 16));
    openButton_ = AddButton("OpenButton", "Open|Open an existing file", "open", "Open");
    connect(openButton_, &QAction::triggered, this, &SummaryEditor::FileOpen);
    saveButton_ = AddButton("SaveButton", "Save|Save current file", "save", "Save");
    connect(saveButton_, &QAction::triggered, this, &SummaryEditor::FileSave);
    printButton_ = AddButton("ToolButton_Print", "Print|Print summary", "print", "Print");
    printSetupButton_ = AddButton("ToolButton_PrintSetup", "Print setup|Print setup",
                                      "print-setup", "Setup");
    BindPrinting();
    toolBar_->addSeparator();
    undoButton_ = AddButton("UndoButton", "Undo|Undo the last action", "undo", "Undo");
    undoButton_->setEnabled(false);
    // Undo, cut, copy and paste are connected to the editing area rather than to its document, so
    // they go on working after AdoptDocument has replaced the document.
    connect(undoButton_, &QAction::triggered, Editor, &QTextEdit::undo);
    cutButton_ = AddButton("CutButton", "Cut|Delete selected item", "cut", "Cut");
    connect(cutButton_, &QAction::triggered, Editor, &QTextEdit::cut);
    copyButton_ = AddButton("CopyButton", "Copy|Copy selected item to clipboard", "copy", "Copy");
    connect(copyButton_, &QAction::triggered, Editor, &QTextEdit::copy);
    pasteButton_ = AddButton("PasteButton", "Paste|Paste contents of clipboard", "paste", "Paste");
    connect(pasteButton_, &QAction::triggered, Editor, &QTextEdit::paste);
    toolBar_->addSeparator();
    BuildFontControls();
    boldButton_ = AddButton("BoldButton", "Bold", "bold", "B");
    italicButton_ = AddButton("ItalicButton", "Italic", "italic", "I");
    underlineButton_ = AddButton("UnderlineButton", "Underline", "underline", "U");
    for (QAction* toggle : {boldButton_, italicButton_, underlineButton_})
        toggle->setCheckable(true);
    // The signal is triggered, not toggled: it comes from a user's click and not from setChecked,
    // so showing the format at the cursor on these buttons does not change the text.
    connect(boldButton_, &QAction::triggered, this, &SummaryEditor::ToggleBold);
    connect(italicButton_, &QAction::triggered, this, &SummaryEditor::ToggleItalic);
    connect(underlineButton_, &QAction::triggered, this, &SummaryEditor::ToggleUnderline);
    toolBar_->addSeparator();
    leftAlign_ = AddButton("LeftAlign", "Align Left", "align-left", "Left");
    centerAlign_ = AddButton("CenterAlign", "Center", "align-center", "Center");
    rightAlign_ = AddButton("RightAlign", "Align Right", "align-right", "Right");
    alignGroup_ = new QActionGroup(this);
    alignGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // The numbers are those AlignChosen takes, not the places on the bar: the centre button stands
    // second but sends 2, the right one stands third and sends 1.
    const std::pair<QAction*, int> alignments[] = {{leftAlign_, 0}, {centerAlign_, 2}, {rightAlign_, 1}};
    for (const auto& [toggle, value] : alignments) {
        toggle->setCheckable(true);
        alignGroup_->addAction(toggle);
        // The lambda keeps its own copy of the value, because the array it comes from is gone when
        // this method returns.
        connect(toggle, &QAction::triggered, this, [this, value = value] { AlignChosen(value); });
    }
    leftAlign_->setChecked(true);
    toolBar_->addSeparator();
    bulletsButton_ = AddButton("BulletsButton", "Bullets|Enter bullet mode", "bullets", "Bullets");
    bulletsButton_->setCheckable(true);
    connect(bulletsButton_, &QAction::triggered, this, &SummaryEditor::ToggleBullets);
    toolBar_->addSeparator();
    exportButton_ = AddButton("ToolButton_Export", "Open in another program", "export", "Export");
    connect(exportButton_, &QAction::triggered, this, &SummaryEditor::OpenExport);
    helpButton_ = AddButton("ToolButton_Help", "Help|Help", "help", "Help");
    connect(helpButton_, &QAction::triggered, this, &SummaryEditor::ShowHelp);
}

void SummaryEditor::BuildFontControls() {
    fontName_ = new QComboBox(toolBar_);
    fontName_->setObjectName(QStringLiteral("FontName"));
    fontName_->setEditable(true);
    // A name typed into the box and confirmed with Enter is not added to the list of installed
    // faces.
    fontName_->setInsertPolicy(QComboBox::NoInsert);
    fontName_->setFixedWidth(172);
    fontName_->setToolTip(QStringLiteral("Font Name"));
    fontName_->setStatusTip(QStringLiteral("Select font name"));
    fontName_->addItems(FaceNames(QFontDatabase::families()));
    // A choice from the list is one change (typed text changes nothing).
    connect(fontName_, &QComboBox::activated, this, &SummaryEditor::FontNameChange);
    toolBar_->addWidget(fontName_);
    toolBar_->addSeparator();

    fontSize_ = new QLineEdit(toolBar_);
    fontSize_->setObjectName(QStringLiteral("FontSize"));
    fontSize_->setFixedWidth(32);
    fontSize_->setToolTip(QStringLiteral("Font Size"));
    fontSize_->setStatusTip(QStringLiteral("Select font size"));
    // textChanged also fires for setText, and that is how a step from the arrows reaches
    // FontSizeChange. FontSizeChange therefore sees each stage of a typed number: "1" and then
    // "12".
    connect(fontSize_, &QLineEdit::textChanged, this, &SummaryEditor::FontSizeChange);
    toolBar_->addWidget(fontSize_);
    // The up-down control right of the size box: 0 to 100 in steps of 1.
    auto* upDown = new QWidget(toolBar_);
    upDown->setObjectName(QStringLiteral("UpDown1"));
    auto* arrows = new QVBoxLayout(upDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (const auto& [arrow, step] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto* button = new QToolButton(upDown);
        button->setArrowType(arrow);
        button->setFixedSize(16, 11);
        // While an arrow is held down, clicked comes again and again, and each one is a step of
        // its own.
        button->setAutoRepeat(true);
        connect(button, &QToolButton::clicked, this, [this, step = step] { StepFontSize(step); });
        arrows->addWidget(button);
    }
    toolBar_->addWidget(upDown);
}

void SummaryEditor::StepFontSize(int step) {
    bool ok = false;
    const int size = fontSize_->text().toInt(&ok);
    // "12" with step 1 gives 13, "100" stays at 100 and "0" with step -1 stays at 0. Text that is
    // no integer, such as "10.5" or an empty box, becomes 0 whatever the step.
    fontSize_->setText(QString::number(std::clamp(ok ? size + step : 0, 0, 100)));
}

void SummaryEditor::BuildPopupMenu() {
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    contextMenu_->addAction(QStringLiteral("Undo"), Editor, &QTextEdit::undo);
    contextMenu_->addSeparator();
    contextMenu_->addAction(QStringLiteral("Cut"), Editor, &QTextEdit::cut);
    contextMenu_->addAction(QStringLiteral("Copy"), Editor, &QTextEdit::copy);
    contextMenu_->addAction(QStringLiteral("Paste"), Editor, &QTextEdit::paste);
    contextMenu_->addSeparator();
    contextMenu_->addAction(QStringLiteral("Select all"), Editor, &QTextEdit::selectAll);
    // This policy puts the menu built here in place of QTextEdit's own, which would otherwise
    // appear on a right click.
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { contextMenu_->popup(Editor->mapToGlobal(at)); });
}

// The text sits 6 pixels inside the area's left and right edges, where the
// ruler's arithmetic expects it.
// The document keeps its margin through clearing and loading, so this
// changes something once, before there is anything to undo.
void SummaryEditor::SetEditorRect() {
    QTextDocument* doc = Editor->document();
    // This return also protects the undo history: switching undo off below clears it. BuildSummary
    // calls this method too, and OpenFile gives a new document the current margin, so such calls
    // end here.
    if (doc->documentMargin() == 6)
        return;
    // The flag is put back at the end, so that setting the margin does not make an untouched
    // document count as modified.
    const bool modified = doc->isModified();
    doc->setUndoRedoEnabled(false); // a margin is no edit to undo
    doc->setDocumentMargin(6);
    doc->setUndoRedoEnabled(true);
    doc->setModified(modified);
}

void SummaryEditor::SetFileName(const QString& name) {
    // The whole path is kept here, since FileSave writes to it; the title shows only the file's
    // name. FileSave takes the value kUntitled to mean that it has to ask for a name.
    fileName_ = name;
    setWindowTitle(SummaryCaption(name));
}

// Changes only the label. The document's own flag is what UnsavedEditsSettled looks at, so code
// that settles a document has to set that one as well.
void SummaryEditor::ShowModified(bool flag) { statusLeft_->setText(flag ? QStringLiteral("Modified") : QString()); }

void SummaryEditor::EditorChange() {
    // Both states are read from the document instead of from the signals' arguments, so one
    // handler serves several signals and the order in which they arrive does not matter.
    ShowModified(Editor->document()->isModified());
    undoButton_->setEnabled(Editor->document()->isUndoAvailable());
}

void SummaryEditor::UpdatePasteButtons() { pasteButton_->setEnabled(Editor->canPaste()); }

void SummaryEditor::ShowHelp() { help_.ShowContext(help::kHelpSummaryEditor); }

void SummaryEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setAcceptDrops(true);
    EditorChange();
    Editor->setFocus();
    // The constructor only connects the Paste button to later changes of the clipboard; this call
    // sets it for what is there already.
    UpdatePasteButtons();
}

void SummaryEditor::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    EditorSelectionChange();
}

// The window has no keys of its own: Escape must not close it and throw the
// edits away, as a dialog's Escape would.
void SummaryEditor::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SummaryEditor::closeEvent(QCloseEvent* event) {
    // OpenFile lets events run while it loads, so a request to close can arrive halfway. It is
    // refused before any question about unsaved edits is asked. Otherwise a cancelled question or
    // a failed save keeps the window open.
    if (loading_ || !UnsavedEditsSettled()) {
        event->ignore();
        return;
    }
    // From here QDialog goes on through reject to done, where the place is recorded.
    QDialog::closeEvent(event);
}

void SummaryEditor::done(int result) {
    // x and y include the window frame while width and height do not. That matches move and resize
    // in PrepareSummary, so the window returns to the same spot; the position from geometry()
    // would shift it by the frame at each opening.
    ClosedPlace = QRect(x(), y(), width(), height());
    QDialog::done(result);
}

// Only the first file is opened, as the window holds one document. OpenFile itself asks about
// unsaved edits.
void SummaryEditor::DropFiles(const QStringList& paths) {
    if (!paths.isEmpty())
        OpenFile(paths.first());
}

namespace {

// A dropped file is opened, never taken away from where it came from: the
// drop is a copy, whatever the source proposes.
bool AcceptAsCopy(QDropEvent* event) {
    if (!event->mimeData()->hasUrls() || !(event->possibleActions() & Qt::CopyAction))
        return false;
    // The action is set before accepting, so the source is told of a copy even if it proposed a
    // move, after which it might delete its file. A drag without addresses, or one that does not
    // allow a copy, is left as it came.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

// Qt sends no moves and no drop to a widget that did not accept the enter, so the same test is
// made at each stage.
void SummaryEditor::dragEnterEvent(QDragEnterEvent* event) { AcceptAsCopy(event); }

void SummaryEditor::dragMoveEvent(QDragMoveEvent* event) { AcceptAsCopy(event); }

void SummaryEditor::dropEvent(QDropEvent* event) {
    if (!AcceptAsCopy(event))
        return;
    // Web addresses are passed over: of a link and two local files, the first local file is
    // opened. If none is local, the list stays empty and DropFiles does nothing.
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    DropFiles(paths);
}

// Files dropped on the editing area open like files dropped on the window,
// instead of landing in the text as their addresses.
bool SummaryEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Editor->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so this cast fits both types of event.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasUrls()) {
                AcceptAsCopy(drag);
                // Returning true keeps the event from QTextEdit even when AcceptAsCopy has refused
                // it, so a file that may only be moved does not end up in the text as an address
                // either. Drags without addresses, such as selected text, fall through to
                // QTextEdit's usual handling.
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->mimeData()->hasUrls()) {
                dropEvent(drop);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace merlow::summary
