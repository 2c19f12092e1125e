// Reading a large RTF of mixed formatting into a document, and writing it back.
#include "summary/URtfReader.h"
#include "summary/URtfWriter.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace merlow;

namespace {

// About 5 MB: paragraphs with runs of every character format, colours,
// fonts, tab stops, indents, alignment, bullets, Windows-1252 and \u text.
QByteArray MixedRtf() {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Ariel;}{\\f1\\fnil Courier New;}"
                     "{\\f2\\fcharset2 Symbol;}}{\\colortbl ;\\red210\\green0\\blue0;\\red0\\green135\\blue0;"
                     "\\red0\\green0\\blue195;}\r\n\\viewkind4\\uc1\\pard\\f0\\fs18 ";
    const char* const alignments[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    for (int p = 0; rtf.size() < 5 * 1024 * 1024; ++p) {
        rtf += "\\pard";
        rtf += alignments[p % 4];
        rtf += "\\tx800 \\li800 \\fi-720 ";
        if (p % 7 == 0)
            rtf += "{\\pntext\\f2\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'b7}}";
        rtf += "\\cf" + QByteArray::number(p % 4) + " Row " + QByteArray::number(p) + "\\tab \\b 123.45\\b0 \\tab ";
        rtf += "{\\i italic caf\\'e9 \\'80 }{\\ul under\\ulnone  plain}\\f1\\fs22 mono \\u1046?\\u8364?\\f0\\fs18 ";
        rtf += "{\\strike gone}\\~and more text to make a line of ordinary length\\par\r\n";
    }
    return rtf + "}";
}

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

} // namespace

BENCHMARK_MAIN();
