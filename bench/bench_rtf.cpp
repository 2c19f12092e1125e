// Reading RTF into a document and laying it out as the editor shows it, and
// writing it back: a large file of mixed formatting, and the shapes that
// once took Qt's list and paragraph handling into quadratic time.
#include "richtext/DocumentHeight.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "RtfShapes.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace merlow;
using namespace merlow::richtext;
using namespace merlow::bench;

namespace {

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ReadRtf(benchmark::State& state) {
    const QByteArray rtf = MixedRtf();
    const long before = PeakRssKb();
    for (auto _ : state) {
        QTextDocument doc;
        ReadRtf(rtf, doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
    state.counters["file_mb"] = rtf.size() / 1048576.0;
    // What a read adds to the peak, against the file's size.
    state.counters["peak_growth_per_file_size"] = (PeakRssKb() - before) * 1024.0 / rtf.size();
}
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);

void BM_WriteRtf(benchmark::State& state) {
    QTextDocument doc;
    ReadRtf(MixedRtf(), doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteRtf(doc));
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

// What opening a file in the editor costs: read, cut to the editor's
// million characters, then measured as the editor measures it before
// showing it (bounded while reading, or laid out at the window's width);
// `refused` is 1 where the editor refuses the file as too long to show.
void BM_ReadAndLayOutShape(benchmark::State& state) {
    const QByteArray rtf = Shape(static_cast<int>(state.range(0)));
    RtfReadOptions options;
    options.MaxLength = 1000000;
    options.MaxHeight = 8'000'000; // the editor's limits
    options.MaxParagraphs = 50'000;
    bool refused = false;
    for (auto _ : state) {
        QTextDocument doc;
        const RtfRead read = ReadRtf(rtf, doc, options);
        refused = read == RtfRead::TooTall || read == RtfRead::CutAtParagraphs ||
                  TallerThan(doc, 730, options.MaxHeight);
        benchmark::DoNotOptimize(refused);
    }
    state.counters["file_mb"] = rtf.size() / 1048576.0;
    state.counters["refused"] = refused ? 1 : 0;
}
BENCHMARK(BM_ReadAndLayOutShape)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

void BM_WriteShape(benchmark::State& state) {
    QTextDocument doc;
    RtfReadOptions options;
    options.MaxLength = 1000000;
    ReadRtf(Shape(static_cast<int>(state.range(0))), doc, options);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteRtf(doc));
}
BENCHMARK(BM_WriteShape)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace
