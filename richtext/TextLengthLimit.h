#pragma once
// Holds a document to at most a number of characters, whatever adds them:
// typing, pasting, dropping or loading a file. What goes over the limit is
// cut from the end of the text just added; undo takes back the cut first,
// then the addition.

#include <QObject>

class QTextDocument;

namespace merlow::richtext {

class TextLengthLimit : public QObject {
    Q_OBJECT
public:
    TextLengthLimit(QTextDocument* document, int maxLength);

    // Characters of the document, paragraph breaks counted as one each.
    static int TextLength(const QTextDocument& document);

private:
    void ContentsChange(int position, int removed, int added);

    QTextDocument* document_;
    int maxLength_;
    bool cutting_ = false;
};

} // namespace merlow::richtext
