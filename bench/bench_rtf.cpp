// Reading RTF into a document and laying it out as the editor shows it, and
// writing it back: a large file of mixed formatting, and the shapes that
// once took Qt's list and paragraph handling into quadratic time.
#include "richtext/DocumentHeight.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace merlow;
using namespace merlow::richtext;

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

// Paragraphs that repeat `item` after `head`, up to `count` of them.
QByteArray Repeated(const QByteArray& head, const QByteArray& item, int count) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Ariel;}{\\f1\\fcharset2 Symbol;}}" + head;
    rtf.reserve(rtf.size() + qsizetype(item.size()) * count + 2);
    for (int i = 0; i < count; ++i)
        rtf += item;
    return rtf + "}";
}

// The shapes, by the benchmark's argument.
QByteArray Shape(int shape) {
    switch (shape) {
    case 0: // 16 000 bullets, as a word processor writes them (about 600 KB)
        return Repeated("", "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
                            "\\fi-360\\li720 item text\\par\r\n", 16000);
    case 1: // 100 000 bullets
        return Repeated("", "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
                            "\\fi-360\\li720 item text\\par\r\n", 100000);
    case 2: // 800 000 bullets in 5 MB: the paragraph state carries the list on
        return Repeated("{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}", "x\\par ", 800000);
    case 3: // 800 000 numbered items in 5 MB
        return Repeated("{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}", "x\\par ", 800000);
    case 4: // 900 000 empty paragraphs
        return Repeated("", "\\par", 900000);
    case 5: // 2 000 000 empty paragraphs (10 MB), beyond the editor's million characters
        return Repeated("", "\\par", 2000000);
    case 7: // 500 000 one-character paragraphs in a tiny font (not too tall to show)
        return Repeated("\\fs2 ", "x\\par ", 500000);
    case 8: // 49 999 of them: the most paragraphs the editor shows
        return Repeated("\\fs2 ", "x\\par ", 49999);
    default: // an ordinary document of 5 MB, more than the editor's million characters
        return MixedRtf();
    }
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
        refused = read == RtfRead::TooTall || read == RtfRead::TooManyParagraphs ||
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
