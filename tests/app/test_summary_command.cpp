// The main window's summary command: a fresh editor each time, built from the
// calibrations in use, its place stored when it closes.
#include "app/MainWindow.h"
#include "base/ProgramFolders.h"
#include "config/ProgramSettings.h"
#include "summary/SummaryEditor.h"
#include "tests/support/PtyPair.h"
#include "tests/support/UiHelpers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::app;
using namespace merlow::config;
using namespace merlow::printing;
using namespace merlow::summary;

TEST(SummaryCommand, OpensAFreshEditorAndStoresItsPlace) {
    UiFixture ui;
    // Set before the window starts up, because the summary's temporary file is named from the
    // cache folder. It then lies in the fixture's own folder.
    ScopedEnv cache("XDG_CACHE_HOME", QFile::encodeName(ui.Dir.path()));
    PtyPair pty;
    ui.ChangeStoredSettings([&](ProgramSettings& s) {
        s.comport = pty.SlavePath();
        s.fwdcalfile = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.fwd");
        s.refcalfile = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.ref");
    });
    MainWindow w(ui.Store(), ui.Boxes());
    w.show(); // the start-up names the summary's temporary file
    ASSERT_TRUE(WaitUntil([&] { return !w.SummaryTempFile().isEmpty(); }, 3000));
    ASSERT_TRUE(w.SummaryTempFile().startsWith(ui.Dir.path()));
    // A QPointer turns null when its object is destroyed, which lets the end of the test ask about
    // editors that are gone.
    QList<QPointer<SummaryEditor>> opened;
    for (int run = 0; run < 2; ++run) {
        QString text;
        // The handler runs while trigger() is still waiting for the editor, so the text has to be
        // copied out here; the editor does not outlive the command.
        OnNextModal([&](QWidget* dialog) {
            auto* editor = qobject_cast<SummaryEditor*>(dialog);
            ASSERT_NE(editor, nullptr);
            opened << editor;
            text = editor->Editor->toPlainText();
            editor->move(60 + run, 70);
            editor->resize(700, 500);
            editor->close();
        });
        w.findChild<QAction*>("Menu_CalSummary")->trigger();
        EXPECT_TRUE(text.contains("MERLOW calibration summary"));
        // The temporary file must not remain once the editor has closed.
        EXPECT_FALSE(QFile::exists(w.SummaryTempFile()));
        EXPECT_EQ(w.Settings().summformwidth, 700);
        EXPECT_EQ(w.Settings().summformheight, 500);
        // Settings() shows only what the window holds in memory, so the store's file is read as
        // well to prove the size was written.
        QFile store(ui.StorePath());
        ASSERT_TRUE(store.open(QIODevice::ReadOnly));
        EXPECT_TRUE(store.readAll().contains("summformwidth=700"));
    }
    // Proves that the handler met an editor in both runs; without two entries the indexes below
    // would be out of range.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].isNull() && opened[1].isNull()) << "each editor is destroyed when it closes";
    EXPECT_TRUE(ui.Messages.isEmpty()) << ui.Messages.join('\n').toStdString();
}

// What the editor hands back as kept (the export window's Save, Yes after the
// print preview) is stored when it closes; nothing else of it is.
TEST(SummaryCommand, StoresWhatTheEditorKept) {
    UiFixture ui;
    MainWindow w(ui.Store(), ui.Boxes());
    // The run that keeps nothing comes first, while the store still has its defaults. After the
    // other run they would be overwritten.
    for (const bool keep : {false, true}) {
        OnNextModal([&](QWidget* dialog) {
            auto* editor = qobject_cast<SummaryEditor*>(dialog);
            ASSERT_NE(editor, nullptr);
            if (keep) {
                // Starting from the stored settings leaves the scale as the one value that
                // differs.
                ReportSettings print = ui.StoredSettings().SummaryPrint;
                print.PrinterPage.Scale = ScaleMode::Adjust;
                editor->KeptPrintSettings = print;
                editor->KeptExportSettings = ExportSettings{"/srv/reports", "station4.rtf", "lowriter", ""};
            }
            editor->close();
        });
        w.findChild<QAction*>("Menu_CalSummary")->trigger();
        // Read from the store again after the editor has closed, so the checks see what was saved.
        const ProgramSettings stored = ui.StoredSettings();
        EXPECT_EQ(stored.SummaryPrint.PrinterPage.Scale, keep ? ScaleMode::Adjust : ScaleMode::Fit) << keep;
        // Without a kept export the folder is still the default, the home folder with a slash at
        // its end.
        EXPECT_EQ(stored.SummaryExport.Folder, keep ? "/srv/reports" : QDir::homePath() + "/") << keep;
        // The window's own copy must follow the store.
        EXPECT_EQ(w.Settings().SummaryExport.Before, keep ? "lowriter" : "") << keep;
    }
}
