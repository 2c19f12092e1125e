// merlowctl capture: calibration points from the module and a reference
// power meter, each taken once both readings have settled, then written as
// a calibration file normalised as the editor does it: row 1 at 0 counts and
// 0 W, the points from row 2, as the editor captures them.

#include "Cli.h"
#include "JsonOut.h"

#include "base/StopSignals.h"
#include "calibration/CalibrationSession.h"
#include "calibration/Normalise.h"
#include "calibration/PointCheck.h"
#include "calibration/ReferenceWorker.h"
#include "calibration/SettleRule.h"
#include "link/ComPort.h"
#include "link/SerialWorker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace merlow::cli {

using namespace merlow;
using namespace merlow::calibration;

namespace {

const QString kCaptureUsage = QStringLiteral(
    "usage: merlowctl capture PORT --reference URL --direction fwd|ref --points N "
    "[--settle S] [--query Q] [--unit W|dBm] [--offset-db DB] [--average A] [-o FILE]");

// Row 1 holds the zero point, as in the editor.
constexpr int kMaxCapturedPoints = kCalPointCount - 1;

struct CaptureOptions {
    QString port;
    ReferenceSettings reference;
    bool reflected = false;
    int points = 0;
    QString out;
};

CaptureOptions ParseCaptureOptions(const QStringList& args) {
    CaptureOptions o;
    QString direction;
    VerbArguments in(args);
    while (in.Next()) {
        if (in.Is("--reference"))
            o.reference.Url = in.Value();
        else if (in.Is("--direction"))
            direction = in.Value();
        else if (in.Is("--points"))
            o.points = ParseIntOrFail(in.Value(), "--points");
        else if (in.Is("--settle"))
            o.reference.SettleSeconds = ParseDecimalOrFail(in.Value(), 3, 0.1, 60, "--settle");
        else if (in.Is("--offset-db"))
            o.reference.OffsetDb = ParseDecimalOrFail(in.Value(), 2, -kMaxOffsetDb, kMaxOffsetDb, "--offset-db");
        else if (in.Is("--average")) {
            o.reference.Average = ParseIntOrFail(in.Value(), "--average");
            if (o.reference.Average < 1 || o.reference.Average > kMaxAverage)
                UsageError(QStringLiteral("--average must lie in 1..%1").arg(kMaxAverage));
        } else if (in.Is("--query"))
            o.reference.Query = in.Value();
        else if (in.Is("--unit")) {
            const QString unit = in.Value();
            if (unit != "W" && unit.compare("dBm", Qt::CaseInsensitive) != 0)
                UsageError(QStringLiteral("--unit is W or dBm"));
            o.reference.Unit = unit == "W" ? ReferenceUnit::Watts : ReferenceUnit::Dbm;
        } else if (in.Is("-o"))
            o.out = in.Value();
        else
            in.Word({&o.port});
    }
    if (o.port.isEmpty() || o.reference.Url.isEmpty() || (direction != "fwd" && direction != "ref"))
        UsageError(kCaptureUsage);
    // Fewer points than the editor normalises would be captured in vain.
    if (o.points < 6 || o.points > kMaxCapturedPoints)
        UsageError(QStringLiteral("--points must lie in 6..%1").arg(kMaxCapturedPoints));
    if (const Result<ReferenceUrl> url = ParseReferenceUrl(o.reference.Url); !url)
        UsageError(QStringLiteral("--reference: %1").arg(url.error()));
    o.reflected = direction == "ref";
    if (o.out.isEmpty())
        o.out = o.reflected ? QStringLiteral("capture.ref") : QStringLiteral("capture.fwd");
    return o;
}

// Said before the capture, not after minutes of it: a file that could not
// be written would lose every point. Devices and the like are left to the
// writing itself.
void CheckWritable(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return;
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    struct stat status {};
    if (::stat(folder.constData(), &status) != 0 && errno == ENOENT)
        Failure(QStringLiteral("cannot write %1: the folder %2 does not exist").arg(path, info.path()));
    QByteArray probe = folder + "/.merlowctl-capture-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        Failure(QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
    ::unlink(probe.constData());
}

// A new calibration as the editor starts one: row 1 the zero point, then
// the points taken in the order of their counts, which the table needs
// whichever way the power went.
CalibrationRecord RecordOf(QList<SettledPoint> points) {
    std::sort(points.begin(), points.end(), [](const SettledPoint& a, const SettledPoint& b) { return a.Adc < b.Adc; });
    const CalEditFields fields;
    CalibrationRecord record;
    record.WattsLed = EncodeScaled(fields.WattsLed, 10);
    record.WattsdB = EncodeScaled(fields.WattsdB, 100);
    record.MismatchWatts = EncodeScaled(fields.MismatchWatts, 10);
    record.Points[0] = {0, 0};
    for (int i = 0; i < points.size(); ++i)
        record.Points[i + 1] = {points[i].Adc, EncodeScaled(points[i].Watts, 100)};
    return record;
}

} // namespace

int RunCapture(const QStringList& args) {
    const CaptureOptions o = ParseCaptureOptions(args);
    CheckWritable(o.out);
    link::ComPort port;
    link::SerialWorker serial(port, link::PollerTiming{});
    OpenPortOrFail(serial, o.port);

    SettleRule rule(static_cast<int>(std::lround(o.reference.SettleSeconds * 1000)));
    rule.SetTaken({0}); // row 1's zero point, as in the editor
    QList<SettledPoint> points;
    QString failure;
    auto fail = [&](const QString& text) {
        if (!failure.isEmpty())
            return; // the first reason stands
        failure = text;
        QCoreApplication::exit(1);
    };
    auto takeSettled = [&](qint64 ms) {
        if (!failure.isEmpty())
            return;
        const std::optional<SettledPoint> point = rule.Take(ms);
        if (!point)
            return;
        // An impossible power ends the capture: nothing is written.
        if (const QString why = PointRefusal(*point, points); !why.isEmpty())
            return fail(QStringLiteral("Reference meter %1: %2").arg(o.reference.Url, why));
        points.append({point->Adc, HundredthsRounded(point->Watts)});
        PrintLine(JsonOut()
                      .Int("point", points.size())
                      .Int("adc", point->Adc)
                      .Raw("watts", QByteArray::number(points.back().Watts, 'f', 2))
                      .Finish());
        if (points.size() == o.points)
            QCoreApplication::exit(0);
    };
    QObject::connect(&serial, &link::SerialWorker::Polled, [&](const link::PollOutcome& out) {
        if (out.Result == link::PollResult::TooFewBytes)
            return; // no new frame; the link's state stands
        const bool ok = out.Result == link::PollResult::FrameRead;
        rule.AddModule(out.PolledAtMs, ok ? std::optional(o.reflected ? out.RefAdc : out.FwdAdc) : std::nullopt);
        takeSettled(out.PolledAtMs);
    });
    QObject::connect(&serial, &link::SerialWorker::PortFailed,
                     [&](const QString& text) { fail(QStringLiteral("serial port error: %1").arg(text)); });

    // The meter's thread reports to this one: each connection names a
    // receiver here, so that its handler runs here, queued.
    ReferenceWorker reference(o.reference);
    QObject::connect(&reference, &ReferenceWorker::Connected, &reference, [](const QString& identity) {
        std::fprintf(stderr, "%s\n", identity.toLocal8Bit().constData());
        std::fflush(stderr);
    });
    QObject::connect(&reference, &ReferenceWorker::Reading, &reference, [&](qint64 ms, double watts) {
        rule.AddReference(ms, watts);
        takeSettled(ms);
    });
    QObject::connect(&reference, &ReferenceWorker::Failed, &reference, fail);
    reference.Start();
    // Ctrl-C, TERM or HUP end the capture by the usual road, so that the
    // port is let go; nothing is written.
    const auto stop = QuitOnStopSignals();
    const int status = QCoreApplication::exec();
    reference.Stop();
    if (StopSignalTaken() != 0)
        return 128 + StopSignalTaken();
    if (status != 0)
        Failure(failure);

    CalibrationRecord entered = RecordOf(points), normalised;
    const NormaliseResult result = Normalise(entered, normalised);
    if (!result.Ok)
        Failure(result.Message);
    if (const QString why = WriteWholeFile(o.out, EncodeCalibrationRecord(entered)); !why.isEmpty())
        Failure(why);
    PrintLine(o.out.toUtf8());
    return 0;
}

} // namespace merlow::cli
