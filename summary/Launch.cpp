#include "summary/Launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

#include <utility>

namespace merlow::summary {
namespace {

DocumentOpener& Opener() {
    static DocumentOpener opener;
    return opener;
}

} // namespace

DocumentOpener SetDocumentOpener(DocumentOpener opener) { return std::exchange(Opener(), std::move(opener)); }

void OpenDocument(const QString& path) {
    const QUrl url = QUrl::fromLocalFile(path);
    if (Opener())
        Opener()(url);
    else
        QDesktopServices::openUrl(url);
}

void Launch(const QString& target, const QString& parameters) {
    const QFileInfo info(target);
    // A bare name is a program, even where a file of that name lies in the
    // current folder.
    if (info.isAbsolute() && info.isFile() && !info.isExecutable()) {
        OpenDocument(target);
        return;
    }
    // startDetached runs the program itself, never a shell, and returns at once.
    QProcess::startDetached(target, QProcess::splitCommand(parameters));
}

} // namespace merlow::summary
