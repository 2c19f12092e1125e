#pragma once
// RTF documents of the shapes the editor must take: a large file of mixed
// formatting, and those that once took Qt's list and paragraph handling
// into quadratic time.

#include <QByteArray>

namespace merlow::bench {

// About 5 MB: paragraphs with runs of every character format, colours,
// fonts, tab stops, indents, alignment, bullets, Windows-1252 and \u text.
inline QByteArray MixedRtf() {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Ariel;}{\\f1\\fnil Courier New;}"
                     "{\\f2\\fcharset2 Symbol;}}{\\colortbl ;\\red210\\green0\\blue0;\\red0\\green135\\blue0;"
                     "\\red0\\green0\\blue195;}\r\n\\viewkind4\\uc1\\pard\\f0\\fs18 ";
    const char* const alignments[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    for (int p = 0; rtf.size() < 5 * 1024 * 1024; ++p) {
        rtf += "\\pard";
        rtf += alignments[p % 4];
        rtf += "\\tx800 \\li800 \\fi-720 ";
        if (p % 7 == 0)
            rtf += "{\\pntext\\f2\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'b7}}";
        rtf += "\\cf" + QByteArray::number(p % 4) + " Row " + QByteArray::number(p) + "\\tab \\b 123.45\\b0 \\tab ";
        rtf += "{\\i italic caf\\'e9 \\'80 }{\\ul under\\ulnone  plain}\\f1\\fs22 mono \\u1046?\\u8364?\\f0\\fs18 ";
        rtf += "{\\strike gone}\\~and more text to make a line of ordinary length\\par\r\n";
    }
    return rtf + "}";
}

// Paragraphs that repeat `item` after `head`, up to `count` of them.
inline QByteArray Repeated(const QByteArray& head, const QByteArray& item, int count) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Ariel;}{\\f1\\fcharset2 Symbol;}}" + head;
    rtf.reserve(rtf.size() + qsizetype(item.size()) * count + 2);
    for (int i = 0; i < count; ++i)
        rtf += item;
    return rtf + "}";
}

// The shapes, by the benchmark's argument.
inline QByteArray Shape(int shape) {
    switch (shape) {
    case 0: // 16 000 bullets, as a word processor writes them (about 600 KB)
        return Repeated("", "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
                            "\\fi-360\\li720 item text\\par\r\n", 16000);
    case 1: // 100 000 bullets
        return Repeated("", "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
                            "\\fi-360\\li720 item text\\par\r\n", 100000);
    case 2: // 800 000 bullets in 5 MB: the paragraph state carries the list on
        return Repeated("{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}", "x\\par ", 800000);
    case 3: // 800 000 numbered items in 5 MB
        return Repeated("{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}", "x\\par ", 800000);
    case 4: // 900 000 empty paragraphs
        return Repeated("", "\\par", 900000);
    case 5: // 2 000 000 empty paragraphs (10 MB), beyond the editor's million characters
        return Repeated("", "\\par", 2000000);
    case 7: // 500 000 one-character paragraphs in a tiny font (not too tall to show)
        return Repeated("\\fs2 ", "x\\par ", 500000);
    case 8: // 49 999 of them: the most paragraphs the editor shows
        return Repeated("\\fs2 ", "x\\par ", 49999);
    case 9: // one paragraph of a million characters in words
        return Repeated("", "word ", 200000);
    case 10: // 60 000 lines of plain text (300 KB), not RTF
        return QByteArray("text\n").repeated(60000);
    case 11: // 99 999 lines of it: the most lines the editor shows
        return QByteArray("text\n").repeated(99999);
    default: // an ordinary document of 5 MB, more than the editor's million characters
        return MixedRtf();
    }
}


} // namespace merlow::bench
