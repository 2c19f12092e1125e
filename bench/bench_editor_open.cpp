// What opening a file in the summary editor costs, from the Open command to
// the document laid out whole in the editing area: reading, the checks
// before showing, and Qt's layout of what is shown.
#include "RtfShapes.h"
#include "help/HtmlHelp.h"
#include "summary/SummaryEditor.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

using namespace merlow;

namespace {

void BM_OpenInEditor(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("shape.rtf");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bench::Shape(static_cast<int>(state.range(0))));
    file.close();
    help::HtmlHelp help(nullptr);
    summary::SummaryEditorSettings settings;
    settings.Place = QRect(30, 30, 750, 530);
    settings.TempFile = dir.filePath("summary.rtf");
    int refused = 0;
    // A file past the editor's length opens shortened, as after Yes.
    const MessageHandler messages = [&](const MessageRequest& request) {
        refused += request.icon == MessageIcon::Error;
        return MessageAnswer::Yes;
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto services = std::make_shared<summary::SummaryEditorServices>();
        services->askOpenFile = [&](const QString&) { return path; };
        summary::SummaryEditor editor(settings, help, messages, nullptr, services);
        editor.show();
        QApplication::processEvents();
        refused = 0;
        state.ResumeTiming();
        editor.findChild<QAction*>("OpenButton")->trigger();
        benchmark::DoNotOptimize(editor.Editor->document()->size()); // the layout finished
    }
    state.counters["refused"] = refused;
}
// The shapes as numbered in RtfShapes.h: those the editor shows whole, and
// those past its paragraphs (100 000 bullets, 500 000 short paragraphs) or
// its characters, of which it shows the first part.
BENCHMARK(BM_OpenInEditor)->Arg(0)->Arg(1)->Arg(6)->Arg(7)->Arg(8)->Arg(9)->Arg(10)->Arg(11)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
