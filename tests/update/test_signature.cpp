// The publisher's signature: only a verified installer ever starts.
#include "tests/update/UpdateSite.h"

#include <QFileInfo>
#include <QProcess>

using namespace merlow;
using namespace merlow::update;
using State = UpdateFlow::State;

namespace {

// What Publish() does to the pair on the server. NoKey changes nothing there: the test itself
// leaves out the local key file.
enum class Tamper { None, MissingSignature, WrongKey, FlippedByte, TruncatedSignature, OtherFilesSignature, NoKey };

struct SignatureCase {
    const char* name;
    Tamper tamper;
    SignatureCheck expected;
};

const SignatureCase kCases[] = {
    {"good", Tamper::None, SignatureCheck::Verified},
    {"missing signature", Tamper::MissingSignature, SignatureCheck::NoSignature},
    {"wrong key", Tamper::WrongKey, SignatureCheck::BadSignature},
    {"one flipped byte", Tamper::FlippedByte, SignatureCheck::BadSignature},
    {"truncated signature", Tamper::TruncatedSignature, SignatureCheck::BadSignature},
    {"signature for another file", Tamper::OtherFilesSignature, SignatureCheck::BadSignature},
    {"no publisher key", Tamper::NoKey, SignatureCheck::NoKey},
};

// Puts the installer and what passes for its signature on the server.
void Publish(FtpServer& server, const PublisherKey& key, Tamper tamper) {
    // One byte above the 5200000 that the command line test sees refused as incomplete, so each
    // case gets as far as the signature check.
    QByteArray installer = TestInstaller(5200001);
    QByteArray signature = key.Sign(installer);
    // A sound signature over the right bytes, made by a key pair that exists just for this line.
    if (tamper == Tamper::WrongKey)
        signature = PublisherKey().Sign(installer);
    // Done after signing, so the signature belongs to the bytes before the change. Byte 2600000
    // lies in the padding, where 'x' becomes 'y': the script would still run and its size is the
    // same, which leaves the signature as the one thing that can stop it.
    if (tamper == Tamper::FlippedByte)
        installer[installer.size() / 2] = installer[installer.size() / 2] ^ 0x01;
    // 63 bytes are left of the 64 of an Ed25519 signature.
    if (tamper == Tamper::TruncatedSignature)
        signature.chop(1);
    // The right key, but over a script one byte longer than the one served.
    if (tamper == Tamper::OtherFilesSignature)
        signature = key.Sign(TestInstaller(5200002));
    server.Put("update/merlowsetup.exe", installer);
    if (tamper != Tamper::MissingSignature)
        server.Put("update/merlowsetup.exe.sig", signature);
}

// A site whose key names `name` as the installer, with questions answered
// Yes, serving that file signed by a publisher key the flow trusts.
struct SignedSite {
    explicit SignedSite(const QString& installerName) : name(installerName) {
        // UpdateSite has already written a key without an installer name and prepared the flow
        // with it. This replaces that file, and PrepareUpdate() has to run again for the flow to
        // take up the new name.
        site.key.Write("[ftpupdate]\nftphost=" + site.server.HostAndPort().toUtf8() +
                       "\nftplogin=merlow\ninstallername=" + name.toUtf8() + "\n");
        site.flow.PrepareUpdate();
        site.messages.SetQuestionAnswer(MessageAnswer::Yes);
        const QString pem = keyDir.filePath("publisher.pem");
        key.WritePublicPem(pem);
        site.seams.SetPublisherKey(pem);
        site.PutInfo("2,0,0,0");
    }
    // Signs exactly the bytes it serves, so the pair verifies. Call it before Get().
    void Serve(const QByteArray& bytes) {
        site.server.Put("update/" + name, bytes);
        site.server.Put("update/" + name + ".sig", key.Sign(bytes));
    }
    QString name;
    UpdateSite site;
    const PublisherKey key;
    QTemporaryDir keyDir;
};

} // namespace

// Runs the whole flow for each row of kCases with a fresh site and key. Only the Verified row may
// start the installer, make it executable and ask the program to end; the others must end in
// NotCompleted with a message that fits the cause.
TEST(Signature, OnlyAVerifiedInstallerStarts) {
    for (const SignatureCase& c : kCases) {
        SCOPED_TRACE(c.name);
        UpdateSite site;
        site.messages.SetQuestionAnswer(MessageAnswer::Yes);
        const PublisherKey key;
        QTemporaryDir keyDir;
        const QString pem = keyDir.filePath("publisher.pem");
        // For NoKey the path is still set below, to a file that does not exist. An empty path
        // would make the services fall back to the key of the data folder.
        if (c.tamper != Tamper::NoKey)
            key.WritePublicPem(pem);
        site.seams.SetPublisherKey(pem);
        site.PutInfo("2,0,0,0");
        Publish(site.server, key, c.tamper);
        int terminations = 0;
        QObject::connect(&site.flow, &UpdateFlow::terminateRequested, [&] { ++terminations; });
        ASSERT_TRUE(site.Look());
        ASSERT_TRUE(site.Get());

        const QString installer = site.TempFile("merlowsetup.exe");
        // Checks the downloaded pair again without the flow, so the expected result is also that
        // of the verifier alone. It relies on the files staying in the temporary folder after a
        // refusal.
        EXPECT_EQ(VerifyFileSignature(installer, installer + ".sig", pem), c.expected);
        const QString marker = site.TempFile(kRanMarker);
        if (c.expected == SignatureCheck::Verified) {
            EXPECT_EQ(site.flow.CurrentState(), State::Launching);
            ASSERT_EQ(site.seams.Started().size(), 1u);
            EXPECT_EQ(site.seams.Started()[0], std::make_pair(installer, site.temp.path()));
            // Mode 0700: nothing for group or others. Qt reports the owner's rights a second time
            // as those of the current user, hence both sets of flags.
            EXPECT_EQ(QFileInfo(installer).permissions(),
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                          QFile::WriteUser | QFile::ExeUser);
            // The script runs detached, so its marker may appear some time after Get() returns. It
            // lands in the site's folder because that is the working folder passed at the start.
            EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(marker); })) << "the installer ran";
            EXPECT_TRUE(site.flow.TimerTerminateActive());
            // Called directly so that the test need not sit out the timer; the request to
            // terminate comes from this handler.
            site.flow.Timer_TerminateTimer();
            EXPECT_EQ(terminations, 1);
            EXPECT_EQ(site.messages.Texts, QStringList{ProceedQuestion("merlowsetup.exe")});
        } else {
            EXPECT_EQ(site.flow.CurrentState(), State::NotCompleted);
            EXPECT_TRUE(site.seams.Started().empty());
            EXPECT_FALSE(QFileInfo::exists(marker));
            EXPECT_FALSE(QFileInfo(installer).isExecutable());
            EXPECT_TRUE(site.flow.View().getVisible);
            EXPECT_FALSE(site.flow.TimerTerminateActive());
            EXPECT_EQ(terminations, 0);
            // The question comes before the download and the failure after it, so a refused
            // installer gives exactly these two texts in this order.
            EXPECT_EQ(site.messages.Texts,
                      (QStringList{ProceedQuestion("merlowsetup.exe"), SignatureFailureText(c.expected, "merlowsetup.exe")}));
            EXPECT_TRUE(site.messages.Texts.last().contains("failed verification"));
        }
    }
}

// Ties the shell script to the C++ verifier: the signature comes from sign-installer.sh and not
// from PublisherKey::Sign(), so a change of format on either side fails here.
TEST(Signature, ThePublishersScriptSignsWhatTheProgramVerifies) {
    QTemporaryDir dir;
    const PublisherKey key;
    key.WritePrivatePem(dir.filePath("private.pem"));
    key.WritePublicPem(dir.filePath("publisher.pem"));
    const QString installer = dir.filePath("merlowsetup.exe");
    QFile file(installer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TestInstaller(300000));
    // Closing flushes the buffer; the script, another process, must find all 300000 bytes.
    file.close();
    QProcess script;
    script.start(MERLOW_SOURCE_DIR "/scripts/sign-installer.sh", {dir.filePath("private.pem"), installer});
    ASSERT_TRUE(script.waitForFinished(20000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().constData();
    // The raw signature: in base64 it would be 88 characters long.
    EXPECT_EQ(QFileInfo(installer + ".sig").size(), 64);
    EXPECT_EQ(VerifyFileSignature(installer, installer + ".sig", dir.filePath("publisher.pem")),
              SignatureCheck::Verified);
    // The public half could be derived from a private key file, yet such a file counts as no key
    // at all.
    EXPECT_EQ(VerifyFileSignature(installer, installer + ".sig", dir.filePath("private.pem")), SignatureCheck::NoKey)
        << "only a public key is trusted";
}

// A Debian package is no program: once verified, the desktop opens it with
// the system's package installer; it is never made executable or run.
TEST(Signature, AVerifiedPackageIsOpenedNotExecuted) {
    // The content is the same kind of shell script as in the other tests, so the file name alone
    // makes the flow treat it as a package.
    SignedSite signedSite("merlow_1.2.0.0_amd64.deb");
    UpdateSite& site = signedSite.site;
    signedSite.Serve(TestInstaller(5300000));
    ASSERT_TRUE(site.Look());
    ASSERT_TRUE(site.Get());
    const QString path = site.TempFile("merlow_1.2.0.0_amd64.deb");
    EXPECT_EQ(site.flow.CurrentState(), State::Launching);
    EXPECT_EQ(site.seams.OpenedPackages(), QStringList{path});
    EXPECT_TRUE(site.seams.Started().empty());
    EXPECT_FALSE(QFileInfo(path).isExecutable());
}

// A verified installer the system refuses to start, or a package it refuses
// to open, is named in a warning; the download may be tried again and the
// program goes on.
TEST(Signature, AFailedLaunchIsReportedAndTheProgramGoesOn) {
    // The two names take different routes: the first goes to startProgram, the second to
    // openPackage.
    for (const QString& name : {QStringLiteral("merlowsetup.exe"), QStringLiteral("merlow_1.2.0.0_amd64.deb")}) {
        SCOPED_TRACE(name.toStdString());
        SignedSite signedSite(name);
        UpdateSite& site = signedSite.site;
        site.seams.SetLaunchFails(true);
        signedSite.Serve(TestInstaller(5300000));
        int terminations = 0;
        QObject::connect(&site.flow, &UpdateFlow::terminateRequested, [&] { ++terminations; });
        ASSERT_TRUE(site.Look());
        ASSERT_TRUE(site.Get());

        const QString path = site.TempFile(name);
        // The sum covers both routes, as each name fills just one of the lists. The attempt is
        // recorded even though it is refused.
        EXPECT_EQ(site.seams.Started().size() + site.seams.OpenedPackages().size(), 1u) << "it was tried";
        EXPECT_EQ(site.messages.Texts,
                  (QStringList{ProceedQuestion(name), "Failed to start the update program\n\r(" + path + ")"}));
        EXPECT_EQ(site.messages.Requests.back().icon, MessageIcon::Warning);
        EXPECT_EQ(site.flow.CurrentState(), State::NotCompleted);
        // Get and look are both offered again, so the user can retry without restarting the
        // program.
        EXPECT_TRUE(site.flow.View().getVisible);
        EXPECT_TRUE(site.flow.View().lookEnabled);
        EXPECT_FALSE(site.flow.TimerTerminateActive());
        EXPECT_EQ(terminations, 0);
        EXPECT_FALSE(QFileInfo::exists(site.TempFile(kRanMarker)));
    }
}
