// CPU time that monitoring the module costs, against the simulator at the
// full line rate: `merlowctl monitor`, and the program's main window on the
// offscreen platform, each a child process with private settings. The
// counter cpu_percent is the share of one core (all the child's threads)
// over the measured seconds; the goals are 0.5 % for the monitor and 1.5 %
// for the window. serial_percent is the serial worker's thread alone, and
// switches_per_s how often the child's threads were switched in, which
// moves less than the time when other work shares the cores. The
// simulator's own time does not count. Each case runs five times: the
// aggregates give the middle and the spread (min, max). MERLOW_BENCH_BIN
// names another build's program folder, to compare.
#include "tests/support/ToolProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kWarmUpMs = 2000;

QString Program(const QString& name) {
    const QString folder = qEnvironmentVariable("MERLOW_BENCH_BIN");
    return folder.isEmpty() ? ToolPath(name) : QDir(folder).filePath(name);
}

// What the threads of process `pid` used so far: nanoseconds on a CPU, and
// how often they were switched in.
struct ThreadUse {
    qint64 cpuNs = 0;
    qint64 serialNs = 0; // the serial worker's thread
    qint64 switches = 0;
};

ThreadUse ProcessUse(qint64 pid) {
    ThreadUse use;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        auto read = [&](const char* name) {
            QFile f(tasks.filePath(task + QLatin1Char('/') + QLatin1String(name)));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QList<QByteArray> sched = read("schedstat").split(' ');
        const qint64 ns = sched.value(0).toLongLong();
        use.cpuNs += ns;
        use.switches += sched.value(2).trimmed().toLongLong();
        if (read("comm").trimmed() == "serial")
            use.serialNs += ns;
    }
    return use;
}

// A user of its own: settings naming the simulator's port, empty folders.
QProcessEnvironment PrivateUser(const QTemporaryDir& home, const QString& port) {
    for (const char* sub : {"config/Dalmo", "data", "cache", "runtime"})
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    QFile(home.filePath(QStringLiteral("runtime"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner);
    QFile settings(home.filePath(QStringLiteral("config/Dalmo/MerLow.conf")));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[RS232]\ncomport=" + QFile::encodeName(port) + "\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Runs the program for the warm-up and then `seconds`, and reports the
// share of a core it used over those seconds.
void MeasureChild(benchmark::State& state, const QString& program, const QStringList& args, bool portArg) {
    const int seconds = static_cast<int>(state.range(0));
    // A changing reading, so that the window repaints as it would in use.
    SimProcess sim({"--fwd", "sine:0:1023:4", "--ref", "fixed:20"});
    for (auto _ : state) {
        QTemporaryDir home;
        QProcess child;
        child.setProcessEnvironment(PrivateUser(home, sim.DevicePath()));
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(Program(program), portArg ? args + QStringList{sim.DevicePath()} : args);
        if (!child.waitForStarted(5000)) {
            state.SkipWithError("the program did not start");
            return;
        }
        QThread::msleep(kWarmUpMs);
        const ThreadUse before = ProcessUse(child.processId());
        QElapsedTimer wall;
        wall.start();
        QThread::msleep(static_cast<unsigned long>(seconds) * 1000);
        const ThreadUse after = ProcessUse(child.processId());
        const qint64 used = after.cpuNs - before.cpuNs;
        const double elapsed = static_cast<double>(wall.nsecsElapsed());
        const bool running = child.state() == QProcess::Running;
        child.terminate();
        if (!child.waitForFinished(3000))
            child.kill();
        if (!running) {
            state.SkipWithError("the program ended early");
            return;
        }
        state.SetIterationTime(static_cast<double>(used) / 1e9);
        state.counters["cpu_percent"] = 100.0 * static_cast<double>(used) / elapsed;
        state.counters["serial_percent"] = 100.0 * static_cast<double>(after.serialNs - before.serialNs) / elapsed;
        state.counters["switches_per_s"] = static_cast<double>(after.switches - before.switches) * 1e9 / elapsed;
    }
}

void BM_MonitorCpu(benchmark::State& state) {
    MeasureChild(state, QStringLiteral("merlowctl"), {QStringLiteral("monitor")}, true);
}
// The spread of the repetitions next to their middle.
void Measured(benchmark::internal::Benchmark* b) {
    b->Arg(10)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_MonitorCpu)->Apply(Measured);

void BM_MainWindowCpu(benchmark::State& state) {
    MeasureChild(state, QStringLiteral("merlow"), {}, false);
}
BENCHMARK(BM_MainWindowCpu)->Apply(Measured);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
