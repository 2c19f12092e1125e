// A one-hour recording (266 000 frames at the module's rate) replayed: read
// from its text and turned into monitor's CSV rows, as `merlowctl replay`
// does; and the outcomes alone, as the window's replay makes them.
#include "readings/RawRecording.h"
#include "readings/ReadingSource.h"
#include "readings/RecordingReplay.h"

#include "ExampleCalibration.h"

#include <benchmark/benchmark.h>

using namespace merlow;
using namespace merlow::readings;

using merlow::bench::ExampleCalibration;

namespace {

constexpr int kHourFrames = 266000;


RawFrame FrameAt(int i) { return {1765881600000 + i * 13533LL / 1000, (i * 7) % 1024, (i * 3) % 300}; }

QByteArray HourRecording() {
    QByteArray text = RecordingHeader();
    for (int i = 0; i < kHourFrames; ++i)
        text += RecordingRow(FrameAt(i));
    return text;
}

void BM_ReplayHourToCsv(benchmark::State& state) {
    const QByteArray text = HourRecording();
    const CalibrationRecord fwd = ExampleCalibration();
    const CalibrationRecord ref = ExampleCalibration();
    for (auto _ : state) {
        const RecordingContents recording = ParseRecording(text);
        qsizetype written = 0;
        WriteCsvReplay(recording.Frames, fwd, ref, [&](const QByteArray& lines) {
            written += lines.size() + 1;
            benchmark::DoNotOptimize(lines.constData());
            return true;
        });
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(state.iterations() * kHourFrames);
}
BENCHMARK(BM_ReplayHourToCsv)->Unit(benchmark::kMillisecond);

void BM_ParseHourRecording(benchmark::State& state) {
    const QByteArray text = HourRecording();
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseRecording(text));
    state.SetItemsProcessed(state.iterations() * kHourFrames);
}
BENCHMARK(BM_ParseHourRecording)->Unit(benchmark::kMillisecond);

// A replayed frame made into the reading shown, with its texts.
void BM_ReplayedReading(benchmark::State& state) {
    const CalibrationRecord cal = ExampleCalibration();
    ReadingSource source;
    source.SetCalibrations(cal, cal);
    source.BeginReplay();
    link::MeterView view;
    QObject::connect(&source, &ReadingSource::Shown, [&](const Reading& r) { view = MeterViewOf(r, '.'); });
    int i = 0;
    for (auto _ : state) {
        source.TakeReplayed(FrameAt(i++));
        benchmark::DoNotOptimize(view);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplayedReading);

} // namespace
BENCHMARK_MAIN();
