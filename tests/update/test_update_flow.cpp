// The look and the download against a real FTP server on 127.0.0.1.
#include "tests/update/UpdateSite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace merlow;
using namespace merlow::update;
using State = UpdateFlow::State;

// With nothing put on the server, the look still comes to its end: Look() is true, and the failure
// shows in the state and the messages. The flow is back in Prepared, from where the user can look
// again. The message gives the path of the local copy, not the name of the file on the server.
TEST(UpdateLook, MissingInformationFileNamesTheLocalPath) {
    UpdateSite site;
    ASSERT_TRUE(site.Look());
    EXPECT_EQ(site.flow.CurrentState(), State::Prepared);
    ASSERT_EQ(site.messages.Texts, QStringList{ControlFileMissingText(site.TempFile("Update.inf"))});
    // The comparison above takes its text from ControlFileMissingText, so a changed wording would
    // pass it. These two checks pin the wording itself, and leave out the temporary folder, whose
    // name differs from run to run.
    EXPECT_TRUE(site.messages.Texts[0].startsWith("Failed to find update control file\n\r("));
    EXPECT_TRUE(site.messages.Texts[0].endsWith("/Update.inf)"));
    const UpdateView& v = site.flow.View();
    EXPECT_TRUE(v.lookEnabled);
    EXPECT_FALSE(v.lookingVisible);
    EXPECT_FALSE(v.getVisible);
}

// The keyring answers later: a look asked for meanwhile waits for the
// password and then logs in with it; an answer for a flow that is gone is
// dropped.
TEST(UpdateLook, ALookWaitsForThePasswordThatComesLater) {
    {
        UpdateSite site;
        site.PutInfo("2,0,0,0");
        // The delay has to be in place before PrepareUpdate() asks for the password. The look that
        // follows at once then falls into the 300 ms in which there is no password yet.
        site.seams.SetPasswordDelay(300);
        site.flow.PrepareUpdate();
        site.flow.LookForUpdate();
        EXPECT_EQ(site.flow.CurrentState(), State::Looking);
        // Looking with no transfer running is the waiting itself: the state shows the look at
        // once, but nothing logs in before the password is there.
        EXPECT_FALSE(site.flow.Transfer().Running());
        ASSERT_TRUE(WaitUntil([&] { return site.flow.CurrentState() != State::Looking; }));
        EXPECT_EQ(site.flow.CurrentState(), State::Looked) << site.messages.Texts.join('|').toStdString();
        // This asks for the password once more and leaves the scope before the 300 ms are over, so
        // the flow is destroyed with an answer still on its way.
        site.flow.PrepareUpdate();
    }
    // The condition never holds, so this waits the full 500 ms, longer than the delay of 300 ms.
    // The result is ignored: what counts is that the late answer does no harm.
    WaitUntil([] { return false; }, 500); // the last answer comes meanwhile, to no flow
}

// The comparison of the versions changes the texts, not the offer: with nothing newer on the
// server the report says that the latest version is installed, and the Get button is shown all the
// same.
TEST(UpdateLook, EqualVersionsStillOfferTheDownload) {
    UpdateSite site;
    site.PutInfo("1,1,1,0");
    ASSERT_TRUE(site.Look());
    EXPECT_EQ(site.flow.CurrentState(), State::Looked);
    EXPECT_TRUE(site.messages.Texts.isEmpty());
    const UpdateView& v = site.flow.View();
    EXPECT_TRUE(v.getVisible);
    EXPECT_TRUE(v.lookEnabled);
    EXPECT_EQ(v.labels.AppLocalVersion, "Installed 1.1.1");
    EXPECT_EQ(v.labels.AppNewVersion, "Next");
    EXPECT_EQ(v.labels.AppReport1, kLatestInstalledText + "\n\r" + kBetaTestText);
    EXPECT_FALSE(QFileInfo::exists(site.TempFile("Update.inf"))) << "no copy stays behind";
}

TEST(UpdateLook, WrongPasswordAndNoServerGiveTheConnectionMessage) {
    // The first round leaves the server running and gives the site a password it refuses; the
    // second takes the server away. Both must end in the same text and in Prepared, with another
    // look possible.
    for (const bool stopServer : {false, true}) {
        SCOPED_TRACE(stopServer ? "no server" : "wrong password");
        UpdateSite site({}, stopServer ? QString() : QStringLiteral("not-the-password"));
        site.PutInfo("2,0,0,0");
        // Stopped after the site was built, so the flow holds a real address where nothing listens
        // any more, and HostAndPort() can still give it for the comparison.
        if (stopServer)
            site.server.Stop();
        ASSERT_TRUE(site.Look());
        EXPECT_EQ(site.flow.CurrentState(), State::Prepared);
        // The host that was tried, not the deployment's domain.
        EXPECT_EQ(site.messages.Texts,
                  QStringList{"Failed to connect to ftpupdate folder at " + site.server.HostAndPort()});
        EXPECT_TRUE(site.flow.View().lookEnabled);
    }
}

TEST(UpdateGet, NoServerForTheInstallerKeepsTheDownloadControls) {
    UpdateSite site;
    site.PutInfo("2,0,0,0");
    ASSERT_TRUE(site.Look());
    // Stopped between the two steps: Get needs a look that succeeded, and it is the connection for
    // the installer that has to fail.
    site.server.Stop();
    ASSERT_TRUE(site.Get());
    EXPECT_EQ(site.flow.CurrentState(), State::DownloadFailed);
    EXPECT_EQ(site.messages.Texts, QStringList{ConnectFailedText(site.server.HostAndPort())});
    const UpdateView& v = site.flow.View();
    EXPECT_TRUE(v.lookEnabled);
    // A failed connection leaves the view as the start of the download made it, bold
    // "Connecting..." included. An installer missing on a server that answers clears these
    // controls instead, as the next test shows.
    EXPECT_TRUE(v.cancelVisible);
    EXPECT_TRUE(v.progressVisible);
    EXPECT_EQ(v.bytesText, "Connecting...");
    EXPECT_TRUE(v.bytesBold);
    // The progress timer starts with the connect event, which never came here.
    EXPECT_FALSE(site.flow.TimerAppActive());
}

// The server answers and lacks the file, so the state is DownloadFailed as without a server, but
// the view differs: Get, cancel and progress go, and looking again is what remains.
TEST(UpdateGet, MissingInstallerHidesTheGetButton) {
    UpdateSite site;
    site.PutInfo("2,0,0,0");
    ASSERT_TRUE(site.Look());
    ASSERT_TRUE(site.Get());
    EXPECT_EQ(site.flow.CurrentState(), State::DownloadFailed);
    EXPECT_EQ(site.messages.Texts, QStringList{"Failed to find Install/Update file\n\r(merlowsetup.exe)"});
    const UpdateView& v = site.flow.View();
    EXPECT_FALSE(v.getVisible);
    EXPECT_FALSE(v.cancelVisible);
    EXPECT_FALSE(v.progressVisible);
    EXPECT_TRUE(v.bytesText.isEmpty());
    EXPECT_TRUE(v.lookEnabled);
    // A transfer that found no file must not leave an empty one in its place either.
    EXPECT_FALSE(QFileInfo::exists(site.TempFile("merlowsetup.exe")));
}

// The limit itself still counts as incomplete: 5200000 bytes give the warning, 5200001 bytes give
// the question whether to proceed. Both cases end in NotCompleted, the larger one because the
// question is answered No.
TEST(UpdateGet, SizesAroundTheSmallestCompleteInstaller) {
    struct Case {
        qint64 size;
        bool complete;
    };
    for (const Case c : {Case{5200000, false}, Case{5200001, true}}) {
        SCOPED_TRACE(c.size);
        UpdateSite site;
        site.PutInfo("2,0,0,0");
        site.server.Put("update/merlowsetup.exe", TestInstaller(c.size));
        ASSERT_TRUE(site.Look());
        // A copy, not a reference into the view: the download changes the labels, and they are
        // compared with this state afterwards.
        const UpdateLabels looked = site.flow.View().labels;
        ASSERT_TRUE(site.Get()); // the question is answered No
        EXPECT_EQ(site.flow.CurrentState(), State::NotCompleted);
        EXPECT_EQ(site.flow.InstallerBytes(), c.size);
        EXPECT_EQ(site.messages.Texts, QStringList{c.complete ? ProceedQuestion("merlowsetup.exe")
                                                                : QString("Update file download incomplete ?")});
        if (c.complete) {
            EXPECT_EQ(site.messages.Texts[0], "merlowsetup.exe  update program loaded\n\rDo you wish to process "
                                                "with the update ? (MERLOW will terminate)");
            EXPECT_EQ(site.flow.View().labels, looked) << "declining shows the information again";
        } else {
            // After the warning the information is not put back, so the report stays empty; it
            // returns when a complete installer is declined.
            EXPECT_EQ(site.flow.View().labels.AppReport1, "");
        }
        const UpdateView& v = site.flow.View();
        EXPECT_TRUE(v.getVisible);
        EXPECT_TRUE(v.lookEnabled);
        EXPECT_FALSE(v.cancelVisible);
        EXPECT_FALSE(v.progressVisible);
        // Nothing is started in either case: the short file does not get as far as the question,
        // and the complete one is declined.
        EXPECT_TRUE(site.seams.Started().empty());
        EXPECT_EQ(QFileInfo(site.TempFile("merlowsetup.exe")).size(), c.size) << "the download stays";

        // The next download deletes the earlier file first.
        site.server.Remove("update/merlowsetup.exe");
        // The server no longer has the installer, so a file found after this get could only be the
        // earlier one. That it is gone shows that it is deleted before the transfer, not replaced
        // by its result.
        ASSERT_TRUE(site.Get());
        EXPECT_EQ(site.flow.CurrentState(), State::DownloadFailed);
        EXPECT_FALSE(QFileInfo::exists(site.TempFile("merlowsetup.exe")));
    }
}

// The percentage is taken from a fixed expected size and is not capped. The 6500000 bytes are 6347
// kB against the expected 5859 kB, so the progress ends at about 108.
TEST(UpdateGet, ProgressPassesOneHundredForALargerInstaller) {
    UpdateSite site;
    site.PutInfo("2,0,0,0");
    site.server.Put("update/merlowsetup.exe", TestInstaller(6500000));
    ASSERT_TRUE(site.Look());
    EXPECT_EQ(site.flow.View().bytesText, "");
    UpdateView seen;
    // The view has to be caught while the transfer runs, as its end changes the controls. The
    // empty text in seen lets the first report beyond the expected size through and keeps later
    // ones from overwriting it. The timer's slot is called by hand because the tick, not this
    // signal, brings the figures into the view.
    QObject::connect(&site.flow.Transfer(), &FtpTransfer::progress, &site.flow, [&](qint64 b) {
        if (b > kExpectedInstallerSize && seen.bytesText.isEmpty()) {
            site.flow.Timer_AppTimer(); // as the window's timer would
            seen = site.flow.View();
        }
    });
    site.flow.GetUpdate();
    EXPECT_EQ(site.flow.View().bytesText, "Connecting...");
    EXPECT_TRUE(site.flow.View().bytesBold);
    ASSERT_TRUE(WaitUntil([&] { return site.flow.CurrentState() != State::Downloading; }));
    EXPECT_GT(seen.progress, 100);
    EXPECT_FALSE(seen.bytesBold);
    // The first word is the number of kilobytes received. It passes 5859 while the number after
    // "of" stays at the expected size and does not follow the real one.
    const int kbytes = seen.bytesText.section(' ', 0, 0).toInt();
    EXPECT_GT(kbytes, 5859);
    EXPECT_TRUE(seen.bytesText.endsWith(" of 5859 kBytes")) << seen.bytesText.toStdString();
    // A kilobyte is 1024 bytes here: 1048576 / 1024 = 1024.
    EXPECT_EQ(BytesText(1024 * 1024), "1024 of 5859 kBytes");
}

TEST(UpdateGet, CancelEndsTheTransferAndTheProgram) {
    FtpServer::Options slow;
    // At this rate the 6000000 bytes would take about a minute, so the cancel falls into the
    // middle of the transfer.
    slow.bytesPerSecond = 100000;
    UpdateSite site(slow);
    site.PutInfo("2,0,0,0");
    const QByteArray installer = TestInstaller(6000000);
    site.server.Put("update/merlowsetup.exe", installer);
    // A signature is on offer too, so a flow that went on after the cancel would not stop merely
    // because this file is missing.
    site.server.Put("update/merlowsetup.exe.sig", QByteArray(64, 'S'));
    ASSERT_TRUE(site.Look());
    int terminations = 0;
    // The flow asks for the end of the program by a signal and does not end the process itself, so
    // the test can count the requests.
    QObject::connect(&site.flow, &UpdateFlow::terminateRequested, [&] { ++terminations; });
    site.flow.GetUpdate();
    // The connect event starts the progress timer before any byte arrives.
    ASSERT_TRUE(WaitUntil([&] { return site.flow.Transfer().BytesReceived() > 0 && site.flow.TimerAppActive(); }));
    site.flow.CancelDownload();
    // Checked without waiting: the request, the message and the final state must all be there when
    // CancelDownload() returns.
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(site.flow.CurrentState(), State::Cancelled);
    EXPECT_EQ(site.messages.Texts, QStringList{"Download aborted. Merlow will now terminate."});
    EXPECT_EQ(site.messages.Requests[0].icon, MessageIcon::Information);
    EXPECT_EQ(site.flow.View().labels.AppReport1, "Download cancelled");
    EXPECT_TRUE(site.flow.Info().cancelled);
    EXPECT_FALSE(site.flow.Transfer().Running());
    // Fewer bytes than the whole file, or the cancel came too late to show anything.
    EXPECT_LT(site.flow.Transfer().BytesReceived(), installer.size());
    QCoreApplication::processEvents(); // a late result changes nothing
    EXPECT_EQ(site.flow.CurrentState(), State::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(site.TempFile("merlowsetup.exe"))) << "no half file";
    EXPECT_TRUE(site.seams.Started().empty());
    site.flow.GetUpdate();
    EXPECT_EQ(site.flow.CurrentState(), State::Cancelled) << "the client is not used again";
}

// What a hostile or broken server sends is capped: a huge information file
// or signature is not read, and says so.
TEST(UpdateLook, AnInformationFileBeyondTheLimitIsNotRead) {
    UpdateSite site;
    // The description alone has the size of the limit, so the section and key lines push the file
    // beyond it. The version in it is newer and well formed, which leaves the size as the reason
    // for the refusal.
    site.server.Put("update/merlow_update.inf",
                    "[AppUpdate]\nnewversion=2,0,0,0\ndescription=" + QByteArray(kMaxInfoFileBytes, 'x') + "\n");
    ASSERT_TRUE(site.Look());
    EXPECT_EQ(site.flow.CurrentState(), State::Prepared);
    EXPECT_EQ(site.messages.Texts, QStringList{"merlow_update.inf on the server is larger than 16 kB: it was not read"});
    EXPECT_FALSE(QFileInfo::exists(site.TempFile("Update.inf")));
    EXPECT_TRUE(site.flow.View().lookEnabled);
}

TEST(UpdateGet, ASignatureBeyondTheLimitIsNotRead) {
    UpdateSite site;
    site.PutInfo("2,0,0,0");
    site.server.Put("update/merlowsetup.exe", TestInstaller(5300000));
    // One byte beyond the limit.
    site.server.Put("update/merlowsetup.exe.sig", QByteArray(kMaxSignatureBytes + 1, 'S'));
    ASSERT_TRUE(site.Look());
    // The answer is Yes so that nothing being started, as checked at the end, cannot come from a
    // declined question.
    site.messages.SetQuestionAnswer(MessageAnswer::Yes);
    ASSERT_TRUE(site.Get());
    ASSERT_GE(site.messages.Texts.size(), 1);
    // This message is the first one, so the signature is fetched before any question to proceed is
    // put. Further messages may follow, hence the check for at least one.
    EXPECT_EQ(site.messages.Texts[0], "merlowsetup.exe.sig on the server is larger than 4 kB: it was not read");
    EXPECT_FALSE(QFileInfo::exists(site.TempFile("merlowsetup.exe.sig")));
    EXPECT_TRUE(site.seams.Started().empty());
}

// The installer is written inside the temporary folder or not at all.
TEST(UpdateGet, AnInstallerNameWithAFolderIsRefused) {
    // Each name holds a separator or is the parent folder itself. "sub/merlowsetup.exe" would stay
    // below the temporary folder and is refused too, and so is the backslash, although Unix takes
    // it for an ordinary character.
    for (const char* name : {"../merlowsetup.exe", "sub/merlowsetup.exe", "..", "a\\b.exe", "/tmp/x.exe"}) {
        SCOPED_TRACE(name);
        UpdateSite site;
        // The installer's name comes from the machine-wide key, so PrepareUpdate() must run after
        // this to read it. The host is written as well, since a missing value would be replaced by
        // the built-in default and not by the test's server.
        site.key.Write("[ftpupdate]\nftphost=" + site.server.HostAndPort().toUtf8() +
                       "\nftplogin=merlow\ninstallername=" + name + "\n");
        site.flow.PrepareUpdate();
        site.PutInfo("2,0,0,0");
        site.server.Put("update/merlowsetup.exe", TestInstaller(5300000));
        ASSERT_TRUE(site.Look());
        // Called directly, without a wait: the refusal comes before a transfer is started, so the
        // flow does not leave Looked.
        site.flow.GetUpdate();
        EXPECT_EQ(site.flow.CurrentState(), State::Looked);
        EXPECT_FALSE(site.flow.Transfer().Running());
        EXPECT_EQ(site.messages.Texts, QStringList{InstallerNameRefusedText(name)});
    }
}

// The time-out is a limit on silence: a slow, steady transfer runs to its
// end, and so does one whose bytes come far apart (below a byte a second)
// but each within the limit; one that stops sending is ended.
TEST(UpdateTransfer, TheTimeOutEndsOnlyATransferThatReceivesNothing) {
    FtpServer::Options slow;
    // Sent in bursts of two 64 KiB pieces about a second apart: about 5 s
    // for the file.
    slow.bytesPerSecond = 100000;
    FtpServer::Options trickling;
    // Three bytes at 1500 ms each take about 4500 ms: more than the limit of 4000 ms in all, while
    // each single gap stays well within it.
    trickling.trickleMs = 1500;
    FtpServer::Options stalling;
    stalling.stallAfter = 1000;
    const QByteArray file = TestInstaller(700000);
    QTemporaryDir dir;
    // The field bytes is what must have arrived at the end, not always the size of the file: the
    // stalling case expects 1000 of 700000.
    struct Case {
        const char* name;
        FtpServer::Options options;
        FtpOutcome outcome;
        qint64 bytes;
        long timeoutMs = 1000;
    };
    for (const Case& c : {Case{"steady", slow, FtpOutcome::Done, file.size(), 3000},
                          Case{"trickling", trickling, FtpOutcome::Done, 3, 4000},
                          Case{"stalling", stalling, FtpOutcome::Stalled, 1000}}) {
        SCOPED_TRACE(c.name);
        FtpServer server(c.options);
        // The trickling case gets a file of three bytes, as the whole one would take days. The
        // stalling case gets all 700000 bytes, so that its 1000 received bytes are an unfinished
        // transfer.
        server.Put(QStringLiteral("update/%1.bin").arg(c.name), file.left(c.bytes > 3 ? file.size() : c.bytes));
        FtpTransfer transfer;
        // Empty until finished arrives, so the wait can tell "no result yet" from any outcome.
        std::optional<FtpResult> result;
        QObject::connect(&transfer, &FtpTransfer::finished, [&](const FtpResult& r) { result = r; });
        QElapsedTimer clock;
        clock.start();
        const QString name = QStringLiteral("%1.bin").arg(c.name);
        // User and password can come from slow for every case, because none of the three option
        // sets changes them.
        transfer.Start({"127.0.0.1", server.Port(), slow.user, slow.password, "update", name, dir.filePath(name),
                        c.timeoutMs, 0});
        ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->outcome, c.outcome) << result->detail.toStdString();
        EXPECT_EQ(transfer.BytesReceived(), c.bytes);
        EXPECT_EQ(QFileInfo::exists(dir.filePath(name)), c.outcome == FtpOutcome::Done) << "no half file";
        if (c.outcome == FtpOutcome::Done) {
            EXPECT_GT(clock.elapsed(), c.timeoutMs) << "slower than the time-out, or the case shows nothing";
        }
        if (c.outcome == FtpOutcome::Done && c.bytes <= 3) {
            QFile got(dir.filePath(name));
            ASSERT_TRUE(got.open(QIODevice::ReadOnly));
            EXPECT_EQ(got.readAll(), file.left(c.bytes));
        }
    }
}

namespace {

// A server that sends the first 1000 bytes of the installer, then nothing.
struct StallingSite : UpdateSite {
    StallingSite() : UpdateSite(Stalling()) {
        // The information file has to stay below the 1000 bytes after which this server falls
        // silent, or the look would stall as well.
        PutInfo("2,0,0,0");
        server.Put("update/merlowsetup.exe", TestInstaller(5300000));
    }
    // Static, because the constructor calls it for the base's argument, before the object exists.
    static FtpServer::Options Stalling() {
        FtpServer::Options o;
        o.stallAfter = 1000;
        return o;
    }
};

} // namespace

// A stalled installer download ends with the incomplete-download warning;
// nothing of it stays.
TEST(UpdateGet, AStalledInstallerEndsWithTheIncompleteWarning) {
    StallingSite site;
    ASSERT_TRUE(site.Look());
    // The limits must be set before Get() starts the transfer whose silence they are to end.
    site.flow.SetStallLimits(1000, 1000);
    ASSERT_TRUE(site.Get());
    EXPECT_EQ(site.flow.CurrentState(), State::NotCompleted);
    EXPECT_EQ(site.messages.Texts, QStringList{kIncompleteText});
    EXPECT_TRUE(site.flow.View().getVisible);
    EXPECT_FALSE(site.flow.View().cancelVisible);
    // A stalled download is deleted, unlike a file that arrived to its end and is merely too
    // small, which stays.
    EXPECT_FALSE(QFileInfo::exists(site.TempFile("merlowsetup.exe")));
    EXPECT_TRUE(site.seams.Started().empty());
}

// A cancel, as closing the window does, while the server is silent returns
// at once, and the transfer's thread ends at once too: it does not wait for
// libcurl's next look at it.
TEST(UpdateGet, ACancelWhileTheServerIsSilentIsImmediate) {
    StallingSite site;
    ASSERT_TRUE(site.Look());
    site.flow.GetUpdate();
    // All that the server will send has to be in, so that the cancel meets silence and not a
    // running stream.
    ASSERT_TRUE(WaitUntil([&] { return site.flow.Transfer().BytesReceived() >= 1000; }));
    QThread::msleep(300); // well into the silence
    QElapsedTimer cancelling;
    cancelling.start();
    site.flow.CancelDownload();
    EXPECT_LT(cancelling.elapsed(), 50) << "the cancel waited for the transfer";
    EXPECT_FALSE(site.flow.Transfer().Running());
    // Running() is false already, but that is not taken as the end of the thread. Wait() returns
    // when the thread is over, so the same clock then measures cancel and thread together.
    site.flow.Transfer().Wait();
    EXPECT_LT(cancelling.elapsed(), 250) << "the transfer ended only at libcurl's next look";
    EXPECT_FALSE(QFileInfo::exists(site.TempFile("merlowsetup.exe")));
}

// What stops a download is said as what it is: a size the server announces
// beyond the limit, and a file that cannot be written where it goes (here a
// folder in its way; a read-only folder as an ordinary user), with the
// system's reason.
TEST(UpdateGet, ASizeTooLargeAndAnUnwritableFileAreSaid) {
    FtpServer::Options huge;
    // Just the announced size is huge; the file put below has 5300000 bytes. The number still fits
    // a signed 64-bit integer, so it is refused for its size and not as unreadable.
    huge.sizeReply = QStringLiteral("merlowsetup.exe=9000000000000000000");
    {
        UpdateSite site(huge);
        site.PutInfo("2,0,0,0");
        site.server.Put("update/merlowsetup.exe", TestInstaller(5300000));
        ASSERT_TRUE(site.Look());
        ASSERT_TRUE(site.Get());
        EXPECT_EQ(site.flow.CurrentState(), State::DownloadFailed);
        EXPECT_EQ(site.messages.Texts, QStringList{TooLargeText("merlowsetup.exe", kMaxInstallerBytes)});
        EXPECT_FALSE(QFileInfo::exists(site.TempFile("merlowsetup.exe")));
    }
    // The text depends on the system and its locale, so it is asked for here and not written out.
    const QString isDirectory = QString::fromLocal8Bit(strerror(EISDIR));
    UpdateSite site;
    site.PutInfo("2,0,0,0");
    site.server.Put("update/merlowsetup.exe", TestInstaller(5300000));
    // A folder where the file should go makes the opening fail for root too, whom a read-only
    // folder would not stop.
    ASSERT_TRUE(QDir().mkpath(site.TempFile("Update.inf")));
    ASSERT_TRUE(site.Look());
    EXPECT_EQ(site.flow.CurrentState(), State::Prepared);
    EXPECT_EQ(site.messages.Texts, QStringList{WriteFailedText(site.TempFile("Update.inf"), isDirectory)});
    // The messages pile up over the looks; cleared here, the last comparison sees those of the
    // download alone.
    site.messages.Texts.clear();
    ASSERT_TRUE(QDir().rmdir(site.TempFile("Update.inf")));
    ASSERT_TRUE(site.Look());
    ASSERT_TRUE(QDir().mkpath(site.TempFile("merlowsetup.exe")));
    ASSERT_TRUE(site.Get());
    EXPECT_EQ(site.flow.CurrentState(), State::DownloadFailed);
    EXPECT_EQ(site.messages.Texts,
              QStringList{WriteFailedText(site.TempFile("merlowsetup.exe"), isDirectory)});
}
