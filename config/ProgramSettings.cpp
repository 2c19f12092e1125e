#include "config/ProgramSettings.h"

#include "base/DecimalText.h"
#include "base/ProgramFolders.h"
#include "settings/KeyStore.h"

#include <QDir>

#include <cmath>

namespace merlow::config {
namespace {

using namespace merlow::settings;

const QString kRs232 = QStringLiteral("RS232");
const QString kFiles = QStringLiteral("Files");
const QString kDisplay = QStringLiteral("Display");
const QString kSummaries = QStringLiteral("Summaries");
const QString kCoordinates = QStringLiteral("coordinates");
const QString kBench = QStringLiteral("MerlowBench");

// A stored number that does not read, or lies outside its range, gives the
// default: a hand-edited value never sets an alarm nobody can meet.
double ReadBounded(KeyStore& key, const QString& name, double fallback, double low, double high) {
    bool ok = false;
    const double value = ReadText(key, kBench, name, QString()).toDouble(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

int32_t ReadBounded(KeyStore& key, const QString& name, int32_t fallback, int32_t low, int32_t high) {
    const int32_t value = ReadInteger(key, kBench, name, fallback);
    return value >= low && value <= high ? value : fallback;
}

void ReadBench(KeyStore& key, readings::BenchSettings& bench) {
    const readings::BenchSettings defaults;
    bench.AlarmOn = ReadInteger(key, kBench, "AlarmOn", defaults.AlarmOn) != 0;
    bench.AlarmSwr = ReadBounded(key, "AlarmSwr", defaults.AlarmSwr, 1.1, 10.0);
    bench.AlarmArmWatts = ReadBounded(key, "AlarmArmWatts", defaults.AlarmArmWatts, 0.0, 1e7);
    bench.PeakHoldMs = ReadBounded(key, "PeakHoldMs", defaults.PeakHoldMs, -1, 10000);
    if (bench.PeakHoldMs > 0 && bench.PeakHoldMs < 500)
        bench.PeakHoldMs = defaults.PeakHoldMs;
    bench.HistoryMinutes = ReadBounded(key, "HistoryMinutes", defaults.HistoryMinutes, 1, 60);
    bench.LogFolder = ReadText(key, kBench, "LogFolder", defaults.LogFolder);
    bench.LogMaxMegabytes = ReadBounded(key, "LogMaxMegabytes", defaults.LogMaxMegabytes, 1, 1 << 20);
    bench.DbmFwd = ReadInteger(key, kBench, "DbmFwd", defaults.DbmFwd) != 0;
    bench.DbmRef = ReadInteger(key, kBench, "DbmRef", defaults.DbmRef) != 0;
    bench.HistoryPlace = QRect(ReadInteger(key, kBench, "HistoryLeft", 0), ReadInteger(key, kBench, "HistoryTop", 0),
                               ReadInteger(key, kBench, "HistoryWidth", 0), ReadInteger(key, kBench, "HistoryHeight", 0));
}

const QString kReference = QStringLiteral("MerlowReference");

void ReadReference(KeyStore& key, calibration::ReferenceSettings& reference) {
    const calibration::ReferenceSettings defaults;
    reference.Url = ReadText(key, kReference, "Url", defaults.Url);
    reference.Query = ReadText(key, kReference, "Query", defaults.Query);
    if (reference.Query.trimmed().isEmpty())
        reference.Query = defaults.Query;
    reference.Unit = ReadText(key, kReference, "Unit", "W").compare("dBm", Qt::CaseInsensitive) == 0
                         ? calibration::ReferenceUnit::Dbm
                         : calibration::ReferenceUnit::Watts;
    bool ok = false;
    const double settle = ReadText(key, kReference, "SettleSeconds", QString()).toDouble(&ok);
    reference.SettleSeconds = ok && settle >= 0.1 && settle <= 60 ? settle : defaults.SettleSeconds;
    const double offset = ReadText(key, kReference, "OffsetDb", QString()).toDouble(&ok);
    reference.OffsetDb = ok && std::abs(offset) <= calibration::kMaxOffsetDb ? offset : defaults.OffsetDb;
    const int average = ReadText(key, kReference, "Average", QString()).toInt(&ok);
    reference.Average = ok && average >= 1 && average <= calibration::kMaxAverage ? average : defaults.Average;
}

void WriteReference(KeyStore& key, const calibration::ReferenceSettings& reference) {
    key.SetValue(kReference, "Url", reference.Url);
    key.SetValue(kReference, "Query", reference.Query);
    key.SetValue(kReference, "Unit", reference.Unit == calibration::ReferenceUnit::Dbm ? "dBm" : "W");
    key.SetValue(kReference, "SettleSeconds", QString::number(reference.SettleSeconds));
    key.SetValue(kReference, "OffsetDb", QString::number(reference.OffsetDb));
    key.SetValue(kReference, "Average", QString::number(reference.Average));
}

void WriteBench(KeyStore& key, const readings::BenchSettings& bench) {
    WriteInteger(key, kBench, "AlarmOn", bench.AlarmOn);
    key.SetValue(kBench, "AlarmSwr", QString::number(bench.AlarmSwr));
    key.SetValue(kBench, "AlarmArmWatts", QString::number(bench.AlarmArmWatts));
    WriteInteger(key, kBench, "PeakHoldMs", bench.PeakHoldMs);
    WriteInteger(key, kBench, "HistoryMinutes", bench.HistoryMinutes);
    key.SetValue(kBench, "LogFolder", bench.LogFolder);
    WriteInteger(key, kBench, "LogMaxMegabytes", bench.LogMaxMegabytes);
    WriteInteger(key, kBench, "DbmFwd", bench.DbmFwd);
    WriteInteger(key, kBench, "DbmRef", bench.DbmRef);
    if (bench.HistoryPlace.isValid()) {
        WriteInteger(key, kBench, "HistoryLeft", bench.HistoryPlace.x());
        WriteInteger(key, kBench, "HistoryTop", bench.HistoryPlace.y());
        WriteInteger(key, kBench, "HistoryWidth", bench.HistoryPlace.width());
        WriteInteger(key, kBench, "HistoryHeight", bench.HistoryPlace.height());
    }
}

const QString kPublish = QStringLiteral("MerlowPublish");

void ReadPublish(KeyStore& key, publish::PublishSettings& out) {
    const publish::PublishSettings defaults;
    out.Url = ReadText(key, kPublish, "Url", defaults.Url);
    const int32_t rate = ReadInteger(key, kPublish, "Rate", defaults.Rate);
    out.Rate = rate >= publish::kMinRate && rate <= publish::kMaxRate ? rate : defaults.Rate;
    out.On = ReadInteger(key, kPublish, "On", defaults.On) != 0;
}

void WritePublish(KeyStore& key, const publish::PublishSettings& in) {
    key.SetValue(kPublish, "Url", in.Url);
    WriteInteger(key, kPublish, "Rate", in.Rate);
    WriteInteger(key, kPublish, "On", in.On);
}

// Screen clamp: each check strict; a change is stored at once.
Result<> ClampToScreen(ProgramSettings& data, QSize screen) {
    const int w = screen.width(), h = screen.height();
    struct Bound {
        int32_t ProgramSettings::*field;
        int limit;
    };
    const Bound bounds[] = {
        {&ProgramSettings::mainformleft, w - 100}, {&ProgramSettings::mainformtop, h - 100},
        {&ProgramSettings::calformleft, w - 100},  {&ProgramSettings::calformtop, h - 100},
        {&ProgramSettings::summformleft, w - 100}, {&ProgramSettings::summformtop, h - 100},
        {&ProgramSettings::summformwidth, w},      {&ProgramSettings::summformheight, h},
    };
    bool clamped = false;
    for (const Bound& b : bounds) {
        if (data.*b.field > b.limit) {
            data.*b.field = b.limit;
            clamped = true;
        }
    }
    return clamped ? WriteWindowPlaces(data) : Result<>();
}

} // namespace

Result<> CreateSettingsStore() {
    KeyStore key;
    if (!key.Exists() && !key.Create())
        return Failure(kStoreFailedText);
    return {};
}

Result<> ReadWindowPlaces(ProgramSettings& data, std::optional<QSize> screen) {
    auto key = OpenKeyStore(false);
    if (!key)
        return {};
    data.mainformtop = ReadInteger(*key, kCoordinates, "mainformtop", 30);
    data.mainformleft = ReadInteger(*key, kCoordinates, "mainformleft", 30);
    data.calformtop = ReadInteger(*key, kCoordinates, "calformtop", 30);
    data.calformleft = ReadInteger(*key, kCoordinates, "calformleft", 30);
    data.summformtop = ReadInteger(*key, kCoordinates, "summformtop", 30);
    data.summformleft = ReadInteger(*key, kCoordinates, "summformleft", 30);
    data.summformwidth = ReadInteger(*key, kCoordinates, "summformwidth", 750);
    data.summformheight = ReadInteger(*key, kCoordinates, "summformheight", 530);
    key.reset();
    return screen ? ClampToScreen(data, *screen) : Result<>();
}

void ReadSettings(ProgramSettings& data) {
    auto key = OpenKeyStore(false);
    if (!key)
        return;
    const QString caldata = DataFolder() + QStringLiteral("Caldata/");
    data.comport = ReadText(*key, kRs232, "Comport", "COM1");
    data.fwdcalfile = ReadText(*key, kFiles, "fwdcalfile", caldata + "Dalmo_default.fwd");
    data.refcalfile = ReadText(*key, kFiles, "refcalfile", caldata + "Dalmo_default.ref");
    data.PrintInColor = ReadInteger(*key, kDisplay, "PrintInColor", 1) != 0;
    data.SummaryExport.Folder =
        ReadText(*key, kSummaries, "SummaryExportFolder", QDir::homePath() + QLatin1Char('/'));
    data.SummaryExport.File = ReadText(*key, kSummaries, "SummaryExportFile", "TempSummary.rtf");
    data.SummaryExport.Before = ReadText(*key, kSummaries, "SummaryExportBefore", "");
    data.SummaryExport.After = ReadText(*key, kSummaries, "SummaryExportAfter", "");
    ReadBench(*key, data.Bench);
    ReadReference(*key, data.Reference);
    ReadPublish(*key, data.Publish);
}

Result<> WriteSettings(const ProgramSettings& data) {
    auto key = OpenKeyStore(true);
    if (!key)
        return Failure(SaveFailedText(KeyStore::Location()));
    key->SetValue(kRs232, "comport", data.comport);
    key->SetValue(kFiles, "fwdcalfile", data.fwdcalfile);
    key->SetValue(kFiles, "refcalfile", data.refcalfile);
    key->SetValue(kSummaries, "SummaryExportFolder", data.SummaryExport.Folder);
    key->SetValue(kSummaries, "SummaryExportFile", data.SummaryExport.File);
    key->SetValue(kSummaries, "SummaryExportBefore", data.SummaryExport.Before);
    key->SetValue(kSummaries, "SummaryExportAfter", data.SummaryExport.After);
    WriteBench(*key, data.Bench);
    WriteReference(*key, data.Reference);
    WritePublish(*key, data.Publish);
    return FlushOrFail(*key);
}

Result<> WriteWindowPlaces(const ProgramSettings& data) {
    auto key = OpenKeyStore(true);
    if (!key)
        return Failure(SaveFailedText(KeyStore::Location()));
    WriteInteger(*key, kCoordinates, "mainformtop", data.mainformtop);
    WriteInteger(*key, kCoordinates, "mainformleft", data.mainformleft);
    WriteInteger(*key, kCoordinates, "calformtop", data.calformtop);
    WriteInteger(*key, kCoordinates, "calformleft", data.calformleft);
    WriteInteger(*key, kCoordinates, "summformtop", data.summformtop);
    WriteInteger(*key, kCoordinates, "summformleft", data.summformleft);
    WriteInteger(*key, kCoordinates, "summformwidth", data.summformwidth);
    WriteInteger(*key, kCoordinates, "summformheight", data.summformheight);
    return FlushOrFail(*key);
}

} // namespace merlow::config
