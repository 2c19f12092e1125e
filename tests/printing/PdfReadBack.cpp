/*
 * Reads a PDF back through the poppler command line tools and turns their output into page count,
 * page size, text, word boxes and pictures. The tools are started by Run, which gives an empty
 * string on failure; the text functions then return empty results and ReadPdfInfo its defaults. A
 * missing tool looks the same, so PdfToolsMissing can tell beforehand which one is absent.
 */
#include "tests/printing/PdfReadBack.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // waitForFinished also returns false when the program could not start or ran past 30 seconds.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A PDF may store ff, fi or fl as one ligature character, which a comparison with plain text would
// miss.
QString Unligature(QString text) {
    return text.replace(QChar(0xFB00), "ff").replace(QChar(0xFB01), "fi").replace(QChar(0xFB02), "fl");
}

} // namespace

QString PdfToolsMissing() {
    for (const char* tool : {"pdfinfo", "pdftotext", "pdffonts", "pdftoppm"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (poppler-utils)").arg(QLatin1String(tool));
    return {};
}

PdfInfo ReadPdfInfo(const QString& path) {
    const QString out = Run("pdfinfo", {path});
    PdfInfo info;
    const auto pages = QRegularExpression(R"(Pages:\s+(\d+))").match(out);
    const auto size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(out);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    if (size.hasMatch())
        info.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

QString PdfPageText(const QString& path, int page) {
    const QString p = QString::number(page);
    // The same first and last page limits the output to one page, and "-" sends it to standard
    // output, where Run reads it.
    return Unligature(Run("pdftotext", {"-layout", "-f", p, "-l", p, path, "-"}));
}

QString PdfFontList(const QString& path) { return Run("pdffonts", {path}); }

QList<PdfWord> PdfPageWords(const QString& path, int page) {
    const QString p = QString::number(page);
    const QString html = Run("pdftotext", {"-bbox", "-f", p, "-l", p, path, "-"});
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<PdfWord> words;
    for (const auto& m : word.globalMatch(html)) {
        // Coordinates are in points from the top left corner of the page, with y growing
        // downwards.
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        words.push_back({Unligature(m.captured(5)), box});
    }
    return words;
}

QImage PdfPageImage(const QString& path, int page, int dpi) {
    const QString p = QString::number(page);
    const QString root = path + ".page";
    // The -singlefile option leaves the page number out of the file name, so the picture for a.pdf
    // is a.pdf.page.png whatever the page.
    Run("pdftoppm", {"-png", "-singlefile", "-r", QString::number(dpi), "-f", p, "-l", p, path, root});
    return QImage(root + ".png");
}
