// CPU time the program's window costs a second against the simulator at the
// full line rate, with the history graph closed and open: the main window on
// the offscreen platform in this process, every thread of it counted, the
// simulator's not. The goal with the graph open is under 3 % of one core
// (cpu_percent); redraws_per_s is how often the graph was drawn, which the
// span shown sets: about once a second for the ten minutes of the default,
// four times a second for one minute. Each case
// runs five times: the aggregates give the middle and the spread.
// With MERLOW_SOAK_SECONDS=N (600 for the ten minutes of the goal) it also
// measures the memory over N seconds with the graph open on a one-minute
// span: the resident size once the span is full and at the end.
#include "app/MainWindow.h"
#include "config/ProgramSettings.h"
#include "base/ProgramFolders.h"
#include "readings/HistoryWindow.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace merlow;

namespace {

// Nanoseconds the threads of this process have run so far.
qint64 ProcessCpuNs() {
    qint64 ns = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (f.open(QIODevice::ReadOnly))
            ns += f.readAll().split(' ').value(0).toLongLong();
    }
    return ns;
}

// The program's own event loop for `ms`, with nothing else waking it.
void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window's store against the simulator, the history spanning `minutes`.
void StoreForSimulator(UiFixture& ui, const SimProcess& sim, int minutes) {
    ui.ChangeStoredSettings([&](config::ProgramSettings& s) {
        s.comport = sim.DevicePath();
        s.fwdcalfile = DataFolder() + "Caldata/Dalmo_default.fwd";
        s.refcalfile = DataFolder() + "Caldata/Dalmo_default.ref";
        s.Bench.HistoryMinutes = minutes;
    });
}

// Shows the window and waits for its first reading; false when none came.
bool ShowAndRead(app::MainWindow& w, benchmark::State& state) {
    w.show();
    if (WaitUntil([&] { return w.findChild<QLabel*>("RzStatusPane_left")->text() == "Vantor data ok"; }, 5000))
        return true;
    state.SkipWithError("no reading from the simulator");
    return false;
}

// A changing reading, so that the window and the graph draw as in use.
const QStringList kChangingReading{"--fwd", "sine:0:1023:4", "--ref", "fixed:20"};

void BM_WindowCpu(benchmark::State& state) {
    const int seconds = int(state.range(0));
    const bool graphOpen = state.range(1) != 0;
    UiFixture ui;
    SimProcess sim(kChangingReading);
    StoreForSimulator(ui, sim, int(state.range(2)));
    for (auto _ : state) {
        app::MainWindow w(ui.Store(), ui.Boxes());
        if (!ShowAndRead(w, state))
            return;
        readings::HistoryWindow* graph = nullptr;
        if (graphOpen) {
            w.findChild<QAction*>("Menu_History")->trigger();
            graph = w.findChild<readings::HistoryWindow*>();
        }
        RunFor(2000); // the history fills, the graph settles
        const int redrawsBefore = graph ? graph->Redraws() : 0;
        const qint64 before = ProcessCpuNs();
        QElapsedTimer wall;
        wall.start();
        RunFor(seconds * 1000);
        const qint64 used = ProcessCpuNs() - before;
        const double elapsed = double(wall.nsecsElapsed());
        state.SetIterationTime(double(used) / 1e9);
        state.counters["cpu_percent"] = 100.0 * double(used) / elapsed;
        state.counters["redraws_per_s"] = graph ? (graph->Redraws() - redrawsBefore) * 1e9 / elapsed : 0;
        w.close();
    }
}
void Measured(benchmark::internal::Benchmark* b) {
    // The shortest span draws the most often: four times a second.
    b->ArgNames({"seconds", "graph", "minutes"})->Args({10, 0, 10})->Args({10, 1, 10})->Args({10, 1, 1});
    b->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_WindowCpu)->Apply(Measured);

qint64 ResidentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void BM_WindowMemory(benchmark::State& state) {
    const int seconds = int(state.range(0));
    constexpr int kFullMs = 70000; // the one-minute span filled, and ten seconds more
    UiFixture ui;
    SimProcess sim(kChangingReading);
    StoreForSimulator(ui, sim, 1);
    for (auto _ : state) {
        app::MainWindow w(ui.Store(), ui.Boxes());
        if (!ShowAndRead(w, state))
            return;
        w.findChild<QAction*>("Menu_History")->trigger();
        RunFor(kFullMs);
        const qint64 full = ResidentKb();
        RunFor(std::max(0, seconds * 1000 - kFullMs));
        const qint64 end = ResidentKb();
        state.counters["rss_full_kb"] = double(full);
        state.counters["rss_end_kb"] = double(end);
        state.counters["growth_kb"] = double(end - full);
        w.close();
    }
}

const bool soakRegistered = [] {
    if (const int seconds = qEnvironmentVariableIntValue("MERLOW_SOAK_SECONDS"); seconds > 0)
        benchmark::RegisterBenchmark("BM_WindowMemory", BM_WindowMemory)
            ->Arg(seconds)
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    return true;
}();

} // namespace
