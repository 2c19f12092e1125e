#include "richtext/TextLengthLimit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace merlow::richtext {

TextLengthLimit::TextLengthLimit(QTextDocument* document, int maxLength)
    : QObject(document), document_(document), maxLength_(maxLength) {
    // A document reports its changes only once it has a layout.
    document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this, &TextLengthLimit::ContentsChange);
}

int TextLengthLimit::TextLength(const QTextDocument& document) {
    // The document always ends in a paragraph break the user never typed.
    return document.characterCount() - 1;
}

void TextLengthLimit::ContentsChange(int position, int, int added) {
    const int excess = TextLength(*document_) - maxLength_;
    // Undo and redo only step back through cuts already made; a new edit
    // empties the redo steps, so steps left to redo mark an undo or redo.
    if (cutting_ || excess <= 0 || added <= 0 || document_->availableRedoSteps() > 0)
        return;
    cutting_ = true;
    const int end = std::min(position + added, TextLength(*document_));
    QTextCursor cursor(document_);
    cursor.beginEditBlock();
    cursor.setPosition(std::max(end - excess, 0));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    cutting_ = false;
}

} // namespace merlow::richtext
