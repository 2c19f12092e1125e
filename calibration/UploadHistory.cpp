/*
 * Turns the outcome of a calibration upload into one CSV line and reads such lines back. The two
 * UploadOf functions build an entry, the second reducing an exchange and its message box to what
 * the first takes. Append makes the line with Line and Field and adds it to the file; Read splits
 * the file into lines and passes each through Fields and Parse, which must undo exactly what Line
 * wrote. The file is opened anew for each call, so the object holds nothing but its path.
 */
#include "calibration/UploadHistory.h"

#include "base/BoundedRead.h"
#include "base/CheckedWrite.h"
#include "base/ProgramFolders.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merlow::calibration {
namespace {

constexpr qint64 kLargestHistory = 64 * 1024 * 1024;

// A CSV field: quoted when it holds a comma or a quote. A line break (in a
// file's name) becomes a space: an entry is one line.
QByteArray Field(const QString& text) {
    // Read splits the file at line feeds before it looks at quotes, so a break left inside a
    // quoted field would tear the entry in two.
    QByteArray bytes = text.toUtf8().replace('\n', ' ').replace('\r', ' ');
    if (!bytes.contains(',') && !bytes.contains('"'))
        return bytes;
    // Inner quotes are doubled before the outer pair goes on: a,"b" is written as "a,""b""".
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

// The fields of one line; none when the quotes do not close.
std::optional<QStringList> Fields(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // This test must come before the plain quote below: inside quotes a doubled quote is one
        // literal character, and taken singly the two would toggle the state twice and vanish.
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            field += u'"';
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    if (quoted)
        return std::nullopt;
    // The last field has no comma after it. An empty line therefore gives one empty field, not
    // none, and Parse drops it by its count.
    fields << field;
    return fields;
}

std::optional<UploadEntry> Parse(const QString& line) {
    const std::optional<QStringList> f = Fields(line);
    if (!f || f->size() != 7)
        return std::nullopt;
    UploadEntry entry;
    entry.time = QDateTime::fromString((*f)[0], Qt::ISODate);
    bool ok = false;
    entry.checksumSent = (*f)[4].toInt(&ok);
    // The header line also has seven fields; it is rejected here because "time" is no date and
    // "checksum_sent" no number.
    if (!entry.time.isValid() || !ok || ((*f)[1] != QLatin1String("fwd") && (*f)[1] != QLatin1String("ref")))
        return std::nullopt;
    entry.direction = (*f)[1] == QLatin1String("fwd") ? CalDirection::Forward : CalDirection::Reflected;
    entry.source = (*f)[2];
    entry.sha256 = (*f)[3];
    entry.checksumReturned = (*f)[5];
    entry.result = (*f)[6];
    return entry;
}

} // namespace

UploadEntry UploadOf(CalDirection direction, const QString& source, const CalibrationRecord& record,
                     int32_t checksumSent, const QString& reply, const std::optional<QString>& failure) {
    // Milliseconds are cut off because Qt::ISODate writes whole seconds; the entry then still
    // equals itself after being written and read back.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return {now.addMSecs(-now.time().msec()), direction, source,
            QString::fromLatin1(
                QCryptographicHash::hash(EncodeCalibrationRecord(record), QCryptographicHash::Sha256).toHex()),
            checksumSent, reply, failure ? QStringLiteral("failed: ") + *failure : QStringLiteral("ok")};
}

UploadEntry UploadOf(CalDirection direction, const QString& source, const CalibrationRecord& record,
                     int32_t checksumSent, const UploadExchangeResult& result, const MessageRequest& verdict) {
    const bool ok = verdict.icon == MessageIcon::Information;
    // ShownReply keeps the CR, so section cuts the text there: "1234\r" is stored as "1234". After
    // a port error the field stays empty. The box's text has its line breaks folded into single
    // spaces by simplified.
    return UploadOf(direction, source, record, checksumSent,
                    result.WriteError.isEmpty() ? ShownReply(result.Reply).section(u'\r', 0, 0) : QString(),
                    ok ? std::nullopt : std::optional<QString>(verdict.text.simplified()));
}

UploadHistory::UploadHistory(QString file) : file_(std::move(file)) {}

QString UploadHistory::UserFile() { return UserDataFolder() + QStringLiteral("uploads.csv"); }

QByteArray UploadHistory::Header() {
    return "time,direction,source,sha256,checksum_sent,checksum_returned,result\n";
}

QByteArray UploadHistory::Line(const UploadEntry& e) {
    return Field(e.time.toUTC().toString(Qt::ISODate)) + ',' +
           (e.direction == CalDirection::Forward ? "fwd" : "ref") + ',' + Field(e.source) + ',' + Field(e.sha256) +
           ',' + QByteArray::number(e.checksumSent) + ',' + Field(e.checksumReturned) + ',' + Field(e.result) + '\n';
}

// One write of the whole line to a file opened for appending: two programs
// that upload at once do not mix their lines.
Result<> UploadHistory::Append(const UploadEntry& entry) const {
    if (Result<> made = CreateFolder(QFileInfo(file_).absolutePath()); !made)
        return made;
    const int fd = ::open(QFile::encodeName(file_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Failure(QStringLiteral("The upload history %1 cannot be written: %2")
                           .arg(file_, QString::fromLocal8Bit(strerror(errno))));
    QByteArray bytes = Line(entry);
    struct stat st {};
    // An empty or new file gets the header in the same write as its first entry. A header met
    // further down does no harm, since Parse rejects it wherever it stands.
    if (::fstat(fd, &st) == 0 && st.st_size == 0)
        bytes.prepend(Header());
    const bool written = WriteAllBytes(fd, bytes);
    // Saved before close, which may itself change errno.
    const int error = errno;
    ::close(fd);
    if (!written)
        return Failure(QStringLiteral("The upload history %1 cannot be written: %2")
                           .arg(file_, QString::fromLocal8Bit(strerror(error))));
    return {};
}

std::vector<UploadEntry> UploadHistory::Read() const {
    std::vector<UploadEntry> entries;
    const FileRead read = ReadRegularFile(file_, kLargestHistory);
    // A history that cannot be read gives an empty list, the same as one without entries; the
    // caller is not told which.
    if (read.Status != FileReadStatus::Read)
        return entries;
    // The newline that ends the file leaves an empty last piece, which Parse drops. Removing CR
    // lets a file with CRLF line ends read the same.
    for (const QByteArray& line : read.Bytes.split('\n'))
        if (const std::optional<UploadEntry> entry = Parse(QString::fromUtf8(line).remove(u'\r')))
            entries.push_back(*entry);
    return entries;
}

} // namespace merlow::calibration
