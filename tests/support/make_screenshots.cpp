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
#include <QDir>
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
    });

    MainWindow main(ui.Boxes());
    main.show();
    WaitUntil([&] { return main.findChild<QLabel*>("RzStatusPane_left")->text() == "Vantor data ok"; }, 5000);
    Save(main, out, "main-window.png");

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
    return 0;
}
