// Renders the program's windows against the module simulator into PNG
// files for the documentation: make_screenshots OUTDIR
#include "app/About.h"
#include "printing/PrintProfiles.h"
#include "app/MainWindow.h"
#include "base/ProgramFolders.h"
#include "calibration/CalibrationEditor.h"
#include "help/HelpViewer.h"
#include "link/PortDialog.h"
#include "config/ProgramSettings.h"
#include "printing/PageSetupDialog.h"
#include "readings/AlarmStrip.h"
#include "readings/HistoryWindow.h"
#include "summary/SummaryEditor.h"
#include "summary/ExportWindow.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QtCharts/QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>

#include <cstdio>

using namespace merlow;
using namespace merlow::app;
using namespace merlow::config;
using namespace merlow::printing;
using namespace merlow::summary;

namespace {

void Save(QWidget& w, const QString& dir, const char* name) {
    WaitUntil([] { return false; }, 300);
    const QString path = dir + "/" + name;
    if (!w.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    UiFixture ui;
    // A home of its own: the export window shows the home folder.
    QDir().mkpath(ui.Dir.filePath("home/technician"));
    ScopedEnv home("HOME", QFile::encodeName(ui.Dir.filePath("home/technician")));
    SimProcess sim({"--fwd", "fixed:640", "--ref", "fixed:150"});
    ui.ChangeStoredSettings([&](ProgramSettings& s) {
        s.comport = sim.DevicePath();
        s.fwdcalfile = DataFolder() + "Caldata/Dalmo_default.fwd";
        s.refcalfile = DataFolder() + "Caldata/Dalmo_default.ref";
        s.Bench.HistoryMinutes = 1;
    });

    MainWindow main(ui.Boxes());
    main.show();
    WaitUntil([&] { return main.findChild<QLabel*>("RzStatusPane_left")->text() == "Vantor data ok"; }, 5000);
    Save(main, out, "main-window.png");
    // From here on a changing carrier, for the history graph at the end.
    sim.Command("fwd sine:300:900:25");
    sim.Command("ref sine:120:420:9");
    QElapsedTimer changing;
    changing.start();

    // The SWR alarm tripped, with peak hold and dBm beside the watts; the
    // setup that asks for them first.
    OnNextModal([&](QWidget* setup) {
        setup->findChild<QDoubleSpinBox*>("BenchAlarmSwr")->setValue(1.2);
        setup->findChild<QComboBox*>("BenchPeakMode")->setCurrentIndex(2);
        setup->findChild<QCheckBox*>("BenchDbmFwdOn")->setChecked(true);
        setup->findChild<QCheckBox*>("BenchDbmRefOn")->setChecked(true);
        Save(*setup, out, "alarm-setup.png");
        static_cast<QDialog*>(setup)->accept();
    });
    main.findChild<QAction*>("Menu_AlarmDisplay")->trigger();
    WaitUntil([&] { return main.findChild<readings::AlarmStrip*>()->isVisible(); }, 5000);
    Save(main, out, "main-window-alarm.png");

    link::PortDialog ports(main.Settings().comport, &main);
    ports.SelectCurrentPort();
    ports.show();
    Save(ports, out, "port-dialog.png");
    ports.hide();

    main.aboutBox->show();
    Save(*main.aboutBox, out, "about.png");
    main.aboutBox->hide();

    main.htmlHelp.ShowContext(3060);
    main.htmlHelp.Viewer()->ToggleNavigation();
    Save(*main.htmlHelp.Viewer(), out, "help-viewer.png");
    main.htmlHelp.Close();

    calibration::CalibrationEditor editor(main, calibration::CalDirection::Forward, {main.Settings().fwdcalfile, main.Settings().calformleft, main.Settings().calformtop}, ui.Boxes(), &main);
    editor.AskOpenFile = [](const QString&, const QString& start) { return start; };
    editor.Prepare();
    editor.show();
    editor.findChild<QPushButton*>("RzBitBtn_Open")->click();
    auto* grid = editor.findChild<QTableView*>("dxDBGridCal");
    grid->setCurrentIndex(grid->model()->index(4, 2));
    Save(editor, out, "calibration-editor.png");
    editor.hide();

    SummaryEditorSettings summary;
    summary.Place = QRect(30, 30, 750, 530);
    summary.TempFile = ui.Dir.filePath("DATA_120000000.RTF");
    summary.Forward = main.FwdCal;
    summary.Reflected = main.RefCal;
    ReadPrintSettings(PrintProfile::Summary, summary.Print);
    SummaryEditor summaryEditor(summary, main.htmlHelp, ui.Boxes(), &main);
    summaryEditor.PrepareSummary();
    summaryEditor.show();
    Save(summaryEditor, out, "summary-editor.png");

    summaryEditor.PreparePrint();
    PageSetupDialog pageSetup(summaryEditor.Report.Settings, ui.Boxes(), &summaryEditor);
    pageSetup.show();
    Save(pageSetup, out, "page-setup.png");
    pageSetup.hide();

    ExportWindow exportWindow(main.Settings().SummaryExport, ui.Boxes(), &summaryEditor);
    exportWindow.TakeSettings();
    exportWindow.show();
    // The folder tree fills in the background before it settles on the folder.
    auto* tree = exportWindow.findChild<QTreeView*>("RzDirectoryTree_Export");
    WaitUntil([&] { return false; }, 500);
    WaitUntil([&] { return tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())); }, 3000);
    Save(exportWindow, out, "summary-export.png");
    exportWindow.hide();
    summaryEditor.hide();

    // The history graph over a minute of the changing carrier; the readout
    // under the pointer at two thirds of the way.
    main.findChild<QAction*>("Menu_History")->trigger();
    auto* history = main.findChild<readings::HistoryWindow*>();
    WaitUntil([&] { return changing.elapsed() > 61000; }, 70000);
    auto* chart = history->findChild<QChartView*>("HistoryChart");
    const QRectF plot = chart->chart()->plotArea();
    const QPoint at = chart->mapFromScene(chart->chart()->mapToScene(
        QPointF(plot.left() + plot.width() * 2 / 3, plot.center().y())));
    QMouseEvent hover(QEvent::MouseMove, at, chart->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(chart->viewport(), &hover);
    Save(*history, out, "history.png");
    return 0;
}
