// From creating the main window to its first "Vantor data ok" against the
// module simulator (offscreen). The start-up timer's 200 ms are part of it.
// data_errors counts the polls of a start that showed "Vantor data error".
#include "app/MainWindow.h"
#include "config/ProgramSettings.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <benchmark/benchmark.h>

using namespace merlow;
using namespace merlow::app;
using namespace merlow::config;

namespace {

void BM_StartToFirstReading(benchmark::State& state) {
    UiFixture ui;
    SimProcess sim;
    ProgramSettings settings;
    settings.comport = sim.DevicePath();
    if (const merlow::Result<> written = ui.Store().Save(settings, Stored::Choices); !written)
        state.SkipWithError(qPrintable(written.error()));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        MainWindow w(ui.Store(), ui.Boxes());
        int dataErrors = 0;
        QObject::connect(&w.Serial(), &link::SerialWorker::Polled, [&](const link::PollOutcome& out) {
            dataErrors += out.Result == link::PollResult::BadFrame;
        });
        w.show();
        auto* status = w.findChild<QLabel*>("RzStatusPane_left");
        WaitUntil([&] { return status->text() == "Vantor data ok"; }, 5000);
        state.SetIterationTime(clock.elapsed() / 1000.0);
        state.counters["data_errors"] = dataErrors;
        w.close();
    }
}
BENCHMARK(BM_StartToFirstReading)->UseManualTime()->Iterations(1)->Repetitions(20)->Unit(benchmark::kMillisecond);

} // namespace
