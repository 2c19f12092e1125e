// One poll's parsing and conversion, without a serial line.
#include "link/MeterLink.h"
#include "link/PowerDisplay.h"
#include "readings/ReadingSource.h"
#include "tests/support/MemorySerialPort.h"

#include "ExampleCalibration.h"

#include <benchmark/benchmark.h>

using namespace merlow;

using merlow::bench::ExampleCalibration;

namespace {


// What waits after 15 ms at the line rate: a frame and a bit, as the
// polling loop normally finds it; and a backlog after a stall.
void BM_ReadMeterFrame(benchmark::State& state) {
    MemorySerialPort port;
    for (int i = 0; i < state.range(0); ++i)
        port.Input += "$$F512R37\r";
    port.Input += "$$F5";
    link::MeterLink link(port);
    int32_t fwd = 0, ref = 0;
    for (auto _ : state) {
        port.Rewind();
        benchmark::DoNotOptimize(link.ReadMeterFrame(fwd, ref));
    }
}
BENCHMARK(BM_ReadMeterFrame)->Arg(2)->Arg(40);

void BM_ComposeMeterView(benchmark::State& state) {
    const CalibrationRecord cal = ExampleCalibration();
    int32_t count = 0;
    for (auto _ : state) {
        count = (count + 37) & 1023;
        link::MeterView view = link::ComposeMeterView(count, count / 8, cal, cal, '.');
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_ComposeMeterView);

// A poll made into a reading, as every poll is.
void BM_Poll(benchmark::State& state) {
    const CalibrationRecord cal = ExampleCalibration();
    MemorySerialPort port;
    port.Input = "$$F512R37\r$$F513R38\r$$F5";
    link::MeterLink link(port);
    readings::ReadingSource source;
    source.SetCalibrations(cal, cal);
    for (auto _ : state) {
        port.Rewind();
        source.TakeLive(link.Poll());
        benchmark::DoNotOptimize(source.LastLive());
    }
}
BENCHMARK(BM_Poll);

} // namespace

BENCHMARK_MAIN();
