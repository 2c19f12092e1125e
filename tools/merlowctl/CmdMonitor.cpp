// merlowctl monitor: polls a port exactly as the main window does and prints
// each poll that reads a frame, a bad line or a timeout, or finds the port
// lost. With an SWR alarm it says on standard error when the alarm trips,
// and may end there, so a script at the bench can stop the transmitter.
// With --mqtt it also publishes the readings to a broker, as the window does.

#include "Cli.h"
#include "JsonOut.h"

#include "base/DetachedRun.h"
#include "base/StopSignals.h"
#include "link/SerialWorker.h"
#include "link/ComPort.h"
#include "config/ProgramSettings.h"
#include "publish/BrokerClient.h"
#include "publish/BrokerPassword.h"
#include "readings/ReadingCsv.h"
#include "readings/ReadingSource.h"
#include "calibration/CalibrationSets.h"
#include "radio/BandFollow.h"
#include "radio/Bands.h"
#include "radio/RadioSettings.h"
#include "radio/RadioWorker.h"
#include "radio/RigUrl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <optional>

namespace merlow::cli {

using namespace merlow;
using namespace merlow::config;

namespace {

struct MonitorOptions {
    QString port, fwdFile, refFile;
    bool csv = false;
    int count = -1; // lines to print; -1 runs until interrupted
    std::optional<double> alarmSwr; // the alarm's threshold; none: no alarm
    double armWatts = readings::BenchSettings().AlarmArmWatts;
    bool armWattsGiven = false;
    bool exitOnAlarm = false;
    std::optional<publish::BrokerUrl> mqtt;
    int mqttRate = publish::kDefaultRate;
    bool mqttRateGiven = false;
    bool mqttPasswordStdin = false;
    std::optional<radio::RigUrl> rig;
    bool followBand = false;
    bool unkeyOnAlarm = false;
};

// The radio while monitoring: its frequency, and with band follow the set
// whose pair converts.
struct RadioState {
    double hz = 0; // 0: not read yet
    QString set;
};

// The exit status at the alarm's first trip with --exit-on-alarm.
constexpr int kAlarmExitStatus = 3;

MonitorOptions ParseMonitorOptions(const QStringList& args) {
    MonitorOptions o;
    VerbArguments in(args);
    while (in.Next()) {
        if (in.Is("--fwd"))
            o.fwdFile = in.Value();
        else if (in.Is("--ref"))
            o.refFile = in.Value();
        else if (in.Is("--csv"))
            o.csv = true;
        else if (in.Is("--count"))
            o.count = ParseIntOrFail(in.Value(), "--count");
        else if (in.Is("--alarm-swr"))
            o.alarmSwr = ParseDecimalOrFail(in.Value(), 2, 1.1, 10.0, "--alarm-swr");
        else if (in.Is("--arm-watts")) {
            o.armWatts = ParseDecimalOrFail(in.Value(), 2, 0, 100000, "--arm-watts");
            o.armWattsGiven = true;
        } else if (in.Is("--exit-on-alarm"))
            o.exitOnAlarm = true;
        else if (in.Is("--mqtt")) {
            const Result<publish::BrokerUrl> url = publish::ParseBrokerUrl(in.Value());
            if (!url)
                UsageError(QStringLiteral("--mqtt: ") + url.error());
            o.mqtt = *url;
        } else if (in.Is("--mqtt-rate")) {
            o.mqttRate = ParseIntOrFail(in.Value(), "--mqtt-rate");
            if (o.mqttRate < publish::kMinRate || o.mqttRate > publish::kMaxRate)
                UsageError(QStringLiteral("--mqtt-rate must lie in %1..%2: \"%3\"")
                               .arg(publish::kMinRate)
                               .arg(publish::kMaxRate)
                               .arg(in.Current()));
            o.mqttRateGiven = true;
        } else if (in.Is("--mqtt-password-stdin")) {
            o.mqttPasswordStdin = true;
        } else if (in.Is("--rig")) {
            const Result<radio::RigUrl> url = radio::ParseRigUrl(in.Value());
            if (!url)
                UsageError(QStringLiteral("--rig: ") + url.error());
            o.rig = *url;
        } else if (in.Is("--follow-band")) {
            o.followBand = true;
        } else if (in.Is("--unkey-on-alarm")) {
            o.unkeyOnAlarm = true;
        } else {
            in.Word({&o.port});
        }
    }
    if (o.port.isEmpty())
        UsageError(QStringLiteral("usage: merlowctl monitor PORT [--fwd FILE] [--ref FILE] [--csv] [--count N]\n"
                                  "       [--alarm-swr X [--arm-watts W] [--exit-on-alarm]]\n"
                                  "       [--mqtt URL [--mqtt-rate N] [--mqtt-password-stdin]]\n"
                                  "       [--rig URL [--follow-band] [--unkey-on-alarm]]"));
    if (!o.alarmSwr && (o.armWattsGiven || o.exitOnAlarm))
        UsageError(QStringLiteral("%1 needs --alarm-swr").arg(o.armWattsGiven ? "--arm-watts" : "--exit-on-alarm"));
    if (!o.rig && (o.followBand || o.unkeyOnAlarm))
        UsageError(QStringLiteral("%1 needs --rig").arg(o.followBand ? "--follow-band" : "--unkey-on-alarm"));
    if (o.unkeyOnAlarm && !o.alarmSwr)
        UsageError(QStringLiteral("--unkey-on-alarm needs --alarm-swr"));
    if (!o.mqtt && (o.mqttRateGiven || o.mqttPasswordStdin))
        UsageError(QStringLiteral("%1 needs --mqtt").arg(o.mqttRateGiven ? "--mqtt-rate" : "--mqtt-password-stdin"));
    return o;
}

QByteArray OrDash(const QString& text) { return text.isEmpty() ? QByteArrayLiteral("-") : text.toUtf8(); }

// With a radio, the CSV's columns freq_hz (empty until read) and set; the
// line's frequency and set.
QByteArray RadioColumns(const std::optional<RadioState>& radio, bool csv) {
    if (!radio)
        return {};
    const QByteArray hz = radio->hz > 0 ? QByteArray::number(radio->hz, 'f', 0) : QByteArray();
    if (csv)
        return ',' + hz + ',' + radio->set.toUtf8();
    return "  " + (radio->hz > 0 ? radio::MegahertzText(radio->hz).toUtf8() : QByteArrayLiteral("- MHz")) +
           (radio->set.isEmpty() ? QByteArray() : "  set " + radio->set.toUtf8());
}

QByteArray PollLine(readings::LocalClock& clock, const readings::Reading& reading, bool csv,
                    std::optional<bool> alarm, const std::optional<RadioState>& radio) {
    const QByteArray time = clock.Text(reading.AtMs);
    if (csv)
        return readings::CsvRow(time, reading, alarm) + RadioColumns(radio, true);
    static const QChar separator = link::UserDecimalSeparator();
    const link::MeterView v = readings::MeterViewOf(reading, separator);
    QByteArray line;
    line.reserve(128);
    line += time;
    line += "  ";
    line += link::PollResultCode(reading.Result);
    line += "  ";
    line += readings::LinkStatusText(reading.Link).toUtf8();
    line += "  fwd ";
    line += v.FwdAdcText.toUtf8();
    line += "  ref ";
    line += v.RefAdcText.toUtf8();
    line += "  ";
    line += OrDash(v.FwdText);
    line += "  ";
    line += OrDash(v.RefText);
    line += "  SWR ";
    line += OrDash(v.SwrText);
    line += "  bars ";
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            line += '/';
        line += QByteArray::number(v.Bars[i]);
    }
    return line + RadioColumns(radio, false);
}

} // namespace

int RunMonitor(const QStringList& args) {
    const MonitorOptions o = ParseMonitorOptions(args);
    // As the main window: the files named in the settings, and a file that
    // does not load leaves its record all zero.
    CalibrationRecord fwdCal, refCal;
    ProgramSettings settings;
    if (o.fwdFile.isEmpty() || o.refFile.isEmpty() || o.mqtt) {
        settings = StoredSettings();
        if (o.fwdFile.isEmpty())
            ReadCalibrationFile(settings.fwdcalfile, fwdCal);
        if (o.refFile.isEmpty())
            ReadCalibrationFile(settings.refcalfile, refCal);
    }
    if (!o.fwdFile.isEmpty())
        fwdCal = LoadRecordOrFail(o.fwdFile);
    if (!o.refFile.isEmpty())
        refCal = LoadRecordOrFail(o.refFile);

    // Asked before the port is taken: a prompt left with Ctrl-C ends the
    // tool at once.
    QString password;
    if (o.mqtt && o.mqttPasswordStdin) {
        password = ReadPasswordLine("MQTT password: ");
    } else if (o.mqtt && !o.mqtt->User.isEmpty()) {
        const Result<QString> stored = publish::ReadBrokerPasswordNow();
        if (!stored)
            std::fprintf(stderr, "merlowctl: %s\n", qPrintable(stored.error()));
        password = stored.value_or(QString());
    }
    const auto stop = QuitOnStopSignals();

    // The port is polled on its own thread, as in the program. Its lines
    // are handed over a fifth of a second's worth at a time (a new status at
    // once): each hand-over wakes this thread, and no reader keeps up with
    // sixty lines a second anyway.
    // Made before the port's worker, so it outlives every poll the worker hands over.
    publish::BrokerClient broker;
    link::ComPort port;
    link::PollerTiming timing;
    timing.deliveryMs = 200;
    // The readings are made as the program makes them, with one SWR alarm:
    // the one asked for, or else the stored bench settings' for publishing.
    readings::ReadingSource source;
    source.SetCalibrations(fwdCal, refCal);
    if (o.alarmSwr)
        source.ConfigureAlarm(true, *o.alarmSwr, o.armWatts);
    else
        source.ConfigureAlarm(settings.Bench.AlarmOn, settings.Bench.AlarmSwr, settings.Bench.AlarmArmWatts);
    link::SerialWorker serial(port, timing);
    QObject::connect(&serial, &link::SerialWorker::Polled, &source, &readings::ReadingSource::TakeLive);
    OpenPortOrFail(serial, o.port);

    // Publishing runs on the client's own thread: a broker away never holds
    // up the lines. Its state goes to standard error as it changes.
    if (o.mqtt) {
        QObject::connect(&broker, &publish::BrokerClient::StateChanged, &broker,
                         [](const publish::BrokerStatus& status) {
                             if (status.State == publish::BrokerState::Off)
                                 return;
                             std::fprintf(stderr, "merlowctl: %s\n", qPrintable(publish::BrokerStatusText(status)));
                             std::fflush(stderr);
                         });
        broker.Start(*o.mqtt, password, o.mqttRate);
    }
    // The radio, read on a thread of its own as in the program.
    std::optional<RadioState> radioState;
    // With --exit-on-alarm, the tool ends once the radio has answered the
    // unkey (or a few seconds have passed): never with the radio still keyed
    // for want of waiting.
    bool unkeyAnswered = false, exitAfterUnkey = false;
    radio::RadioWorker rigWorker;
    calibration::CalibrationSets sets(calibration::CalibrationSets::UserFolder());
    radio::BandFollow follow;
    if (o.rig) {
        radioState.emplace();
        if (o.followBand) {
            if (const Result<> loaded = sets.Load(); !loaded)
                Failure(loaded.error());
            for (const QString& unreadable : sets.Unreadable())
                std::fprintf(stderr, "merlowctl: a set left out: %s\n", qPrintable(unreadable));
        }
        QObject::connect(&rigWorker, &radio::RadioWorker::FrequencyRead, [&](double hz) {
            radioState->hz = hz;
            source.SetFrequency(hz); // for what is published
            if (!o.followBand)
                return;
            const radio::BandFollow::Step step = follow.TakeFrequency(hz, QDateTime::currentMSecsSinceEpoch(), sets);
            if (const calibration::CalibrationSet* set = step.useSet ? sets.Find(*step.useSet) : nullptr) {
                source.SetCalibrations(set->forward, set->reflected);
                radioState->set = set->name;
            }
        });
        QObject::connect(&rigWorker, &radio::RadioWorker::NotAnswering, [&](const QString& why) {
            radioState->hz = 0;
            source.SetFrequency(0);
            std::fprintf(stderr, "merlowctl: radio not answering: %s\n", qPrintable(why));
            std::fflush(stderr);
        });
        QObject::connect(&rigWorker, &radio::RadioWorker::UnkeyDone, [&](bool done, const QString& why) {
            std::fprintf(stderr, "merlowctl: %s\n",
                         qPrintable(done ? QStringLiteral("radio unkeyed") : QStringLiteral("radio not unkeyed: ") + why));
            std::fflush(stderr);
            unkeyAnswered = true;
            if (exitAfterUnkey)
                QCoreApplication::exit(kAlarmExitStatus);
        });
        rigWorker.Start(*o.rig, std::chrono::milliseconds(radio::kDefaultPollMs));
    }
    if (o.csv)
        PrintLine(readings::CsvHeader(o.alarmSwr.has_value()) + (o.rig ? ",freq_hz,set" : ""));
    if (o.count == 0)
        return 0;

    // A port that fails is waited for, as in the program: the lines go on
    // with the status, and the error goes to standard error.
    // The polls come several at a time; their lines go out together.
    int printed = 0;
    readings::LocalClock clock;
    QByteArray lines;
    // The alarm column says whether the SWR is high now: 1 from the reading
    // that trips the alarm until one that is not high.
    bool endOnAlarm = false;
    QObject::connect(&source, &readings::ReadingSource::Live, [&](const readings::Reading& reading) {
        if (reading.Result == link::PollResult::TooFewBytes || (o.count >= 0 && printed >= o.count) || endOnAlarm)
            return;
        broker.Take(reading);
        std::optional<bool> high;
        if (o.alarmSwr) {
            if (reading.Alarm.Tripped) {
                const link::MeterValues& v = reading.Values;
                std::fprintf(stderr, "ALARM swr=%s fwd=%s ref=%s\n", readings::FloatText(v.Swr).constData(),
                             readings::FloatText(v.FwdWatts).constData(), readings::FloatText(v.RefWatts).constData());
                std::fflush(stderr);
                endOnAlarm = o.exitOnAlarm;
                if (o.unkeyOnAlarm)
                    rigWorker.Unkey();
            }
            high = reading.Alarm.High;
        }
        if (!lines.isEmpty())
            lines += '\n';
        lines += PollLine(clock, reading, o.csv, high, radioState);
        ++printed;
    });
    QObject::connect(&serial, &link::SerialWorker::Delivered, [&] {
        if (lines.isEmpty())
            return;
        const bool written = PrintLine(lines);
        lines.clear();
        if (!written)
            QCoreApplication::exit(1); // nowhere to show the readings
        else if (endOnAlarm && o.unkeyOnAlarm && !unkeyAnswered) {
            exitAfterUnkey = true;
            QTimer::singleShot(5000, [] { QCoreApplication::exit(kAlarmExitStatus); });
        } else if (endOnAlarm)
            QCoreApplication::exit(kAlarmExitStatus);
        else if (o.count >= 0 && printed >= o.count)
            QCoreApplication::exit(0);
    });
    QObject::connect(&serial, &link::SerialWorker::PortFailed, [](const QString& text) {
        std::fprintf(stderr, "merlowctl: serial port error: %s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    });
    const int status = QCoreApplication::exec();
    // The broker, if it answers, hears "offline" before the tool ends.
    broker.Stop();
    DetachedRun::LetFinish(std::chrono::seconds(2));
    return status;
}

} // namespace merlow::cli
