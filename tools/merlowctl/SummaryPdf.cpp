// merlowctl summary --pdf: the summary printed through the program's print
// layer and the stored summary page settings into a PDF file.

#include "Cli.h"

#include "base/CheckedWrite.h"
#include "richtext/RtfReader.h"
#include "printing/SummaryPrint.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTextDocument>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace merlow::cli {

using namespace merlow::printing;

namespace {

// Straight into a file that is no regular file (a pipe, a device), which
// cannot be replaced.
QString WriteInPlace(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    if (!merlow::WriteAllBytes(file.handle(), bytes))
        return QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

} // namespace

QString WriteWholeFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return WriteInPlace(path, bytes);
    // Only a folder that is truly absent is called so; one this user may not
    // enter is the system's "Permission denied" below.
    struct stat folder {};
    if (::stat(QFile::encodeName(info.path()).constData(), &folder) != 0 && errno == ENOENT)
        return QStringLiteral("cannot write %1: the folder %2 does not exist").arg(path, info.path());
    // Written beside the file and put in its place only when every byte is
    // on the disk.
    if (const merlow::Result<> written = merlow::WriteFileChecked(path, bytes); !written)
        return QStringLiteral("cannot write %1: %2").arg(path, written.error());
    return {};
}

void PrintSummaryPdf(const QByteArray& rtf, const QString& pdfPath) {
    QTextDocument doc;
    merlow::richtext::ReadRtf(rtf, doc);
    merlow::printing::PrintReport report;
    report.SetDocument(&doc);
    merlow::printing::PreparePrint(report, merlow::cli::StoredSettings().SummaryPrint, false);
    // The PDF is made in memory and written only when whole.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("MERLOW"));
        writer.setTitle(merlow::printing::kSummaryJobTitle);
        if (report.Print(writer) == 0)
            Failure(QStringLiteral("cannot print the summary to %1: %2").arg(pdfPath, report.Error()));
    }
    if (const QString error = WriteWholeFile(pdfPath, pdf); !error.isEmpty())
        Failure(error);
}

} // namespace merlow::cli
