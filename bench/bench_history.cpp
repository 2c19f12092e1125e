// The history graph's costs per reading and per drawing: adding a reading to
// a full hour's ring (goal: under 1 us), and thinning the span to the lines
// of an 800-pixel plot, which the window does at most four times a second.
#include "readings/HistoryTraces.h"
#include "readings/ReadingHistory.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace merlow;
using namespace merlow::readings;

namespace {

constexpr qint64 kStart = 1'700'000'000'000;

HistoryPoint Reading(int64_t n) {
    const float fwd = 50.0f + 40.0f * std::sin(float(n) * 0.001f);
    return {kStart + n * link::kFastPollMs, fwd, fwd / 20, 1.6f, true};
}

// A ring that has been full for a while, as after an hour at the bench.
ReadingHistory Full(int minutes, int64_t& next) {
    ReadingHistory h(minutes);
    const int64_t count = int64_t(minutes) * 60 * 1000 / link::kFastPollMs + 1000;
    for (next = 0; next < count; ++next)
        h.Append(Reading(next));
    return h;
}

// One iteration is one reading: its time moves on by a poll, its values
// stay, so that the time measured is the ring's.
void BM_HistoryAppend(benchmark::State& state) {
    int64_t next = 0;
    ReadingHistory h = Full(int(state.range(0)), next);
    HistoryPoint p = Reading(next);
    for (auto _ : state) {
        p.TimeMs += link::kFastPollMs;
        h.Append(p);
        benchmark::DoNotOptimize(h);
    }
    state.counters["capacity"] = double(h.Capacity());
}
BENCHMARK(BM_HistoryAppend)->Arg(10)->Arg(60);

void BM_HistoryTrace(benchmark::State& state) {
    int64_t next = 0;
    const ReadingHistory h = Full(int(state.range(0)), next);
    const qint64 to = h.Newest().TimeMs;
    for (auto _ : state) {
        const HistoryTraces t = TraceHistory(h, to - h.SpanMs(), to, 800);
        benchmark::DoNotOptimize(t.Fwd.size());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(h.Size()));
    state.SetLabel(std::to_string(h.Size()) + " readings");
}
BENCHMARK(BM_HistoryTrace)->Arg(10)->Arg(60)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
