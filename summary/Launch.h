#pragma once
// The platform's "Open" action: a document opens in the application that is
// registered for its type, a program starts with its parameters. Nothing
// goes through a shell, nothing waits, and a failure is not reported.

#include <QString>
#include <QUrl>

#include <functional>

namespace merlow::summary {

using DocumentOpener = std::function<void(const QUrl&)>;

// The desktop's "Open": the application registered for the document's type.
void OpenWithDesktop(const QUrl& url);

// An existing file, named by its full path, that is not itself a program is a
// document: it opens without the parameters, which a document cannot take.
// Anything else is started as a program with the parameters split as a
// command line.
void Launch(const QString& target, const QString& parameters, const DocumentOpener& opener = OpenWithDesktop);

// A file the program has just written as a document opens in its
// application, whatever its permissions say: on FAT, NTFS and exFAT volumes
// every file carries the execute bit.
void OpenDocument(const QString& path, const DocumentOpener& opener = OpenWithDesktop);

} // namespace merlow::summary
