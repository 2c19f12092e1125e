/*
 * Keeps named calibration sets, each a forward and a reflected record for one frequency range, in
 * a folder: sets.json describes them, and the records lie beside it in files named by their
 * SHA-256. Load fills the list in memory; Add, Replace and Remove build a changed copy and pass it
 * to Store, which adopts it only once the index is written. Load has to run before any change,
 * since Store writes the index from memory and deletes records it does not name. SetRefusal guards
 * loading, changing and importing alike. ExportSet and ImportSet carry a single set as one JSON
 * text with its records inside.
 */
#include "calibration/CalibrationSets.h"

#include "base/BoundedRead.h"
#include "base/CheckedWrite.h"
#include "base/ProgramFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <set>

namespace merlow::calibration {
namespace {

const QString kIndexFormat = QStringLiteral("merlow-calibration-sets");
const QString kExportFormat = QStringLiteral("merlow-calibration-set");
constexpr int kVersion = 1;
constexpr int kLongestName = 40;
constexpr qint64 kLargestIndex = 4 * 1024 * 1024;

QString Megahertz(double hz) { return QString::number(hz / 1e6, 'f', 3) + QStringLiteral(" MHz"); }

// The hash covers the encoded bytes, which are also what Store writes to the file, so records that
// encode alike share one name and one file.
QString Hex(const CalibrationRecord& record) {
    return QString::fromLatin1(
        QCryptographicHash::hash(EncodeCalibrationRecord(record), QCryptographicHash::Sha256).toHex());
}

// The text comes from the index and becomes part of a path, so slashes and dots must not pass.
// Capitals are refused too, as toHex writes lower case only.
bool IsHex(const QString& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

// A record as stored: exactly one record, and the one its name says.
Result<CalibrationRecord> ReadRecord(const QString& folder, const QString& hex) {
    if (!IsHex(hex))
        return Failure(QStringLiteral("a record is not named by its SHA-256"));
    const FileRead read = ReadRegularFile(folder + hex + QStringLiteral(".rec"), kCalibrationRecordSize);
    if (read.Status != FileReadStatus::Read)
        return Failure(QStringLiteral("its record %1.rec cannot be read (%2)").arg(hex.left(12), read.Reason));
    CalibrationRecord record;
    // The decoded record is encoded and hashed again, so a file passes only if its content still
    // gives the name it is stored under.
    if (read.Bytes.size() != kCalibrationRecordSize || !DecodeCalibrationRecord(read.Bytes, record) ||
        Hex(record) != hex)
        return Failure(QStringLiteral("its record %1.rec is not the one it was").arg(hex.left(12)));
    return record;
}

// A set never uploaded has an invalid time, stored as an empty string; Described turns that back
// into an invalid time.
QString UploadText(const QDateTime& when) { return when.isValid() ? when.toUTC().toString(Qt::ISODate) : QString(); }

QJsonObject Entry(const CalibrationSet& set) {
    return {{"name", set.name},
            {"from_hz", set.fromHz},
            {"to_hz", set.toHz},
            {"forward", Hex(set.forward)},
            {"reflected", Hex(set.reflected)},
            {"note", set.note},
            {"last_upload", UploadText(set.lastUpload)}};
}

// The fields every entry has, whatever holds its records.
Result<CalibrationSet> Described(const QJsonObject& entry) {
    CalibrationSet set;
    set.name = entry.value("name").toString();
    // A missing or non-numeric frequency becomes -1, which SetRefusal then rejects as a range.
    set.fromHz = entry.value("from_hz").toDouble(-1);
    set.toHz = entry.value("to_hz").toDouble(-1);
    set.note = entry.value("note").toString();
    const QString upload = entry.value("last_upload").toString();
    if (!upload.isEmpty()) {
        set.lastUpload = QDateTime::fromString(upload, Qt::ISODate);
        if (!set.lastUpload.isValid())
            return Failure(QStringLiteral("its last upload \"%1\" is no time").arg(upload));
    }
    return set;
}

Result<CalibrationSet> FromEntry(const QJsonObject& entry, const QString& folder) {
    Result<CalibrationSet> set = Described(entry);
    if (!set)
        return set;
    Result<CalibrationRecord> forward = ReadRecord(folder, entry.value("forward").toString());
    if (!forward)
        return Failure(QStringLiteral("forward: ") + forward.error());
    Result<CalibrationRecord> reflected = ReadRecord(folder, entry.value("reflected").toString());
    if (!reflected)
        return Failure(QStringLiteral("reflected: ") + reflected.error());
    set->forward = *forward;
    set->reflected = *reflected;
    return set;
}

} // namespace

// Returns the reason a set cannot be taken, or nothing if it can. The set's own earlier version
// must not be among the others, or it would clash with itself; Replace leaves it out for that
// reason.
std::optional<QString> SetRefusal(const CalibrationSet& set, const std::vector<CalibrationSet>& others) {
    const QString name = set.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("A set needs a name.");
    // Spaces at the ends are refused, not trimmed away, so the name kept is exactly the one given.
    if (name != set.name || name.size() > kLongestName ||
        std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("A set's name is up to %1 characters, without spaces at either end.").arg(kLongestName);
    // Put as a negated condition so that a NaN at either end is refused as well, since every
    // comparison with NaN is false.
    if (!(set.fromHz > 0 && set.toHz > set.fromHz))
        return QStringLiteral("The set \"%1\" needs a range whose end lies above its start.").arg(name);
    for (const CalibrationSet& other : others) {
        // Names that differ only in case clash here, although Find, Replace and Remove match the
        // exact spelling.
        if (other.name.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("There is already a set called \"%1\".").arg(other.name);
        // The ends belong to the range, so touching counts as overlapping: 1.8 to 2.0 MHz and 2.0
        // to 3.5 MHz clash, because 2.0 <= 2.0. No frequency can then fall in two sets.
        if (set.fromHz <= other.toHz && other.fromHz <= set.toHz)
            return QStringLiteral("%1 to %2 overlaps the set \"%3\" (%4 to %5): ranges may not overlap.")
                .arg(Megahertz(set.fromHz), Megahertz(set.toHz), other.name, Megahertz(other.fromHz),
                     Megahertz(other.toHz));
    }
    return std::nullopt;
}

CalibrationSets::CalibrationSets(QString folder) : folder_(std::move(folder)) {
    // The paths below are made by plain joining, which needs the closing slash.
    if (!folder_.endsWith(u'/'))
        folder_ += u'/';
}

QString CalibrationSets::UserFolder() { return UserDataFolder() + QStringLiteral("Calsets/"); }

Result<> CalibrationSets::Load() {
    sets_.clear();
    keptAsTheyWere_.clear();
    unreadable_.clear();
    indexRefusal_.reset();
    const QString index = folder_ + QStringLiteral("sets.json");
    // No index yet is an empty collection, not a failure.
    if (!QFileInfo::exists(index))
        return {};
    const FileRead read = ReadRegularFile(index, kLargestIndex);
    QJsonParseError error{};
    const QJsonObject root =
        read.Status == FileReadStatus::Read ? QJsonDocument::fromJson(read.Bytes, &error).object() : QJsonObject();
    if (read.Status != FileReadStatus::Read || error.error != QJsonParseError::NoError ||
        root.value("format").toString() != kIndexFormat || root.value("version").toInt() != kVersion) {
        const QString why = read.Status != FileReadStatus::Read ? read.Reason
                            : error.error != QJsonParseError::NoError ? error.errorString()
                                                                      : QStringLiteral("not an index of sets");
        // Remembered as well as returned: Store refuses while this is set, as it would otherwise
        // write a nearly empty index over the one that could not be read. Only another Load clears
        // it.
        indexRefusal_ = QStringLiteral("The calibration sets' index %1 cannot be read (%2); it is left as it is, "
                                       "and no set is changed until it is mended or moved away.")
                            .arg(index, why);
        return Failure(*indexRefusal_);
    }
    for (const QJsonValue& value : root.value("sets").toArray()) {
        const QJsonObject entry = value.toObject();
        Result<CalibrationSet> set = FromEntry(entry, folder_);
        if (set) {
            // Each entry is checked against those already accepted, so of two that overlap the
            // earlier in the index is kept in use and the later is listed as unreadable.
            if (const auto refused = SetRefusal(*set, sets_))
                set = Failure(*refused);
        }
        if (set) {
            sets_.push_back(*set);
            continue;
        }
        const QString name = entry.value("name").toString();
        unreadable_ << (name.isEmpty() ? QStringLiteral("(no name)") : name) + QStringLiteral(": ") + set.error();
        // The entry is held as raw JSON so that Store can write it back unchanged and spare the
        // records it names.
        keptAsTheyWere_.push_back(entry);
    }
    return {};
}

// The pointer leads into sets_, so it must not be kept across a Load or a successful change. The
// same goes for SetFor.
const CalibrationSet* CalibrationSets::Find(const QString& name) const {
    const auto found = std::find_if(sets_.begin(), sets_.end(), [&](const CalibrationSet& s) { return s.name == name; });
    return found == sets_.end() ? nullptr : &*found;
}

const CalibrationSet* CalibrationSets::SetFor(double hz) const {
    const auto found = std::find_if(sets_.begin(), sets_.end(), [hz](const CalibrationSet& s) { return s.Holds(hz); });
    return found == sets_.end() ? nullptr : &*found;
}

Result<> CalibrationSets::Add(const CalibrationSet& set) {
    if (const auto refused = SetRefusal(set, sets_))
        return Failure(*refused);
    // Changed on a copy, so that sets_ still matches the disk if Store fails.
    std::vector<CalibrationSet> sets = sets_;
    sets.push_back(set);
    return Store(std::move(sets));
}

// The others are the list without the named set; if nothing dropped out, there is no such set.
// Checking against them alone lets a set keep its own name or range, or take a new name, and it
// stays at its place in the list.
Result<> CalibrationSets::Replace(const QString& name, const CalibrationSet& set) {
    std::vector<CalibrationSet> others;
    std::copy_if(sets_.begin(), sets_.end(), std::back_inserter(others),
                 [&](const CalibrationSet& s) { return s.name != name; });
    if (others.size() == sets_.size())
        return Failure(QStringLiteral("There is no set called \"%1\".").arg(name));
    if (const auto refused = SetRefusal(set, others))
        return Failure(*refused);
    std::vector<CalibrationSet> sets = sets_;
    *std::find_if(sets.begin(), sets.end(), [&](const CalibrationSet& s) { return s.name == name; }) = set;
    return Store(std::move(sets));
}

Result<> CalibrationSets::Remove(const QString& name) {
    std::vector<CalibrationSet> sets;
    std::copy_if(sets_.begin(), sets_.end(), std::back_inserter(sets),
                 [&](const CalibrationSet& s) { return s.name != name; });
    if (sets.size() == sets_.size())
        return Failure(QStringLiteral("There is no set called \"%1\".").arg(name));
    return Store(std::move(sets));
}

// The records first, then the index that names them; records no entry
// names any more go last.
Result<> CalibrationSets::Store(std::vector<CalibrationSet> sets) {
    if (indexRefusal_)
        return Failure(*indexRefusal_);
    if (Result<> made = CreateFolder(folder_); !made)
        return made;
    QJsonArray entries;
    std::set<QString> named;
    for (const CalibrationSet& set : sets) {
        for (const CalibrationRecord* record : {&set.forward, &set.reflected}) {
            const QString path = folder_ + Hex(*record) + QStringLiteral(".rec");
            // The name is the content's hash, so a record already on disk need not be written
            // again, and equal forward and reflected records take one file.
            if (!QFileInfo::exists(path))
                if (Result<> written = WriteFileChecked(path, EncodeCalibrationRecord(*record)); !written)
                    return Failure(QStringLiteral("The set \"%1\" could not be kept: %2").arg(set.name, written.error()));
        }
        entries.append(Entry(set));
    }
    for (const QJsonObject& kept : keptAsTheyWere_)
        entries.append(kept);
    // Gathered from the finished entries, including those kept as they were, so that the cleanup
    // below also spares records of entries that could not be read.
    for (const QJsonValue& entry : entries)
        for (const char* side : {"forward", "reflected"})
            named.insert(entry.toObject().value(side).toString());
    const QJsonObject root{{"format", kIndexFormat}, {"version", kVersion}, {"sets", entries}};
    if (Result<> written = WriteFileChecked(folder_ + QStringLiteral("sets.json"), QJsonDocument(root).toJson());
        !written)
        return Failure(QStringLiteral("The calibration sets could not be kept: ") + written.error());
    // Reached only with the index written; any earlier failure leaves the list in memory as it
    // was.
    sets_ = std::move(sets);
    // Every .rec file in the folder that no entry names is deleted, so nothing else should keep
    // such files here. A failed removal is not reported: the file is merely left over, and the
    // next Store tries again.
    for (const QFileInfo& file : QDir(folder_).entryInfoList({QStringLiteral("*.rec")}, QDir::Files))
        if (!named.contains(file.completeBaseName()))
            QFile::remove(file.filePath());
    return {};
}

QByteArray ExportSet(const CalibrationSet& set) {
    // Starts from the index entry, then puts the whole records in Base64 where it had hashes, as a
    // hash is of no use without the folder's files.
    QJsonObject root = Entry(set);
    root.remove("last_upload");
    root.insert("format", kExportFormat);
    root.insert("version", kVersion);
    root.insert("forward", QString::fromLatin1(EncodeCalibrationRecord(set.forward).toBase64()));
    root.insert("reflected", QString::fromLatin1(EncodeCalibrationRecord(set.reflected).toBase64()));
    return QJsonDocument(root).toJson();
}

Result<CalibrationSet> ImportSet(const QByteArray& file) {
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(file, &error).object();
    if (error.error != QJsonParseError::NoError || root.value("format").toString() != kExportFormat ||
        root.value("version").toInt() != kVersion)
        return Failure(QStringLiteral("This is not a calibration set exported by MERLOW."));
    Result<CalibrationSet> set = Described(root);
    if (!set)
        return Failure(QStringLiteral("The calibration set cannot be read: ") + set.error() + u'.');
    // Cleared even if the file gives a time, so an imported set counts as not yet uploaded.
    set->lastUpload = {};
    // The pairs hold pointers into the set, so decoding writes straight into its two records.
    for (auto [side, record] : {std::pair{"forward", &set->forward}, {"reflected", &set->reflected}}) {
        const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(
            root.value(side).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Decoding stops at a stray character instead of skipping it, and the size must be exactly
        // one record, so a cut or altered text is refused.
        if (!bytes || bytes.decoded.size() != kCalibrationRecordSize || !DecodeCalibrationRecord(bytes.decoded, *record))
            return Failure(QStringLiteral("The calibration set's %1 record is damaged.").arg(QLatin1String(side)));
    }
    // Checked on its own, with no others to compare; a clash with the sets already held shows when
    // it is passed to Add.
    if (const auto refused = SetRefusal(*set, {}))
        return Failure(*refused);
    return set;
}

} // namespace merlow::calibration
