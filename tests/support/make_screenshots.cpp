// Renders the program's windows against the module simulator into PNG
// files for the documentation and the help: make_screenshots OUTDIR
// scripts/screenshots.sh runs it from an installed layout with a fresh HOME,
// so the paths the windows show are those a user sees.
#include "app/About.h"
#include "app/MainWindow.h"
#include "base/ProgramFolders.h"
#include "calibration/CalibrationEditor.h"
#include "calibration/CalibrationSetsWindow.h"
#include "help/HelpViewer.h"
#include "link/PortDialog.h"
#include "config/ProgramSettings.h"
#include "printing/PageSetupDialog.h"
#include "readings/AlarmStrip.h"
#include "readings/HistoryWindow.h"
#include "readings/LogControl.h"
#include "readings/ReplayBar.h"
#include "readings/ReplayControl.h"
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
#include <QDateTime>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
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

// Two windows side by side on one picture, the first on the left.
void SaveSideBySide(QWidget& left, QWidget& right, const QString& dir, const char* name) {
    WaitUntil([] { return false; }, 300);
    const QPixmap a = left.grab();
    const QPixmap b = right.grab();
    constexpr int kGap = 12;
    QPixmap both(a.width() + kGap + b.width(), std::max(a.height(), b.height()));
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawPixmap(0, 0, a);
    p.drawPixmap(a.width() + kGap, 0, b);
    p.end();
    const QString path = dir + "/" + name;
    if (!both.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A recording of `seconds` of a carrier keyed up in steps and a reflected
// power that rises with it, for the replay; its frames end now.
QString WriteRecording(const QString& path, int seconds) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("# merlow raw recording v1\ntime_ms,fwd_adc,ref_adc\n");
    constexpr int kFrameMs = 50;
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - seconds * 1000LL;
    for (int i = 0; i < seconds * 1000 / kFrameMs; ++i) {
        const int fwd = 300 + 100 * (i * kFrameMs / 4000 % 6) + i % 3;
        file.write(QByteArray::number(start + i * kFrameMs) + ',' + QByteArray::number(fwd) + ',' +
                   QByteArray::number(fwd / 4 + i % 2) + '\n');
    }
    return path;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    UiFixture ui;
    // The export window shows the home folder: the script gives a fresh one.
    const QString counts = ui.Dir.filePath("counts");
    SimProcess sim({"--fwd", "fixed:640", "--ref", "fixed:150", "--count-file", counts});
    ui.ChangeStoredSettings([&](ProgramSettings& s) {
        s.comport = sim.DevicePath();
        s.fwdcalfile = DataFolder() + "Caldata/Dalmo_default.fwd";
        s.refcalfile = DataFolder() + "Caldata/Dalmo_default.ref";
        s.Bench.HistoryMinutes = 1;
    });

    MainWindow main(ui.Store(), ui.Boxes());
    main.show();
    WaitUntil([&] { return main.findChild<QLabel*>("RzStatusPane_left")->text() == "Vantor data ok"; }, 5000);
    Save(main, out, "main-window.png");

    // A log being written: its file and size on the status bar.
    static_cast<void>(CreateFolder(UserDataFolder()));
    auto* log = main.findChild<readings::LogControl*>();
    log->Start(UserDataFolder() + "readings-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + ".csv");
    WaitUntil([] { return false; }, 2500);
    Save(main, out, "main-window-log.png");
    log->Stop();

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

    OnNextModal([&](QWidget* dialog) {
        dialog->findChild<QCheckBox*>("PublishOn")->setChecked(true);
        dialog->findChild<QLineEdit*>("PublishUrl")->setText("mqtt://bench@broker.lan/station/tx1");
        dialog->findChild<QSpinBox*>("PublishRate")->setValue(5);
        Save(*dialog, out, "publish-dialog.png");
        static_cast<QDialog*>(dialog)->reject(); // nothing to connect to
    });
    main.findChild<QAction*>("Menu_Publishing")->trigger();

    link::PortDialog ports(main.Settings().comport, &main);
    ports.SelectCurrentPort();
    ports.show();
    Save(ports, out, "port-dialog.png");
    ports.hide();

    OnNextModal([&](QWidget* about) { // Help ▸ About, as a user opens it
        Save(*about, out, "about.png");
        about->close();
    });
    main.findChild<QAction*>("About1")->trigger();

    // The topic Help opens, with its picture, and the contents.
    main.Help().ShowContext(2000);
    main.Help().Viewer()->ToggleNavigation();
    Save(*main.Help().Viewer(), out, "help-viewer.png");
    main.Help().Close();

    calibration::CalibrationEditor editor(
        main, calibration::CalDirection::Forward,
        {main.Settings().fwdcalfile, main.Settings().calformleft, main.Settings().calformtop}, ui.Boxes(), &main,
        {{}, [](const QString&, const QString& start) { return start; }});
    editor.Prepare();
    editor.show();
    editor.findChild<QPushButton*>("RzBitBtn_Open")->click();
    auto* grid = editor.findChild<QTableView*>("dxDBGridCal");
    grid->setCurrentIndex(grid->model()->index(4, 2));
    Save(editor, out, "calibration-editor.png");
    // The reference meter panel after Test, against the meter simulator.
    {
        RefMeterProcess meter({"--count-file", counts});
        auto* panel = editor.findChild<QGroupBox*>("RefMeter");
        panel->findChild<QLineEdit*>("RefMeter_Url")->setText(meter.Url());
        panel->findChild<QPushButton*>("RefMeter_Test")->click();
        auto* status = panel->findChild<QLabel*>("RefMeter_Status");
        WaitUntil([&] { return status->text().contains("RefMeterSim"); }, 5000);
        Save(*panel, out, "reference-meter.png");
    }
    editor.hide();

    SummaryEditorSettings summary;
    summary.Place = QRect(30, 30, 750, 530);
    summary.TempFile = ui.Dir.filePath("DATA_120000000.RTF");
    summary.Forward = main.ForwardCalibration();
    summary.Reflected = main.ReflectedCalibration();
    summary.Print = main.Settings().SummaryPrint;
    SummaryEditor summaryEditor(summary, main.Help(), ui.Boxes(), &main);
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

    // Two bands' calibration sets, both selected: their curves on one plot.
    {
        calibration::CalibrationSets sets(calibration::CalibrationSets::UserFolder());
        CalibrationRecord fwd40 = main.ForwardCalibration(), ref40 = main.ReflectedCalibration();
        for (CalPoint& p : fwd40.Points)
            p.Watts = p.Watts * 9 / 10;
        SetCommentText(fwd40, "Dummy load, 40 m, 2026-12-01");
        SetCommentText(ref40, "Dummy load, 40 m, 2026-12-01");
        static_cast<void>(sets.Add({"20 m", 14.0e6, 14.35e6, main.ForwardCalibration(), main.ReflectedCalibration(),
                                    "dipole", {}}));
        static_cast<void>(sets.Add({"40 m", 7.0e6, 7.2e6, fwd40, ref40, "dipole", {}}));
        calibration::SetsWindowHost host;
        calibration::CalibrationSetsWindow setsWindow(calibration::CalibrationSets::UserFolder(), host, ui.Boxes(),
                                                      &main);
        setsWindow.show();
        auto* table = setsWindow.findChild<QTableWidget*>("SetsTable");
        table->setSelectionMode(QAbstractItemView::MultiSelection);
        table->selectRow(0);
        table->selectRow(1);
        WaitUntil([] { return false; }, 300);
        Save(setsWindow, out, "calibration-sets.png");
    }

    // The radio on 20 m through rigctld (Hamlib's dummy rig), where installed:
    // the status bar names the frequency and the set in use.
    if (const QString rigctld = QStandardPaths::findExecutable("rigctld"); !rigctld.isEmpty()) {
        QProcess radio;
        radio.start(rigctld, {"-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", "45321"});
        WaitUntil([] {
            QTcpSocket probe;
            probe.connectToHost("127.0.0.1", 45321);
            return probe.waitForConnected(100);
        }, 5000);
        QProcess::execute(QStandardPaths::findExecutable("rigctl"),
                          {"-m", "2", "-r", "127.0.0.1:45321", "F", "14205000"});
        OnNextModal([](QWidget* dialog) {
            dialog->findChild<QRadioButton*>("RadioRigctld")->setChecked(true);
            dialog->findChild<QLineEdit*>("RadioWhere")->setText("127.0.0.1:45321");
            static_cast<QDialog*>(dialog)->accept();
        });
        main.findChild<QAction*>("Menu_Radio")->trigger();
        WaitUntil([&] { return main.findChild<QLabel*>("RadioStatus")->text().contains("20 m"); }, 5000);
        WaitUntil([] { return false; }, 500);
        Save(main, out, "main-window-radio.png");
        OnNextModal([](QWidget* dialog) {
            dialog->findChild<QRadioButton*>("RadioOff")->setChecked(true);
            static_cast<QDialog*>(dialog)->accept();
        });
        main.findChild<QAction*>("Menu_Radio")->trigger();
        radio.kill();
        radio.waitForFinished(3000);
    }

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
    history->hide();

    // Last: a replay holds the live readings back. Its window beside the
    // main window, a few seconds in, the alarm back at its usual threshold
    // and acknowledged.
    OnNextModal([&](QWidget* setup) {
        setup->findChild<QDoubleSpinBox*>("BenchAlarmSwr")->setValue(3.0);
        static_cast<QDialog*>(setup)->accept();
    });
    main.findChild<QAction*>("Menu_AlarmDisplay")->trigger();
    emit main.findChild<readings::AlarmStrip*>()->Acknowledged();
    auto* replay = main.findChild<readings::ReplayControl*>();
    replay->Open(WriteRecording(ui.Dir.filePath("session.csv"), 30));
    WaitUntil([] { return false; }, 5000);
    SaveSideBySide(main, *replay->Bar(), out, "replay.png");
    replay->Stop();
    return 0;
}
