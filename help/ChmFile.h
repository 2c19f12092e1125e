#pragma once
// A compiled HTML help file read with chmlib: its objects, the topic of a
// numeric context id, and its contents and index.

#include <QByteArray>
#include <QList>
#include <QString>

struct chmFile;

namespace merlow::help {

struct HelpEntry {
    QString Name;
    QString Local; // object path, e.g. "/main.htm"
    int Depth = 0;
};

class ChmFile {
public:
    ChmFile() = default;
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return chm_ != nullptr; }

    bool Exists(const QString& objectPath) const;
    QByteArray Read(const QString& objectPath) const;
    // "/topic.htm" for a mapped id; empty when the id is not mapped.
    QString ResolveContext(quint32 contextId) const;
    QString DefaultTopic() const;
    QList<HelpEntry> Contents() const;
    QList<HelpEntry> Index() const;

private:
    QString FindObjectEnding(const QString& suffix) const;
    QString FirstObjectWithExtension(const QString& extension) const;

    chmFile* chm_ = nullptr;
};

// The entries of a sitemap (.hhc or .hhk) text.
QList<HelpEntry> ParseSitemap(const QByteArray& html);

} // namespace merlow::help
