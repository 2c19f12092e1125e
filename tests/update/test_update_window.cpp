// The update window offscreen against a real FTP server on 127.0.0.1, and
// the main window's command that opens it.
#include "app/MainWindow.h"
#include "base/ProgramFolders.h"
#include "help/HelpViewer.h"
#include "help/HtmlHelp.h"
#include "config/ProgramSettings.h"
#include "tests/support/FtpServer.h"
#include "tests/support/PtyPair.h"
#include "tests/support/UiHelpers.h"
#include "tests/update/UpdateFixtures.h"
#include "update/UpdateWindow.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::update;
using namespace merlow::app;
using namespace merlow::config;
using State = UpdateFlow::State;

namespace {

// A served update folder, the machine-wide key pointing at it, the
// services and the window, in one fresh set per test. The program's end is
// counted by the services.
struct WindowSite {
    // The window is the last member built, when the key file has no content yet. Its host, port
    // and login come from the running server, so the body writes the key first and only then
    // prepares the window, which takes its installed version text from that file.
    explicit WindowSite(const FtpServer::Options& options = {})
        : server(options), seams(options.password), help(nullptr), window(temp.path(), seams.Services(key.FilePath()), help, messages.Handler()) {
        key.Write("[ftpupdate]\nftphost=" + server.HostAndPort().toUtf8() + "\nftplogin=" + options.user.toUtf8() +
                  "\nlocalversion=1,1,1,0\nlocaldescription=Installed 1.1.1\n");
        window.PrepareUpdate();
        window.show();
    }
    // Runs before the members go, so the recorded messages can still be read. Any test that uses
    // this fixture thereby also checks that the login password reached no message.
    ~WindowSite() {
        for (const QString& text : messages.Texts)
            EXPECT_FALSE(text.contains(server.Settings().password)) << text.toStdString();
    }
    // The section header is added here, so callers pass just key=value lines, each closed by a
    // line feed.
    void PutInfo(const QByteArray& lines) { server.Put("update/merlow_update.inf", "[AppUpdate]\n" + lines); }
    // The installer needs its signature file beside it on the server, under the same name with
    // .sig added.
    void PutInstaller(qint64 size) {
        server.Put("update/merlowsetup.exe", TestInstaller(size));
        server.Put("update/merlowsetup.exe.sig", QByteArray(64, 'S'));
    }
    // True means only that the look ended before the wait ran out, not that it found anything: a
    // look for a missing information file gives true as well. Tests check the state, the messages
    // or the controls afterwards.
    bool Look() {
        Button("RzBitBtn_LookForUpdate")->click();
        return WaitUntil([this] { return window.Flow().CurrentState() != State::Looking; });
    }
    // The controls are found by object name. An unknown name gives null, which Text and Shown
    // would dereference, so a control renamed in the window must be renamed in these tests too.
    QLabel* Label(const char* name) { return window.findChild<QLabel*>(name); }
    QString Text(const char* name) { return Label(name)->text(); }
    QPushButton* Button(const char* name) { return window.findChild<QPushButton*>(name); }
    // A child widget counts as visible only while its window is shown, which is why the
    // constructor calls show().
    bool Shown(const char* name) { return window.findChild<QWidget*>(name)->isVisible(); }
    QProgressBar* Bar() { return window.findChild<QProgressBar*>("RzPB_App"); }

    // The declaration order matters: the window is built from the folder, services, help and
    // message handler above it, so it must come last, and it is then destroyed first.
    FtpServer server;
    UpdateKeyDir key;
    QTemporaryDir temp;
    UpdateSeams seams;
    MessageRecorder messages;
    help::HtmlHelp help;
    UpdateWindow window;
};

} // namespace

TEST(UpdateWindow, ControlsAndTextsWhenPrepared) {
    WindowSite site;
    EXPECT_EQ(site.window.windowTitle(), " TOLVEX / MERLOW internet updates");
    EXPECT_EQ(site.window.size(), QSize(602, 378));
    const std::pair<const char*, QString> buttons[] = {
        {"RzBitBtn_LookForUpdate", "Look for updates"}, {"RzBitBtn_Help", "Help"},
        {"RzBitBtn1", "Exit"}, {"RzBitBtn_GetUpdateApp", "Get program update"},
        {"RzBitBtn_CancelApp", "Cancel download"}};
    for (const auto& [name, text] : buttons)
        EXPECT_EQ(site.Button(name)->text(), text) << name;
    EXPECT_EQ(site.Text("RzLabel_Looking"), "Looking for update information file on FTP server...");
    EXPECT_EQ(site.Text("RzLabel1"), "Program update");
    EXPECT_EQ(site.Text("RzLabel3"), "Version currently installed:");
    EXPECT_EQ(site.Text("RzLabel4"), "Latest version on " + UpdateSiteWebAddress());
    EXPECT_EQ(site.Text("RzLabel_AppLocalVersion"), "Installed 1.1.1");
    EXPECT_EQ(site.Text("RzLabel_BytesApp"), "");
    // These four belong to a running look, a found update or a download, so none of them may show
    // yet.
    for (const char* hidden : {"RzLabel_Looking", "RzBitBtn_GetUpdateApp", "RzBitBtn_CancelApp", "RzPB_App"})
        EXPECT_FALSE(site.Shown(hidden)) << hidden;
    EXPECT_TRUE(site.Button("RzBitBtn_LookForUpdate")->isEnabled());

    site.Button("RzBitBtn_Help")->click();
    ASSERT_NE(site.help.Viewer(), nullptr);
    EXPECT_TRUE(site.help.ChmFile().endsWith("/Merlow.chm"));
    EXPECT_EQ(site.help.Viewer()->CurrentTopic(), "/update.htm");
    site.help.Close();
}

// The looking label shows its whole text, and a server's very long texts
// are cut to a bound instead of widening or freezing the window.
TEST(UpdateWindow, LabelsShowTheirTextWithinTheWindow) {
    WindowSite site;
    site.PutInfo("newversion=2,0,0,0\ndescription=" + QByteArray(12000, 'd') + "\nmsga=" + QByteArray(3000, 'a') +
                 "\nactionmsg=" + QByteArray(600, 'x') + "\n");
    // Clicked directly and not through Look(), which returns only once the look is over: the label
    // can be measured only while the look still runs.
    site.Button("RzBitBtn_LookForUpdate")->click();
    QLabel* looking = site.Label("RzLabel_Looking");
    ASSERT_TRUE(looking->isVisible());
    // The label must be at least as wide as its text drawn in its own font, or the end would be
    // clipped. The next check maps its right edge into window coordinates, so that widening the
    // label cannot push it out of the window.
    EXPECT_GE(looking->contentsRect().width(), looking->fontMetrics().horizontalAdvance(looking->text()));
    EXPECT_LE(looking->mapTo(&site.window, QPoint(looking->width(), 0)).x(), site.window.width());
    ASSERT_TRUE(WaitUntil([&] { return site.window.Flow().CurrentState() != State::Looking; }));
    ASSERT_EQ(site.window.Flow().CurrentState(), State::Looked);
    // The cut belongs to the display alone: the flow keeps the 12000 characters, so code that
    // reads Info() gets the full text.
    EXPECT_EQ(site.window.Flow().Info().description.size(), 12000) << "read whole, shown bounded";
    // The texts sent are 12000, 3000 and 600 characters long, all above the bound of 300, so each
    // label must end in the ellipsis that marks a cut.
    for (const char* name : {"RzLabel_AppNewVersion", "RzLabel_AppReport2", "RzLabel_AppActionMsg"}) {
        SCOPED_TRACE(name);
        EXPECT_LE(site.Text(name).size(), 300);
        EXPECT_TRUE(site.Text(name).endsWith(QChar(0x2026)));
    }
    EXPECT_EQ(site.window.size(), QSize(602, 378));
    EXPECT_TRUE(site.Button("RzBitBtn_GetUpdateApp")->isVisible());
}

// Server texts carry markup and a link: they show literally.
TEST(UpdateWindow, StatesAfterALookWithNewerAndEqualVersions) {
    // The fixture's key has localversion 1,1,1,0, so 2,0,0,0 is the newer case and 1,1,1,0 the
    // equal one.
    struct Case {
        QByteArray newversion;
        QString report1;
    };
    // A newer release leaves the two version lines out.
    const Case cases[] = {{"2,0,0,0", ""},
                          {"1,1,1,0", kLatestInstalledText + "\n\r" + kBetaTestText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newversion.toStdString());
        // A fresh window for each case, so that no label text or message of the first can satisfy
        // a check of the second.
        WindowSite site;
        site.PutInfo("newversion=" + c.newversion + "\ndescription=<b>x</b>\nversionmsg1=Version 2 <i>now</i>\n"
                     "msga=<a href=\"http://example.com/\">site</a>\nactionmsg=<font color=green>go</font>\n");
        site.Button("RzBitBtn_LookForUpdate")->click();
        EXPECT_TRUE(site.Shown("RzLabel_Looking"));
        EXPECT_FALSE(site.Button("RzBitBtn_LookForUpdate")->isEnabled());
        ASSERT_TRUE(WaitUntil([&] { return site.window.Flow().CurrentState() != State::Looking; }));

        EXPECT_EQ(site.window.Flow().CurrentState(), State::Looked);
        EXPECT_TRUE(site.messages.Texts.isEmpty()) << site.messages.Texts.join('|').toStdString();
        EXPECT_FALSE(site.Shown("RzLabel_Looking"));
        EXPECT_TRUE(site.Button("RzBitBtn_LookForUpdate")->isEnabled());
        EXPECT_TRUE(site.Shown("RzBitBtn_GetUpdateApp")) << "whatever the versions";
        EXPECT_FALSE(site.Shown("RzBitBtn_CancelApp"));
        EXPECT_FALSE(site.Shown("RzPB_App"));
        EXPECT_EQ(site.Text("RzLabel_AppNewVersion"), "<b>x</b>");
        // The versionmsg1 line sent above is expected in neither case: the label is empty for a
        // newer release and holds the program's own two lines for an equal one.
        EXPECT_EQ(site.Text("RzLabel_AppReport1"), c.report1);
        EXPECT_EQ(site.Text("RzLabel_AppReport2"), "<a href=\"http://example.com/\">site</a>");
        EXPECT_EQ(site.Text("RzLabel_AppActionMsg"), "<font color=green>go</font>");
        // Every label is checked, not just those filled above, because Qt's default text format
        // would guess rich text from the tags and render them.
        for (QLabel* label : site.window.findChildren<QLabel*>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            EXPECT_FALSE(label->openExternalLinks()) << label->objectName().toStdString();
        }
    }
}

TEST(UpdateWindow, MissingInformationFileReturnsToPrepared) {
    WindowSite site;
    // No information file was put on the server. The look still ends, so this passes, and the
    // failure shows in the message, which names the local Update.inf in the download folder.
    ASSERT_TRUE(site.Look());
    EXPECT_EQ(site.messages.Texts, QStringList{ControlFileMissingText(QDir(site.temp.path()).filePath("Update.inf"))});
    EXPECT_FALSE(site.Shown("RzLabel_Looking"));
    EXPECT_FALSE(site.Shown("RzBitBtn_GetUpdateApp"));
    EXPECT_TRUE(site.Button("RzBitBtn_LookForUpdate")->isEnabled());
}

// "Connecting..." in bold until bytes arrive, then the byte count and the
// bar; past 6000000 bytes the bar stays full and the count passes 5859.
TEST(UpdateWindow, ProgressWhileTheInstallerDownloads) {
    FtpServer::Options paced;
    // At this pace 6900000 bytes take about 4.6 seconds, which leaves time to look at the window
    // early in the transfer and again after 6060000 bytes, with some 840000 still to come.
    paced.bytesPerSecond = 1500000;
    WindowSite site(paced);
    site.PutInfo("newversion=2,0,0,0\n");
    site.PutInstaller(6900000);
    ASSERT_TRUE(site.Look());
    site.Button("RzBitBtn_GetUpdateApp")->click();
    EXPECT_EQ(site.Text("RzLabel_BytesApp"), "Connecting...");
    EXPECT_TRUE(site.Label("RzLabel_BytesApp")->font().bold());
    EXPECT_TRUE(site.Shown("RzBitBtn_CancelApp"));
    EXPECT_TRUE(site.Shown("RzPB_App"));
    EXPECT_EQ(site.Bar()->value(), 0);
    EXPECT_FALSE(site.Shown("RzBitBtn_GetUpdateApp"));
    EXPECT_FALSE(site.Button("RzBitBtn_LookForUpdate")->isEnabled());

    UpdateFlow& flow = site.window.Flow();
    ASSERT_TRUE(WaitUntil([&] { return flow.Transfer().BytesReceived() > 0; }));
    flow.Timer_AppTimer(); // one tick of the 2000 ms timer, without the wait
    // 5859 is 6000000 / 1024 rounded down: the total shown is this fixed size, not the 6900000
    // bytes of the file served.
    const QRegularExpression count(QStringLiteral("^(\\d+) of 5859 kBytes$"));
    QRegularExpressionMatch m = count.match(site.Text("RzLabel_BytesApp"));
    ASSERT_TRUE(m.hasMatch()) << site.Text("RzLabel_BytesApp").toStdString();
    EXPECT_FALSE(site.Label("RzLabel_BytesApp")->font().bold());
    // The bar's percentage is worked out from the count in the label: 1000 kBytes would be 1024000
    // bytes, and 102400000 / 6000000 gives 17.
    EXPECT_EQ(site.Bar()->value(), m.captured(1).toInt() * 1024LL * 100 / 6000000);

    // 6060000 bytes are 101 percent of 6000000 and 5917 kBytes, so both figures are clearly past
    // their limits. Just over 6000000 would not do, as the percentage would still round down to
    // 100 and the count to 5859.
    ASSERT_TRUE(WaitUntil([&] { return flow.Transfer().BytesReceived() >= 6060000; }));
    flow.Timer_AppTimer();
    // The flow's own figure is not limited; it is the bar that stops at 100.
    EXPECT_GT(flow.View().progress, 100);
    EXPECT_EQ(site.Bar()->value(), 100);
    m = count.match(site.Text("RzLabel_BytesApp"));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_GT(m.captured(1).toInt(), 5859);

    ASSERT_TRUE(WaitUntil([&] { return flow.CurrentState() != State::Downloading; }, 60000));
    // The proceed question is the first message, so the download itself completed. Being declined,
    // it leaves the window as it was after the look, with the update on offer again and the
    // program still running.
    EXPECT_EQ(site.messages.Texts.value(0), ProceedQuestion("merlowsetup.exe")) << "declined";
    EXPECT_EQ(site.Text("RzLabel_BytesApp"), "");
    EXPECT_FALSE(site.Shown("RzPB_App"));
    EXPECT_FALSE(site.Shown("RzBitBtn_CancelApp"));
    EXPECT_TRUE(site.Shown("RzBitBtn_GetUpdateApp"));
    EXPECT_TRUE(site.Button("RzBitBtn_LookForUpdate")->isEnabled());
    EXPECT_EQ(site.seams.ProgramEnds(), 0);
}

// The window keeps handling its events during the transfer, so the cancel
// button acts mid-transfer; the program then ends through its seam.
TEST(UpdateWindow, CancelMidTransferEndsTheProgram) {
    FtpServer::Options slow;
    // 6000000 bytes at this pace would take a minute, so the transfer cannot finish before the
    // cancel.
    slow.bytesPerSecond = 100000;
    WindowSite site(slow);
    site.PutInfo("newversion=2,0,0,0\n");
    site.PutInstaller(6000000);
    ASSERT_TRUE(site.Look());
    site.Button("RzBitBtn_GetUpdateApp")->click();
    // The connect event starts the progress timer; bytes flow meanwhile.
    ASSERT_TRUE(WaitUntil([&] {
        return site.window.Flow().Transfer().BytesReceived() > 0 && site.window.Flow().TimerAppActive();
    }));
    ASSERT_TRUE(site.Shown("RzBitBtn_CancelApp"));

    // The cancel is complete when click() returns: the checks below do not wait for anything.
    site.Button("RzBitBtn_CancelApp")->click();
    // The services count the program's end instead of carrying it out, so the test lives on to
    // inspect the window and the folder.
    EXPECT_EQ(site.seams.ProgramEnds(), 1);
    EXPECT_FALSE(site.window.isVisible()) << "the window closes with the program";
    EXPECT_EQ(site.messages.Texts, QStringList{"Download aborted. Merlow will now terminate."});
    EXPECT_EQ(site.messages.Requests[0].icon, MessageIcon::Information);
    EXPECT_EQ(site.Text("RzLabel_AppReport1"), "Download cancelled");
    EXPECT_FALSE(site.window.Flow().Transfer().Running());
    EXPECT_FALSE(QFileInfo::exists(site.temp.filePath("merlowsetup.exe"))) << "no half file";
    EXPECT_TRUE(site.seams.Started().empty());
}

namespace {

// Gives the main window an update key of its own. The test only opens the update window and closes
// it again, without starting a look, so the host named here is not contacted.
struct UpdateCommandTest : testing::Test, UiFixture {
    UpdateCommandTest() {
        key.Write("[ftpupdate]\nftphost=127.0.0.1:1\nlocalversion=1,1,1,0\n");
        ChangeStoredSettings([this](ProgramSettings& s) {
            s.fwdcalfile = Dir.filePath("none.fwd");
            s.refcalfile = Dir.filePath("none.ref");
        });
    }
    UpdateKeyDir key;
};

} // namespace

// Polling stops while the window is open and goes on afterwards only where
// the port is open.
TEST_F(UpdateCommandTest, StopsPollingAndRestartsItOnlyWithThePortOpen) {
    for (const bool portOpens : {true, false}) {
        SCOPED_TRACE(portOpens ? "port open" : "no port");
        PtyPair pty;
        ChangeStoredSettings([&](ProgramSettings& s) { s.comport = portOpens ? pty.SlavePath() : QStringLiteral("COM9"); });
        // The wait below takes any message as the sign that the port did not open, so one left
        // from the first pass would end it at once.
        Messages.clear();
        MainWindowServices services(Store());
        services.update.keyFile = key.FilePath();
        MainWindow w(services, Boxes());
        w.show();
        ASSERT_TRUE(WaitUntil([&] { return w.Serial().PortOpen() || !Messages.isEmpty(); }, 3000));
        ASSERT_EQ(w.Serial().Polling(), portOpens);

        // Starts as true, and the title as empty, so that the checks fail if the dialog never
        // appears.
        bool pollingWhileOpen = true;
        QString title;
        // Must be set up before the command is triggered, because the modal dialog holds trigger()
        // until it is closed. The handler reads what it needs and then clicks Exit, which lets the
        // test go on.
        OnNextModal([&](QWidget* dialog) {
            // The suspension reaches the port's thread after the request.
            WaitUntil([&] { return !w.Serial().Polling(); }, 3000);
            pollingWhileOpen = w.Serial().Polling();
            title = dialog->windowTitle();
            dialog->findChild<QPushButton*>("RzBitBtn1")->click();
        });
        w.findChild<QAction*>("Internetupdates1")->trigger();
        EXPECT_EQ(title, " TOLVEX / MERLOW internet updates");
        EXPECT_FALSE(pollingWhileOpen);
        EXPECT_TRUE(WaitUntil([&] { return w.Serial().Polling() == portOpens; }, 3000));
        if (portOpens) {
            // Polling() tells only the state. Frames sent through the pseudo-terminal and reported
            // on the status pane show that the port is really being read again.
            pty.Send("$$F100R20\r$$F100R20\r");
            EXPECT_TRUE(WaitUntil([&] { return w.findChild<QLabel*>("RzStatusPane_left")->text() == "Vantor data ok"; },
                                  3000));
        }
        w.close();
    }
}
