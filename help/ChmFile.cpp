/*
 * Reads objects out of a compiled help file through one chmlib handle and builds topic lookups on
 * top of them. Contents, index and context ids are decoded from objects fetched with Read, afresh
 * on each call, so a caller that needs a list repeatedly should keep it. With no file open the
 * lookups come back empty instead of reporting an error; a failed open shows in the result of Open
 * and in IsOpen.
 */
#include "help/ChmFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <chm_lib.h>

namespace merlow::help {
namespace {

// Callback for chm_enumerate: context is the QStringList that FirstObjectWithExtension passes, and
// the return value keeps the walk going.
int CollectPath(chmFile*, chmUnitInfo* ui, void* context) {
    static_cast<QStringList*>(context)->append(QString::fromUtf8(ui->path));
    return CHM_ENUMERATOR_CONTINUE;
}

// Gives sitemap paths the form the object lookup needs: html\main.htm becomes /html/main.htm.
QString NormalisedLocal(QString local) {
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return local.startsWith(QLatin1Char('/')) ? local : QLatin1Char('/') + local;
}

} // namespace

ChmFile::~ChmFile() { Close(); }

bool ChmFile::Open(const QString& path) {
    // The previous handle is released first, so when chm_open fails the old file is closed as
    // well.
    Close();
    chm_ = chm_open(QFile::encodeName(path).constData());
    return chm_ != nullptr;
}

void ChmFile::Close() {
    if (chm_)
        chm_close(chm_);
    chm_ = nullptr;
}

bool ChmFile::Exists(const QString& objectPath) const {
    chmUnitInfo ui{};
    return chm_ && chm_resolve_object(chm_, objectPath.toUtf8().constData(), &ui) == CHM_RESOLVE_SUCCESS;
}

QByteArray ChmFile::Read(const QString& objectPath) const {
    chmUnitInfo ui{};
    if (!chm_ || chm_resolve_object(chm_, objectPath.toUtf8().constData(), &ui) != CHM_RESOLVE_SUCCESS)
        return {};
    QByteArray data(static_cast<qsizetype>(ui.length), '\0');
    const LONGINT64 got = chm_retrieve_object(chm_, &ui, reinterpret_cast<unsigned char*>(data.data()), 0,
                                             static_cast<LONGINT64>(ui.length));
    // chmlib returns the count of bytes it got: a short read shortens the result, and zero or less
    // leaves it empty.
    data.truncate(static_cast<qsizetype>(std::max<LONGINT64>(got, 0)));
    return data;
}

QString ChmFile::ResolveContext(quint32 contextId) const {
    // /#IVB: a byte length, then (context id, offset into /#STRINGS) pairs.
    const QByteArray ivb = Read(QStringLiteral("/#IVB"));
    const QByteArray strings = Read(QStringLiteral("/#STRINGS"));
    if (ivb.size() < 4)
        return {};
    // The stored length is capped by the bytes present. With a length of 16 and at least 20 bytes,
    // end is 20 and the pairs at 4 and 12 are read; an incomplete last pair is skipped.
    const qsizetype end = std::min<qsizetype>(ivb.size(), 4 + qFromLittleEndian<quint32>(ivb.constData()));
    for (qsizetype at = 4; at + 8 <= end; at += 8) {
        if (qFromLittleEndian<quint32>(ivb.constData() + at) != contextId)
            continue;
        const quint32 offset = qFromLittleEndian<quint32>(ivb.constData() + at + 4);
        if (offset >= static_cast<quint32>(strings.size()))
            return {};
        // Reads up to the string's zero byte. QByteArray keeps one after its data, so the last
        // string is bounded too.
        const QString name = QString::fromUtf8(strings.constData() + offset);
        // The compiler may store the topic's full build path; the object
        // inside the file is a suffix of it.
        return FindObjectEnding(name);
    }
    return {};
}

QString ChmFile::FindObjectEnding(const QString& name) const {
    QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(
        QLatin1Char('/'), Qt::SkipEmptyParts);
    // The longest suffix is tried first, so the fullest match wins: C:\build\html\main.htm is
    // looked up as /C:/build/html/main.htm, /build/html/main.htm, then /html/main.htm.
    while (!parts.isEmpty()) {
        const QString candidate = QLatin1Char('/') + parts.join(QLatin1Char('/'));
        if (Exists(candidate))
            return candidate;
        parts.removeFirst();
    }
    return {};
}

QString ChmFile::FirstObjectWithExtension(const QString& extension) const {
    if (!chm_)
        return {};
    QStringList paths;
    chm_enumerate(chm_, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, CollectPath, &paths);
    for (const QString& p : paths)
        if (p.endsWith(extension, Qt::CaseInsensitive))
            return p;
    return {};
}

QString ChmFile::DefaultTopic() const {
    const QList<HelpEntry> contents = Contents();
    if (!contents.isEmpty())
        return contents.first().Local;
    return FirstObjectWithExtension(QStringLiteral(".htm"));
}

QList<HelpEntry> ChmFile::Contents() const {
    return ParseSitemap(Read(FirstObjectWithExtension(QStringLiteral(".hhc"))));
}

QList<HelpEntry> ChmFile::Index() const {
    return ParseSitemap(Read(FirstObjectWithExtension(QStringLiteral(".hhk"))));
}

QList<HelpEntry> ParseSitemap(const QByteArray& html) {
    // Groups 1 and 2 hold a tag's slash and name, 3 and 4 a param's name and value. A param leaves
    // group 2 empty and so reaches the last branch of the loop.
    static const QRegularExpression token(
        QStringLiteral(R"re(<\s*(/?)\s*(ul|object)\b[^>]*>|<\s*param\s+name\s*=\s*"([^"]*)"\s+value\s*=\s*"([^"]*)")re"),
        QRegularExpression::CaseInsensitiveOption);
    QList<HelpEntry> entries;
    HelpEntry current;
    int depth = 0;
    bool inObject = false;
    const QString text = QString::fromUtf8(html);
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString tag = m.captured(2).toLower();
        const bool closing = !m.captured(1).isEmpty();
        if (tag == QLatin1String("ul")) {
            depth += closing ? -1 : 1;
        } else if (tag == QLatin1String("object")) {
            if (!closing) {
                // Inside the outermost list depth is 1, which gives Depth 0; max covers an object
                // outside any list.
                current = HelpEntry{{}, {}, std::max(0, depth - 1)};
                inObject = true;
            } else if (inObject) {
                if (!current.Name.isEmpty())
                    entries.append(current);
                inObject = false;
            }
        } else if (inObject) {
            const QString name = m.captured(3).toLower();
            // The first name is kept, since an index entry can carry further names for its topics.
            // For local the last one wins.
            if (name == QLatin1String("name") && current.Name.isEmpty())
                current.Name = m.captured(4);
            else if (name == QLatin1String("local"))
                current.Local = NormalisedLocal(m.captured(4));
        }
    }
    return entries;
}

} // namespace merlow::help
