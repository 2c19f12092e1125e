// The summary editor's formatting: tool bar and ruler follow the selection,
// and the formatting commands change it.
#include "summary/SummaryEditor.h"

#include "base/Messages.h"
#include "richtext/RtfWriter.h"

#include <QAbstractUndoItem>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

namespace merlow::summary {
namespace {

// The document lays out in pixels at 96 per inch; indents are in points.
constexpr double kPointsPerPixel = 0.75;

// Changing the editing area's default attributes is an edit like any other:
// one undo step, and the document counts as modified.
class DefaultFontChange : public QAbstractUndoItem {
public:
    DefaultFontChange(QTextDocument* doc, const QFont& before, const QFont& after)
        : doc_(doc), before_(before), after_(after) {}
    void undo() override { doc_->setDefaultFont(before_); }
    void redo() override { doc_->setDefaultFont(after_); }

private:
    // Not owned. The item is handed to this same document's undo stack, which disposes of it.
    QTextDocument* doc_;
    QFont before_, after_;
};

} // namespace

QString InvalidIntegerText(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// FirstIndent is where the first line starts, and LeftIndent is how far the following lines sit
// from it. Qt instead keeps the following lines' margin plus a first-line offset. A left margin of
// 40 px with a text indent of -20 px gives FirstIndent 15 and LeftIndent 15 points. With several
// paragraphs selected, only the one holding the caret is read.
ParagraphIndents SummaryEditor::CurrentIndents() const {
    const QTextBlockFormat block = Editor->textCursor().blockFormat();
    ParagraphIndents p;
    p.FirstIndent = (block.leftMargin() + block.textIndent()) * kPointsPerPixel;
    p.LeftIndent = -block.textIndent() * kPointsPerPixel;
    p.RightIndent = block.rightMargin() * kPointsPerPixel;
    return p;
}

// Inverse of CurrentIndents: 15 and 15 points give back a margin of 40 px and a text indent of -20
// px. Only these three properties are set and merged, so alignment and list membership survive in
// every selected paragraph.
void SummaryEditor::SetIndents(const ParagraphIndents& p) {
    QTextBlockFormat block;
    block.setLeftMargin((p.FirstIndent + p.LeftIndent) / kPointsPerPixel);
    block.setTextIndent(-p.LeftIndent / kPointsPerPixel);
    block.setRightMargin(p.RightIndent / kPointsPerPixel);
    QTextCursor cursor = Editor->textCursor();
    cursor.mergeBlockFormat(block);
}

// With text selected, the selection's attributes; without, the editing
// area's default attributes (those of text without its own formatting).
QTextCharFormat SummaryEditor::CurrentTextAttributes() const {
    if (Editor->textCursor().hasSelection())
        return Editor->currentCharFormat();
    QTextCharFormat format;
    format.setFont(Editor->document()->defaultFont(), QTextCharFormat::FontPropertiesAll);
    return format;
}

// With a selection, only the properties set in `format` change on the selected text. Without one,
// they are laid over the complete default font, and the result becomes the document's new default.
void SummaryEditor::MergeFormat(const QTextCharFormat& format) {
    if (Editor->textCursor().hasSelection()) {
        Editor->mergeCurrentCharFormat(format);
        return;
    }
    QTextDocument* doc = Editor->document();
    QTextCharFormat merged = CurrentTextAttributes();
    merged.merge(format);
    const QFont before = doc->defaultFont();
    const QFont after = merged.font();
    // Without this return, choosing the value already in force would leave an undo step that does
    // nothing.
    if (after == before)
        return;
    doc->setDefaultFont(after);
    // Appending an item does not run its redo(), so the font has to be set beforehand.
    doc->appendUndoItem(new DefaultFontChange(doc, before, after));
    doc->setModified(true);
    // The selection has not moved, so the tool bar is refreshed here. It shows the caret's own
    // formatting, so a button can spring back if the text there overrides the default.
    EditorSelectionChange();
}

void SummaryEditor::EditorSelectionChange() {
    updating_ = true;
    // Setting the controls below can fire the same handlers a click does; they return while
    // updating_ is set. The guard clears it on every way out, as a flag left set would disable the
    // formatting commands.
    const auto done = qScopeGuard([this] { updating_ = false; });
    ruler_->PlaceMarkers(CurrentIndents());
    // What the caret or the selection shows, whatever formatting commands act on.
    const QFont font = Editor->currentCharFormat().font().resolve(Editor->document()->defaultFont());
    boldButton_->setChecked(font.bold());
    italicButton_->setChecked(font.italic());
    underlineButton_->setChecked(font.underline());
    bulletsButton_->setChecked(Editor->textCursor().currentList() != nullptr);
    // Fractional sizes show rounded, 10.5 as 11. The rounded figure is not written back, because
    // updating_ is still set.
    fontSize_->setText(QString::number(qRound(font.pointSizeF())));
    const QString face = richtext::FaceName(font.family());
    const int entry = fontName_->findText(face, Qt::MatchFixedString);
    if (entry >= 0)
        fontName_->setCurrentIndex(entry);
    // Must follow setCurrentIndex, which puts the entry's own text in the box. A face missing from
    // the list shows as text only, and FontNameChange then ignores it because it differs from the
    // current entry.
    fontName_->setEditText(face);
    // Justified text matches none of the branches, so the alignment button checked before stays
    // checked.
    const Qt::Alignment alignment = Editor->alignment() & Qt::AlignHorizontal_Mask;
    if (alignment == Qt::AlignLeft || alignment == Qt::AlignLeading)
        leftAlign_->setChecked(true);
    else if (alignment == Qt::AlignRight || alignment == Qt::AlignTrailing)
        rightAlign_->setChecked(true);
    else if (alignment == Qt::AlignHCenter)
        centerAlign_->setChecked(true);
}

void SummaryEditor::ToggleBold() {
    if (updating_)
        return;
    QTextCharFormat format;
    format.setFontWeight(boldButton_->isChecked() ? QFont::Bold : QFont::Normal);
    MergeFormat(format);
}

void SummaryEditor::ToggleItalic() {
    if (updating_)
        return;
    QTextCharFormat format;
    format.setFontItalic(italicButton_->isChecked());
    MergeFormat(format);
}

void SummaryEditor::ToggleUnderline() {
    if (updating_)
        return;
    QTextCharFormat format;
    format.setFontUnderline(underlineButton_->isChecked());
    MergeFormat(format);
}

// 0 is left, 1 is right and any other value centres. Alignment belongs to paragraphs, so this
// bypasses MergeFormat and its default font.
void SummaryEditor::AlignChosen(int value) {
    if (updating_)
        return;
    Editor->setAlignment(value == 0 ? Qt::AlignLeft : value == 1 ? Qt::AlignRight : Qt::AlignHCenter);
}

void SummaryEditor::ToggleBullets() {
    if (updating_)
        return;
    QTextCursor cursor = Editor->textCursor();
    if (bulletsButton_->isChecked()) {
        if (!cursor.currentList())
            cursor.createList(QTextListFormat::ListDisc);
        return;
    }
    // Without a selection, start and end fall in the same block and the loop runs once. A
    // selection ending at the very start of a paragraph includes that paragraph.
    const QTextBlock last = Editor->document()->findBlock(cursor.selectionEnd());
    // Groups the changes to all blocks into one undo step.
    cursor.beginEditBlock();
    for (QTextBlock block = Editor->document()->findBlock(cursor.selectionStart()); block.isValid();
         block = block.next()) {
        if (QTextList* list = block.textList()) {
            list->remove(block);
            QTextCursor at(block);
            // Read after remove(), since an earlier copy would still refer to the list. Qt adds
            // the list's indent to a removed block, and the zero below takes it off again.
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(0);
            at.setBlockFormat(format);
        }
        if (block == last)
            break;
    }
    cursor.endEditBlock();
}

void SummaryEditor::FontNameChange() {
    if (updating_)
        return;
    // Only an entry of the list counts; typed text changes nothing.
    const int entry = fontName_->currentIndex();
    if (entry < 0 || fontName_->currentText() != fontName_->itemText(entry))
        return;
    QTextCharFormat format;
    format.setFontFamilies({fontName_->itemText(entry)});
    MergeFormat(format);
}

void SummaryEditor::FontSizeChange() {
    if (updating_)
        return;
    bool ok = false;
    // Whole numbers only: an empty box or "10.5" fails and brings up the message.
    const int size = fontSize_->text().toInt(&ok);
    if (!ok) {
        messages_({kMessageTitle, InvalidIntegerText(fontSize_->text()), MessageIcon::Error, MessageButtons::Ok});
        return;
    }
    // A font of no size cannot be drawn; the box may pass through 0 on its way to another size.
    if (size <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    MergeFormat(format);
}

void SummaryEditor::FirstIndReleased() {
    ParagraphIndents p = CurrentIndents();
    p.FirstIndent = FirstIndentAt(ruler_->FirstInd->x(), ruler_->DragOffset);
    // LeftIndent is relative to FirstIndent, so it is worked out again, after the new FirstIndent.
    // With 15 and 15 the following lines start at 30 points; if the first line moves to 20,
    // LeftIndent must become 10 to keep them there.
    p.LeftIndent = LeftIndentAt(ruler_->LeftInd->x(), ruler_->DragOffset, p.FirstIndent);
    SetIndents(p);
    EditorSelectionChange();
}

void SummaryEditor::LeftIndReleased() {
    ParagraphIndents p = CurrentIndents();
    p.LeftIndent = LeftIndentAt(ruler_->LeftInd->x(), ruler_->DragOffset, p.FirstIndent);
    SetIndents(p);
    // Changing the paragraph format does not move the selection, so the markers are placed again
    // from the stored indents.
    EditorSelectionChange();
}

void SummaryEditor::RightIndReleased() {
    ParagraphIndents p = CurrentIndents();
    // The right indent counts inwards from the right edge, hence the ruler's width. The other two
    // indents go back as read from the caret's paragraph.
    p.RightIndent = RightIndentAt(ruler_->RightInd->x(), ruler_->DragOffset, ruler_->width());
    SetIndents(p);
    EditorSelectionChange();
}

} // namespace merlow::summary
