#pragma once
// Page numbers in the numbering styles of the print settings, and the
// placeholders of header and footer lines.

#include "printing/PrintConfig.h"

#include <QString>

namespace merlow::printing {

inline const QString kPageNumberField = QStringLiteral("[Page #]");
inline const QString kTotalPagesField = QStringLiteral("[Total Pages]");

// 1 2 3, a b c (then aa ab ...), A B C, i ii iii, I II III. Numbers below 1
// are written as numerals, being outside every other style.
QString FormatPageNumber(int number, PageNumberFormat format);

// `line` with "[Page #]" and "[Total Pages]" replaced.
QString ReplacePageFields(QString line, int page, int total, PageNumberFormat format);

} // namespace merlow::printing
