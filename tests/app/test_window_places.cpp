// Where the dialogs appear, and start-up steps whose failure must show.
#include "app/About.h"
#include "app/WindowClass.h"
#include "app/MainWindow.h"
#include "base/ProgramFolders.h"
#include "link/PortDialog.h"
#include "config/ProgramSettings.h"
#include "tests/support/UiHelpers.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace merlow;
using namespace merlow::app;
using namespace merlow::config;

TEST(WindowPlaces, AboutBoxAndPortDialogAreCentredOnTheScreen) {
    UiFixture ui;
    ui.ChangeStoredSettings([](ProgramSettings& s) { s.comport = "COM1"; });
    MainWindow w(ui.Store(), ui.Boxes());
    w.show();
    w.move(30, 30);
    ASSERT_TRUE(WaitUntil([&] { return w.pos() == QPoint(30, 30); }, 2000));
    const QPoint centre = w.screen()->geometry().center();
    for (int which = 0; which < 2; ++which) {
        QPoint shownAt;
        QString caption;
        OnNextModal([&](QWidget* dialog) {
            shownAt = dialog->frameGeometry().center();
            caption = dialog->windowTitle();
            dialog->close();
        });
        if (which == 0) {
            w.findChild<QAction*>("About1")->trigger();
            EXPECT_EQ(caption, "About Merlow");
        } else {
            link::PortDialog dialog(w.Settings().comport, &w);
            dialog.exec();
            EXPECT_EQ(caption, " MERLOW  -  select COM port ");
        }
        EXPECT_LE((shownAt - centre).manhattanLength(), 2) << which << ": at " << shownAt.x() << "," << shownAt.y();
    }
    w.close();
}

// Stored values the store's text form must quote or escape are as they were
// after the program has run and stored its place on the way out.
TEST(WindowPlaces, AwkwardStoredValuesSurviveTheProgram) {
    UiFixture ui;
    const QString values[] = {"C:\\data\\", "a;b \"c", "Zürich ☃"};
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        ui.ChangeStoredSettings([&](ProgramSettings& s) {
            s.comport = s.fwdcalfile = s.refcalfile = value;
            s.SummaryExport.Before = s.SummaryExport.After = value;
            s.SummaryPrint.PrinterPage.PageHeader.Font.Name = value;
        });
        ProgramSettings expected = ui.StoredSettings();
        {
            MainWindow w(ui.Store(), ui.Boxes());
            w.show();
            WaitUntil([&] { return !ui.Messages.isEmpty(); }, 3000); // the port does not open
            w.move(40, 50);
            WaitUntil([&] { return w.pos() == QPoint(40, 50); }, 2000);
            expected.mainformleft = w.x();
            expected.mainformtop = w.y();
            w.close();
        }
        EXPECT_EQ(ui.StoredSettings(), expected);
        ui.Messages.clear();
    }
}

// A window manager cuts a caption wider than the window ("MERLO... M port").
TEST(WindowPlaces, PortDialogIsWideEnoughForItsCaption) {
    UiFixture ui;
    link::PortDialog dialog(QStringLiteral("COM1"));
    dialog.show();
    QFont bold = dialog.font();
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
    EXPECT_GE(dialog.width(), caption + 64) << "room for the caption and the title bar's close button";
    EXPECT_GE(dialog.width(), 232);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "still of fixed size";
}

TEST(StartUpChecks, ATemporaryFolderThatCannotBeMadeIsReported) {
    UiFixture ui;
    ui.ChangeStoredSettings([](ProgramSettings& s) { s.comport = "COM1"; });
    ScopedEnv cache("XDG_CACHE_HOME", QFile::encodeName(ui.Dir.path()));
    // A file where the program's cache folder should be.
    QFile blocker(ui.Dir.filePath(QCoreApplication::applicationName()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MainWindow w(ui.Store(), ui.Boxes());
    w.show(); // the start-up makes the folder
    ASSERT_TRUE(WaitUntil([&] { return !ui.Messages.isEmpty(); }, 3000));
    EXPECT_TRUE(ui.Messages[0].startsWith(TempFolderFailedText(TempFolderLocation(), QString())))
        << ui.Messages[0].toStdString();
    EXPECT_TRUE(w.SummaryTempFile().startsWith(ui.Dir.path()));
    EXPECT_FALSE(w.SummaryTempFile().isEmpty()) << "named all the same";

    // An update would download into it: said before any update window opens.
    ui.Messages.clear();
    bool windowOpened = false;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            windowOpened = true;
            modal->close();
        }
    });
    closer.start();
    w.findChild<QAction*>("Internetupdates1")->trigger();
    closer.stop();
    EXPECT_FALSE(windowOpened);
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_TRUE(ui.Messages[0].startsWith(TempFolderFailedText(TempFolderLocation(), QString())))
        << ui.Messages[0].toStdString();

    // The next start, with the way clear, makes it.
    QFile::remove(blocker.fileName());
    ui.Messages.clear();
    MainWindow next(ui.Store(), ui.Boxes());
    next.show();
    ASSERT_TRUE(WaitUntil([&] { return !next.SummaryTempFile().isEmpty(); }, 3000));
    EXPECT_FALSE(ui.Messages.contains(TempFolderFailedText(TempFolderLocation(), QString())));
    const QString folder = QFileInfo(next.SummaryTempFile()).path();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(CreateFolder(folder)) << "an existing folder is fine";
}

// Started without HOME (a service, cron, "env -i"), the temporary folder
// was looked for under "/", and start-up reported that it could not be made.
TEST(StartUpChecks, WithoutHomeThePasswordDatabaseNamesIt) {
    UiFixture ui;
    const QByteArray home = qgetenv("HOME");
    ScopedEnv cache("XDG_CACHE_HOME", QByteArray());
    qunsetenv("HOME");
    TakeHomeFromPasswordDatabase();
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(qgetenv("HOME"), QByteArray(user->pw_dir));
    EXPECT_TRUE(TempFolderLocation().startsWith(QFile::decodeName(user->pw_dir) + "/.cache/"))
        << TempFolderLocation().toStdString();

    qputenv("HOME", "/elsewhere");
    TakeHomeFromPasswordDatabase();
    EXPECT_EQ(qgetenv("HOME"), "/elsewhere") << "a HOME that is set stays";
    qputenv("HOME", home);
}

TEST(StartUpChecks, ASocketThatCannotListenSaysWhy) {
    QWidget main;
    EXPECT_EQ(ListenAsInstance(&main, "TfrmTest", QStringLiteral(" TEST")), QString());
    // A name longer than a socket address can hold.
    EXPECT_FALSE(ListenAsInstance(&main, "TfrmTest", QLatin1Char(' ') + QString(200, QLatin1Char('X'))).isEmpty());
}
