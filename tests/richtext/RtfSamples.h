#pragma once
// Documents the RTF tests share.

#include <QByteArray>

class QTextDocument;

// The summary's own form: its header lines, the title, a bold value, a
// heading and a table row, as the summary writer puts them down.
extern const QByteArray kSummaryExcerpt;

// Every format the editor can hold: fonts, sizes, colours, styles,
// alignments, indents, tab stops, bullets and numbers, text in and out of
// Windows-1252, and the characters RTF must escape.
void BuildRichDocument(QTextDocument& doc);
