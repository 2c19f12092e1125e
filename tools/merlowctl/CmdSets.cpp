// merlowctl sets: the calibration sets the window keeps, listed, added,
// removed, exported, imported and uploaded; merlowctl uploads: the upload
// history.

#include "Cli.h"
#include "JsonOut.h"

#include "base/BoundedRead.h"
#include "base/CheckedWrite.h"
#include "calibration/CalibrationSets.h"
#include "calibration/UploadHistory.h"

#include <QFileInfo>

#include <cstdio>

namespace merlow::cli {

using namespace merlow::calibration;

namespace {

// Manages the stored calibration sets and prints the upload history. RunSets picks a handler by
// the first word and passes it the rest; each handler checks its arguments, loads the sets from
// the user's folder afresh and acts on that copy through CalibrationSets. Changes go through Add,
// Remove or Replace, whose errors OrFail turns into the end of the tool. Uploading hands each
// record of a set to SendCalibration, which also writes the history that RunUploads prints.
const QString kSetsUsage = QStringLiteral(
    "usage: merlowctl sets list [--json] | add NAME --from F --to F --fwd FILE --ref FILE [--note TEXT] | "
    "remove NAME | export NAME FILE | import FILE | upload NAME PORT");

// Hertz, or with a k or M after the number: "14.35M", "7100k".
double FrequencyOrFail(const QString& text) {
    // Only the last character is taken as a unit, and its case counts: "7100k" gives 7100 * 1000 =
    // 7100000 Hz, while "7100K" fails as a number.
    QString number = text.trimmed();
    double scale = 1;
    if (number.endsWith(u'M') || number.endsWith(u'k')) {
        scale = number.endsWith(u'M') ? 1e6 : 1e3;
        number.chop(1);
    }
    bool ok = false;
    const double hz = number.toDouble(&ok) * scale;
    // Put as a negated range so that a NaN, which fails every comparison, is refused along with
    // zero, negative and infinite values.
    if (!ok || !(hz > 0 && hz < 1e12))
        UsageError(QStringLiteral("\"%1\" is not a frequency (Hz, or with k or M: 14.35M)").arg(text));
    return hz;
}

CalibrationSets LoadedSetsOrFail() {
    CalibrationSets sets(CalibrationSets::UserFolder());
    if (const Result<> loaded = sets.Load(); !loaded)
        Failure(loaded.error());
    // Sets that cannot be read are named on standard error and the verb goes on with the others,
    // so one bad file does not block the rest.
    for (const QString& unreadable : sets.Unreadable())
        std::fprintf(stderr, "merlowctl: a set left out: %s\n", qPrintable(unreadable));
    return sets;
}

// The reference points into `sets`, so it must not be used after `sets` is gone or changed. Upload
// takes a copy for this reason.
const CalibrationSet& SetOrFail(const CalibrationSets& sets, const QString& name) {
    const CalibrationSet* set = sets.Find(name);
    if (!set)
        Failure(QStringLiteral("there is no set called \"%1\"").arg(name));
    return *set;
}

void OrFail(const Result<>& done) {
    if (!done)
        Failure(done.error());
}

int List(const QStringList& args) {
    bool json = false;
    VerbArguments in(args, kSetsUsage);
    while (in.Next()) {
        if (in.Is("--json"))
            json = true;
        else
            in.Word({});
    }
    const CalibrationSets sets = LoadedSetsOrFail();
    for (const CalibrationSet& set : sets.Sets()) {
        // Empty for a set without a valid upload time: the JSON keeps the empty string, the plain
        // line says "never uploaded". The casts below drop fractions of a hertz.
        const QString upload = set.lastUpload.isValid() ? set.lastUpload.toUTC().toString(Qt::ISODate) : QString();
        if (json)
            PrintLine(JsonOut()
                          .Text("name", set.name)
                          .Int("from_hz", static_cast<qint64>(set.fromHz))
                          .Int("to_hz", static_cast<qint64>(set.toHz))
                          .Text("forward", CommentText(set.forward))
                          .Text("reflected", CommentText(set.reflected))
                          .Text("note", set.note)
                          .Text("last_upload", upload)
                          .Finish());
        else
            PrintLine(QStringLiteral("%1\t%2\t%3\t%4")
                          .arg(set.name)
                          .arg(static_cast<qint64>(set.fromHz))
                          .arg(static_cast<qint64>(set.toHz))
                          .arg(upload.isEmpty() ? QStringLiteral("never uploaded") : upload)
                          .toUtf8());
    }
    return 0;
}

int Add(const QStringList& args) {
    CalibrationSet set;
    QString fwd, ref, from, to;
    VerbArguments in(args, kSetsUsage);
    while (in.Next()) {
        if (in.Is("--from"))
            from = in.Value();
        else if (in.Is("--to"))
            to = in.Value();
        else if (in.Is("--fwd"))
            fwd = in.Value();
        else if (in.Is("--ref"))
            ref = in.Value();
        else if (in.Is("--note"))
            set.note = in.Value();
        else
            in.Word({&set.name});
    }
    // Everything but the note is required. The values are kept as text until here, so a missing
    // option gives the usage before any frequency is parsed or file read.
    if (set.name.isEmpty() || from.isEmpty() || to.isEmpty() || fwd.isEmpty() || ref.isEmpty())
        UsageError(kSetsUsage);
    set.fromHz = FrequencyOrFail(from);
    set.toHz = FrequencyOrFail(to);
    set.forward = LoadRecordOrFail(fwd);
    set.reflected = LoadRecordOrFail(ref);
    CalibrationSets sets = LoadedSetsOrFail();
    OrFail(sets.Add(set));
    return 0;
}

int Remove(const QStringList& args) {
    QString name;
    VerbArguments in(args, kSetsUsage);
    while (in.Next())
        in.Word({&name});
    if (name.isEmpty())
        UsageError(kSetsUsage);
    CalibrationSets sets = LoadedSetsOrFail();
    OrFail(sets.Remove(name));
    return 0;
}

int Export(const QStringList& args) {
    QString name, file;
    VerbArguments in(args, kSetsUsage);
    while (in.Next())
        in.Word({&name, &file});
    if (file.isEmpty())
        UsageError(kSetsUsage);
    const CalibrationSets sets = LoadedSetsOrFail();
    // The set is looked up before the write begins, so an unknown name leaves an existing file as
    // it was.
    OrFail(WriteFileChecked(file, ExportSet(SetOrFail(sets, name))));
    return 0;
}

int Import(const QStringList& args) {
    QString file;
    VerbArguments in(args, kSetsUsage);
    while (in.Next())
        in.Word({&file});
    if (file.isEmpty())
        UsageError(kSetsUsage);
    // The limit passed is 1 MiB, 1048576 bytes; any status other than Read ends the verb with its
    // reason.
    const FileRead read = ReadRegularFile(file, 1024 * 1024);
    if (read.Status != FileReadStatus::Read)
        Failure(QStringLiteral("cannot read %1: %2").arg(file, read.Reason));
    const Result<CalibrationSet> set = ImportSet(read.Bytes);
    if (!set)
        Failure(set.error());
    CalibrationSets sets = LoadedSetsOrFail();
    OrFail(sets.Add(*set));
    // The name comes from inside the file, so it is printed to tell the user what the set is now
    // called.
    PrintLine(set->name.toUtf8());
    return 0;
}

// Both records, one after the other; the set notes when it was last
// uploaded whole.
int Upload(const QStringList& args) {
    QString name, port;
    VerbArguments in(args, kSetsUsage);
    while (in.Next())
        in.Word({&name, &port});
    if (port.isEmpty())
        UsageError(kSetsUsage);
    CalibrationSets sets = LoadedSetsOrFail();
    // A copy, because its upload time is changed below and then stored through Replace.
    CalibrationSet set = SetOrFail(sets, name);
    // The forward record goes first, and if it fails the reflected one is not sent. If only the
    // second fails, the module has already been sent the first, and the set keeps its old upload
    // time. A stop by signal passes through as an exception, which also skips the new time.
    if (SendCalibration(port, set.forward, CalDirection::Forward, set.name) != 0 ||
        SendCalibration(port, set.reflected, CalDirection::Reflected, set.name) != 0)
        return 1;
    set.lastUpload = QDateTime::currentDateTimeUtc();
    OrFail(sets.Replace(name, set));
    return 0;
}

} // namespace

int RunSets(const QStringList& args) {
    // With no arguments value(0) is an empty string and mid(1) an empty list, so a bare "sets"
    // matches no verb and ends in the usage.
    const QString what = args.value(0);
    const QStringList rest = args.mid(1);
    if (what == QLatin1String("list"))
        return List(rest);
    if (what == QLatin1String("add"))
        return Add(rest);
    if (what == QLatin1String("remove"))
        return Remove(rest);
    if (what == QLatin1String("export"))
        return Export(rest);
    if (what == QLatin1String("import"))
        return Import(rest);
    if (what == QLatin1String("upload"))
        return Upload(rest);
    UsageError(kSetsUsage);
}

int RunUploads(const QStringList& args) {
    bool csv = false;
    VerbArguments in(args, QStringLiteral("usage: merlowctl uploads [--csv]"));
    while (in.Next()) {
        if (in.Is("--csv"))
            csv = true;
        else
            in.Word({});
    }
    const std::vector<UploadEntry> entries = UploadHistory(UploadHistory::UserFile()).Read();
    if (csv) {
        // An empty history still prints the header here, while the JSON form below prints nothing
        // at all.
        QByteArray text = UploadHistory::Header();
        for (const UploadEntry& entry : entries)
            text += UploadHistory::Line(entry);
        // Takes off the last line's newline, since PrintLine ends the line itself; otherwise the
        // output would close with a blank line.
        text.chop(1);
        PrintLine(text);
        return 0;
    }
    for (const UploadEntry& e : entries)
        PrintLine(JsonOut()
                      .Text("time", e.time.toUTC().toString(Qt::ISODate))
                      .Text("direction", e.direction == CalDirection::Forward ? QStringLiteral("fwd") : QStringLiteral("ref"))
                      .Text("source", e.source)
                      .Text("sha256", e.sha256)
                      .Int("checksum_sent", e.checksumSent)
                      .Text("checksum_returned", e.checksumReturned)
                      .Text("result", e.result)
                      .Finish());
    return 0;
}

} // namespace merlow::cli
