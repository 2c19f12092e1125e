// Writing the calibration summary, as the summary editor's build step does
// before it loads the file.
#include "printing/PrintReport.h"
#include "summary/SummaryWriter.h"
#include "richtext/RtfReader.h"
#include "summary/SummaryNumber.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace merlow;
using namespace merlow::richtext;
using namespace merlow::printing;
using namespace merlow::summary;

namespace {

// Every cell filled, large and negative values among them, so that every
// number form is exercised.
CalibrationRecord FilledCalibration(int32_t sign) {
    CalibrationRecord r;
    r.WattsLed = 125 * sign;
    r.WattsdB = 12345;
    r.MismatchWatts = 40;
    for (int i = 0; i < kCalPointCount; ++i) {
        r.Points[i] = {31 * i, sign * 1234567 * i};
        r.Table[i] = sign * 40000 * i;
    }
    for (int n = 0; n < kLedCount; ++n)
        r.LedThresholds[n] = r.LedThresholdsX10[n] = 80 * (n + 1);
    return r;
}

// The writer's settings as the editor gives them.
void SetUpAsTheEditorDoes(SummaryWriter& writer) {
    writer.BaseFontName = QStringLiteral("Ariel");
    writer.BaseFontSize = 9;
    writer.TabUnit = 40;
}

void BM_WriteSummary(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("DATA_000000000.RTF");
    const CalibrationRecord fwd = FilledCalibration(1), ref = FilledCalibration(-1);
    SummaryWriter writer;
    SetUpAsTheEditorDoes(writer);
    for (auto _ : state)
        WriteSummaryDocument(writer, path, fwd, ref, true);
}
BENCHMARK(BM_WriteSummary)->Unit(benchmark::kMicrosecond);

// The editor's whole build step: write the file, read it back, turn it into
// a document and lay that out (goal: under 20 ms).
void BM_WriteAndLoadSummary(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("DATA_000000000.RTF");
    const CalibrationRecord fwd = FilledCalibration(1), ref = FilledCalibration(-1);
    SummaryWriter writer;
    SetUpAsTheEditorDoes(writer);
    for (auto _ : state) {
        WriteSummaryDocument(writer, path, fwd, ref, true);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("summary not written");
        QTextDocument doc;
        doc.setTextWidth(730);
        ReadRtf(file.readAll(), doc);
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
    }
}
BENCHMARK(BM_WriteAndLoadSummary)->Unit(benchmark::kMillisecond);

// Laying the summary out on A5 at the stored defaults (fitted to one page,
// rows kept whole) and printing it into a PDF in memory.
void BM_PrintSummary(benchmark::State& state) {
    SummaryWriter writer;
    SetUpAsTheEditorDoes(writer);
    QTextDocument doc;
    ReadRtf(SummaryDocumentBytes(writer, FilledCalibration(1), FilledCalibration(-1), true), doc);
    PrintReport report;
    report.SetDocument(&doc);
    report.Settings.PrinterPage.SetDMPaper(kPaperA5);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        if (report.Print(pdf) == 0)
            state.SkipWithError("nothing printed");
    }
}
BENCHMARK(BM_PrintSummary)->Unit(benchmark::kMillisecond);

void BM_Hundredths(benchmark::State& state) {
    int32_t stored = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Hundredths(stored, QStringLiteral(".")));
        stored += 7919;
    }
}
BENCHMARK(BM_Hundredths);

} // namespace
