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

QString SummaryCaption(const QString& fileName) {
    return QStringLiteral(" MERLOW  -  Calibration summary: [ ") + QFileInfo(fileName).fileName() +
           QStringLiteral(" ]");
}

QStringList FaceNames(const QStringList& families) {
    QStringList names;
    for (const QString& family : families)
        names << richtext::FaceName(family);
    names.sort(Qt::CaseInsensitive);
    names.removeDuplicates();
    return names;
}

SummaryEditor::SummaryEditor(const SummaryEditorSettings& settings, help::HtmlHelp& help,
                             const MessageHandler& messages, QWidget* parent, DocumentOpener openDocument)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      settings_(settings), help_(help), messages_(messages), openDocument_(std::move(openDocument)), writer_(std::make_unique<SummaryWriter>()) {
    setObjectName(QStringLiteral("frmRtf"));
    QFont windowFont = font();
    windowFont.setPointSize(8);
    setFont(windowFont);
    Ruler = new IndentRuler(this);
    Editor = new QTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(true);
    Editor->setLineWrapMode(QTextEdit::WidgetWidth);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->viewport()->installEventFilter(this);
    BuildToolBar();
    BuildPopupMenu();

    auto* status = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 1, 2, 1);
    StatusLeft = new QLabel(status);
    StatusLeft->setObjectName(QStringLiteral("RzStatusPane_Left"));
    StatusLeft->setFixedWidth(162);
    StatusLeft->setFrameShape(QFrame::Panel);
    StatusLeft->setFrameShadow(QFrame::Sunken);
    StatusRight = new QLabel(status);
    StatusRight->setObjectName(QStringLiteral("RzStatusPane_Right"));
    StatusRight->setFrameShape(QFrame::Panel);
    StatusRight->setFrameShadow(QFrame::Sunken);
    statusLayout->addWidget(StatusLeft);
    statusLayout->addWidget(StatusRight, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Ruler);
    layout->addWidget(ToolBar);
    layout->addWidget(Editor, 1);
    layout->addWidget(status);

    AttachDocument();
    connect(Ruler, &IndentRuler::FirstIndentReleased, this, &SummaryEditor::FirstIndReleased);
    connect(Ruler, &IndentRuler::LeftIndentReleased, this, &SummaryEditor::LeftIndReleased);
    connect(Ruler, &IndentRuler::RightIndentReleased, this, &SummaryEditor::RightIndReleased);
    connect(Ruler, &IndentRuler::Resized, this, &SummaryEditor::EditorSelectionChange);
    connect(Editor, &QTextEdit::cursorPositionChanged, this, &SummaryEditor::EditorSelectionChange);
    connect(Editor, &QTextEdit::selectionChanged, this, &SummaryEditor::EditorSelectionChange);
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, &SummaryEditor::EditorSelectionChange);
    connect(Editor, &QTextEdit::textChanged, this, &SummaryEditor::EditorChange);
    connect(Editor, &QTextEdit::undoAvailable, this, &SummaryEditor::EditorChange);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &SummaryEditor::UpdatePasteButtons);

    SetFileName(kUntitled);
    Ruler->SetCaption(RulerTickText());
    EditorSelectionChange();
}

SummaryEditor::~SummaryEditor() = default;

// What every document of the editing area gets: the length limit, the
// modified flag shown, the text rectangle.
void SummaryEditor::AttachDocument() {
    new richtext::TextLengthLimit(Editor->document(), kEditorMaxLength);
    connect(Editor->document(), &QTextDocument::modificationChanged, this, &SummaryEditor::EditorChange);
    SetEditorRect();
}

QAction* SummaryEditor::AddButton(const QString& name, const QString& hint, const QString& icon, const QString& text) {
    auto* action = new QAction(QIcon(QStringLiteral(":/editor/%1.svg").arg(icon)), text, this);
    action->setObjectName(name);
    const int bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    ToolBar->addAction(action);
    return action;
}

void SummaryEditor::BuildToolBar() {
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setFixedHeight(33);
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Small glyphs, as the tool bar's 33 pixels hold: every control fits the
    // window's default width.
    ToolBar->setIconSize(QSize(16, 16));
    OpenButton = AddButton("OpenButton", "Open|Open an existing file", "open", "Open");
    connect(OpenButton, &QAction::triggered, this, &SummaryEditor::FileOpen);
    SaveButton = AddButton("SaveButton", "Save|Save current file", "save", "Save");
    connect(SaveButton, &QAction::triggered, this, &SummaryEditor::FileSave);
    PrintButton = AddButton("ToolButton_Print", "Print|Print summary", "print", "Print");
    PrintSetupButton = AddButton("ToolButton_PrintSetup", "Print setup|Print setup",
                                      "print-setup", "Setup");
    BindPrinting();
    ToolBar->addSeparator();
    UndoButton = AddButton("UndoButton", "Undo|Undo the last action", "undo", "Undo");
    UndoButton->setEnabled(false);
    connect(UndoButton, &QAction::triggered, Editor, &QTextEdit::undo);
    CutButton = AddButton("CutButton", "Cut|Delete selected item", "cut", "Cut");
    connect(CutButton, &QAction::triggered, Editor, &QTextEdit::cut);
    CopyButton = AddButton("CopyButton", "Copy|Copy selected item to clipboard", "copy", "Copy");
    connect(CopyButton, &QAction::triggered, Editor, &QTextEdit::copy);
    PasteButton = AddButton("PasteButton", "Paste|Paste contents of clipboard", "paste", "Paste");
    connect(PasteButton, &QAction::triggered, Editor, &QTextEdit::paste);
    ToolBar->addSeparator();
    BuildFontControls();
    BoldButton = AddButton("BoldButton", "Bold", "bold", "B");
    ItalicButton = AddButton("ItalicButton", "Italic", "italic", "I");
    UnderlineButton = AddButton("UnderlineButton", "Underline", "underline", "U");
    for (QAction* toggle : {BoldButton, ItalicButton, UnderlineButton})
        toggle->setCheckable(true);
    connect(BoldButton, &QAction::triggered, this, &SummaryEditor::ToggleBold);
    connect(ItalicButton, &QAction::triggered, this, &SummaryEditor::ToggleItalic);
    connect(UnderlineButton, &QAction::triggered, this, &SummaryEditor::ToggleUnderline);
    ToolBar->addSeparator();
    LeftAlign = AddButton("LeftAlign", "Align Left", "align-left", "Left");
    CenterAlign = AddButton("CenterAlign", "Center", "align-center", "Center");
    RightAlign = AddButton("RightAlign", "Align Right", "align-right", "Right");
    alignGroup_ = new QActionGroup(this);
    alignGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    const std::pair<QAction*, int> alignments[] = {{LeftAlign, 0}, {CenterAlign, 2}, {RightAlign, 1}};
    for (const auto& [toggle, value] : alignments) {
        toggle->setCheckable(true);
        alignGroup_->addAction(toggle);
        connect(toggle, &QAction::triggered, this, [this, value = value] { AlignChosen(value); });
    }
    LeftAlign->setChecked(true);
    ToolBar->addSeparator();
    BulletsButton = AddButton("BulletsButton", "Bullets|Enter bullet mode", "bullets", "Bullets");
    BulletsButton->setCheckable(true);
    connect(BulletsButton, &QAction::triggered, this, &SummaryEditor::ToggleBullets);
    ToolBar->addSeparator();
    ExportButton = AddButton("ToolButton_Export", "Open in another program", "export", "Export");
    connect(ExportButton, &QAction::triggered, this, &SummaryEditor::OpenExport);
    HelpButton = AddButton("ToolButton_Help", "Help|Help", "help", "Help");
    connect(HelpButton, &QAction::triggered, this, &SummaryEditor::ShowHelp);
}

void SummaryEditor::BuildFontControls() {
    FontName = new QComboBox(ToolBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setEditable(true);
    FontName->setInsertPolicy(QComboBox::NoInsert);
    FontName->setFixedWidth(172);
    FontName->setToolTip(QStringLiteral("Font Name"));
    FontName->setStatusTip(QStringLiteral("Select font name"));
    FontName->addItems(FaceNames(QFontDatabase::families()));
    // A choice from the list is one change (typed text changes nothing).
    connect(FontName, &QComboBox::activated, this, &SummaryEditor::FontNameChange);
    ToolBar->addWidget(FontName);
    ToolBar->addSeparator();

    FontSize = new QLineEdit(ToolBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setFixedWidth(32);
    FontSize->setToolTip(QStringLiteral("Font Size"));
    FontSize->setStatusTip(QStringLiteral("Select font size"));
    connect(FontSize, &QLineEdit::textChanged, this, &SummaryEditor::FontSizeChange);
    ToolBar->addWidget(FontSize);
    // The up-down control right of the size box: 0 to 100 in steps of 1.
    auto* upDown = new QWidget(ToolBar);
    upDown->setObjectName(QStringLiteral("UpDown1"));
    auto* arrows = new QVBoxLayout(upDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (const auto& [arrow, step] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto* button = new QToolButton(upDown);
        button->setArrowType(arrow);
        button->setFixedSize(16, 11);
        button->setAutoRepeat(true);
        connect(button, &QToolButton::clicked, this, [this, step = step] { StepFontSize(step); });
        arrows->addWidget(button);
    }
    ToolBar->addWidget(upDown);
}

void SummaryEditor::StepFontSize(int step) {
    bool ok = false;
    const int size = FontSize->text().toInt(&ok);
    FontSize->setText(QString::number(std::clamp(ok ? size + step : 0, 0, 100)));
}

void SummaryEditor::BuildPopupMenu() {
    ContextMenu = new QMenu(this);
    ContextMenu->setObjectName(QStringLiteral("PopupMenu1"));
    ContextMenu->addAction(QStringLiteral("Undo"), Editor, &QTextEdit::undo);
    ContextMenu->addSeparator();
    ContextMenu->addAction(QStringLiteral("Cut"), Editor, &QTextEdit::cut);
    ContextMenu->addAction(QStringLiteral("Copy"), Editor, &QTextEdit::copy);
    ContextMenu->addAction(QStringLiteral("Paste"), Editor, &QTextEdit::paste);
    ContextMenu->addSeparator();
    ContextMenu->addAction(QStringLiteral("Select all"), Editor, &QTextEdit::selectAll);
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ContextMenu->popup(Editor->mapToGlobal(at)); });
}

// The text sits 6 pixels inside the area's left and right edges, where the
// ruler's arithmetic expects it.
// The document keeps its margin through clearing and loading, so this
// changes something once, before there is anything to undo.
void SummaryEditor::SetEditorRect() {
    QTextDocument* doc = Editor->document();
    if (doc->documentMargin() == 6)
        return;
    const bool modified = doc->isModified();
    doc->setUndoRedoEnabled(false); // a margin is no edit to undo
    doc->setDocumentMargin(6);
    doc->setUndoRedoEnabled(true);
    doc->setModified(modified);
}

void SummaryEditor::SetFileName(const QString& name) {
    FileName = name;
    setWindowTitle(SummaryCaption(name));
}

void SummaryEditor::ShowModified(bool flag) { StatusLeft->setText(flag ? QStringLiteral("Modified") : QString()); }

void SummaryEditor::EditorChange() {
    ShowModified(Editor->document()->isModified());
    UndoButton->setEnabled(Editor->document()->isUndoAvailable());
}

void SummaryEditor::UpdatePasteButtons() { PasteButton->setEnabled(Editor->canPaste()); }

void SummaryEditor::ShowHelp() { help_.ShowContext(help::kHelpSummaryEditor); }

void SummaryEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setAcceptDrops(true);
    EditorChange();
    Editor->setFocus();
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
    if (loading_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void SummaryEditor::done(int result) {
    ClosedPlace = QRect(x(), y(), width(), height());
    QDialog::done(result);
}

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
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

void SummaryEditor::dragEnterEvent(QDragEnterEvent* event) { AcceptAsCopy(event); }

void SummaryEditor::dragMoveEvent(QDragMoveEvent* event) { AcceptAsCopy(event); }

void SummaryEditor::dropEvent(QDropEvent* event) {
    if (!AcceptAsCopy(event))
        return;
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
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasUrls()) {
                AcceptAsCopy(drag);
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
