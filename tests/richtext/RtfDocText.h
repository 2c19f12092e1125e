#pragma once
// A QTextDocument as short text lines, for comparing documents in tests:
// one line per paragraph with its non-default format, then each run of
// equally formatted text in quotes with its non-default attributes in braces,
// e.g.  qc li800 fi-720 tx800 disc@1 "Title"{b 13pt Ariel #00005a} " rest"

#include <QStringList>

#include <ostream>

class QTextDocument;

QStringList DescribeDocument(const QTextDocument& doc);

// Readable failures: gtest prints QString through this.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
