// merlowctl show / make: a calibration file as JSON, and a file from points.

#include "Cli.h"
#include "JsonOut.h"

namespace merlow::cli {

using namespace merlow;

namespace {

// Every one of the kCalPointCount rows is written, filled in or not, so the list has the same
// length for each file. The watts appear as stored, without undoing the factor of 100 that RunMake
// encodes them with.
QByteArray PointsJson(const CalibrationRecord& record) {
    QByteArray out = "[";
    for (int r = 0; r < kCalPointCount; ++r) {
        out += (r ? "," : "") + QByteArray("[") + QByteArray::number(record.Points[r].ADC) + "," +
               QByteArray::number(record.Points[r].Watts) + "]";
    }
    return out + "]";
}

} // namespace

int RunShow(const QStringList& args) {
    if (args.size() != 1)
        UsageError(QStringLiteral("usage: merlowctl show FILE"));
    const CalibrationRecord r = LoadRecordOrFail(args[0]);
    PrintLine(JsonOut()
                  .Int("WattsLed", r.WattsLed)
                  .Int("WattsdB", r.WattsdB)
                  .Int("Reserved", r.Reserved)
                  .Int("MismatchWatts", r.MismatchWatts)
                  .Text("Comment", CommentText(r))
                  .Raw("Points", PointsJson(r))
                  .Ints("Table", r.Table)
                  .Ints("LedThresholds", r.LedThresholds)
                  .Ints("LedThresholdsX10", r.LedThresholdsX10)
                  .Finish());
    return 0;
}

int RunMake(const QStringList& arguments) {
    QString wattsLed, wattsDb, mismatch, comment;
    bool hasComment = false;
    QStringList args; // the file, then the points; a point may begin with a minus
    VerbArguments in(arguments);
    while (in.Next()) {
        if (in.Is("--watts-led"))
            wattsLed = in.Value();
        else if (in.Is("--watts-db"))
            wattsDb = in.Value();
        else if (in.Is("--mismatch"))
            mismatch = in.Value();
        else if (in.Is("--comment")) {
            // An empty text still counts as given: the flag, not the text, decides below whether
            // SetCommentText is called.
            comment = in.Value();
            hasComment = true;
        } else
            args << in.Current();
    }
    // A word that matched no option lands in args, so a first word with two dashes is taken for a
    // mistyped option and not for OUT.
    if (args.isEmpty() || args[0].startsWith("--"))
        UsageError(QStringLiteral("usage: merlowctl make OUT [--watts-led W] [--watts-db W] "
                                  "[--mismatch W] [--comment TEXT] ADC:WATTS ..."));
    // With OUT taken off, the index in args is also the row in Points, which is why the count must
    // be checked before the loop stores anything.
    const QString out = args.takeFirst();
    if (args.size() > kCalPointCount)
        UsageError(QStringLiteral("at most %1 points").arg(kCalPointCount));

    // The defaults of a new calibration in the editor.
    CalibrationRecord r;
    r.WattsLed = EncodeScaled(
        ParseDecimalOrFail(wattsLed.isEmpty() ? "2.0" : wattsLed, 1, 0, 40, "--watts-led"), 10);
    r.WattsdB = EncodeScaled(
        ParseDecimalOrFail(wattsDb.isEmpty() ? "0.40" : wattsDb, 2, 0, 8, "--watts-db"), 100);
    r.MismatchWatts = EncodeScaled(
        ParseDecimalOrFail(mismatch.isEmpty() ? "4.0" : mismatch, 1, 0, 500, "--mismatch"), 10);
    if (hasComment)
        SetCommentText(r, QString(comment).replace("\\n", "\r\n"));
    for (int row = 0; row < args.size(); ++row) {
        // "512:-3.5" gives "512" and "-3.5"; a word with no colon, or with two, is refused.
        const QStringList pair = args[row].split(':');
        if (pair.size() != 2)
            UsageError(QStringLiteral("a point is ADC:WATTS, not \"%1\"").arg(args[row]));
        const int adc = ParseIntOrFail(pair[0], "ADC");
        if (adc < 0 || adc > 1023)
            UsageError(QStringLiteral("ADC must lie in 0..1023: \"%1\"").arg(pair[0]));
        // Points keep the order they were typed in; nothing here sorts them or looks for repeated
        // counts. The limit of 2e7 W times 100 is 2e9, which still fits a 32-bit integer
        // (2147483647).
        r.Points[row] = {adc, EncodeScaled(ParseDecimalOrFail(pair[1], 99, -2e7, 2e7, "WATTS"), 100)};
    }
    // The write comes last, so a bad option or point ends the verb before OUT is touched.
    if (const Result<> written = WriteCalibrationFile(out, r); !written)
        Failure(QStringLiteral("cannot write %1: %2").arg(out, written.error()));
    return 0;
}

} // namespace merlow::cli
