// The main window's summary command: a fresh editor each time, built from the
// calibrations in use, its place stored when it closes.
#include "app/UfrmMain.h"
#include "base/UGlobals.h"
#include "settings/UIniData.h"
#include "summary/SummaryEditor.h"
#include "tests/support/UiHelpers.h"

#include <QFile>
#include <QPointer>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::summary;

TEST(SummaryCommand, OpensAFreshEditorAndStoresItsPlace) {
    UiFixture ui;
    IniData.comport = "COM1";
    IniData.fwdcalfile = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.fwd");
    IniData.refcalfile = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.ref");
    WriteIniData();
    TfrmMain w;
    SummaryTempFile = ui.Dir.filePath("DATA_101010000.RTF");
    QList<QPointer<SummaryEditor>> opened;
    for (int run = 0; run < 2; ++run) {
        QString text;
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
        EXPECT_FALSE(QFile::exists(SummaryTempFile));
        EXPECT_EQ(IniData.summformwidth, 700);
        EXPECT_EQ(IniData.summformheight, 500);
        QFile store(ui.StorePath());
        ASSERT_TRUE(store.open(QIODevice::ReadOnly));
        EXPECT_TRUE(store.readAll().contains("summformwidth=700"));
    }
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].isNull() && opened[1].isNull()) << "each editor is destroyed when it closes";
    EXPECT_TRUE(ui.Messages.isEmpty()) << ui.Messages.join('\n').toStdString();
}
