// Update parameters from the machine-wide key, the information file and the
// texts of the window's information labels.
#include "base/ProgramFolders.h"
#include "tests/update/UpdateFixtures.h"
#include "update/UpdateInfo.h"
#include "update/UpdateParameters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace merlow;
using namespace merlow::update;

namespace {

// Starts from the defaults and lets a case change the fields it is about, so its row lists just
// what differs.
UpdateParameters Expected(std::function<void(UpdateParameters&)> change) {
    UpdateParameters reg = DefaultUpdateParameters();
    change(reg);
    return reg;
}

// One row: what the key file holds, how the question is answered, and what the reading must return
// and leave behind. The fields expectedResult and asks are separate because a missing key answered
// with Yes asks and still succeeds. A file without the section is not a missing key: it gives the
// defaults with no question.
struct ParamsCase {
    const char* name;
    std::optional<QByteArray> keyFile; // none: no machine-wide key at all
    MessageAnswer answer;
    bool expectedResult;
    bool asks;
    UpdateParameters expected;
};

} // namespace

TEST(UpdateParams, ReadRegUpdateCases) {
    // Each field has a value of its own, so one that was left alone can be told from one that was
    // set to its default.
    const UpdateParameters before{"old.host", "old", "olddir", "old.inf", "9", "old", "old.exe", "oldpw"};
    const ParamsCase cases[] = {
        {"no section: every default", QByteArray("[other]\nftphost=x\n"), MessageAnswer::No, true, false,
         Expected([](UpdateParameters&) {})},
        {"names in other cases; an unquoted version list", QByteArray(
             "[FtpUpdate]\nFTPHOST=ftp.example.net:2121\nFtpLogin=me@example.net\nFTPDIR=rel/x\n"
             "UpdateInfo=u.inf\nLOCALVERSION=1,1,1,0\nlocalDescription=Version one\nInstallerName=s.bin\n"),
         MessageAnswer::No, true, false,
         UpdateParameters{"ftp.example.net:2121", "me@example.net", "rel/x", "u.inf", "1,1,1,0", "Version one",
                    "s.bin", {}}},
        {"some values missing", QByteArray("[ftpupdate]\nftpdir=other\n"), MessageAnswer::No, true, false,
         Expected([](UpdateParameters& r) { r.ftpdir = "other"; })},
        {"values are texts as they stand: no INI quoting, escapes, lists or comments",
         QByteArray("[ftpupdate]\nlocaldescription=Rel 1.1.1, patched ; by hand\nftplogin=\"me\"\n"
                    "ftpdir=a\\tb\\\\c\ninstallername=setup %20.bin\nlocalversion=1, 1,1,0\n"),
         MessageAnswer::No, true, false, Expected([](UpdateParameters& r) {
             r.localdescription = "Rel 1.1.1, patched ; by hand";
             r.ftplogin = "\"me\"";
             // In the file this is a\tb\\c: the backslash before the t does not become a tab, and
             // the double backslash stays double.
             r.ftpdir = "a\\tb\\\\c";
             r.installername = "setup %20.bin";
             r.localversion = "1, 1,1,0";
         })},
        {"no key, Yes: defaults", std::nullopt, MessageAnswer::Yes, true, true, Expected([](UpdateParameters&) {})},
        {"no key, No: unchanged", std::nullopt, MessageAnswer::No, false, true, before},
    };
    for (const ParamsCase& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateKeyDir key;
        if (c.keyFile)
            key.Write(*c.keyFile);
        MessageRecorder messages(c.answer);
        UpdateParameters reg = before;
        // Opening asks for the file alone, so it succeeds for one without the [ftpupdate] section
        // too.
        EXPECT_EQ(OpenUpdateKey(key.FilePath()), c.keyFile.has_value());
        EXPECT_EQ(ReadUpdateParameters(key.FilePath(), reg, messages.Handler()), c.expectedResult);
        UpdateParameters expected = c.expected;
        // The rows for an existing key expect an empty password, while reg keeps "oldpw" through
        // the reading. Without a key the row holds as it stands: Yes takes all the defaults, the
        // empty password among them, and No leaves even the old password.
        if (c.keyFile)
            expected.ftppassword = before.ftppassword; // kept apart from the key, it is not read with it
        EXPECT_EQ(reg, expected);
        // This has to stop the case when it fails, since the checks below index the first request.
        ASSERT_EQ(messages.Requests.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            // It names the file a user here can create.
            EXPECT_EQ(messages.Requests[0].text,
                      "Unable to find registry section: HKLM\\Dalmo\\merlow\r\n(" + key.FilePath() +
                          ")\r\nDo you want to proceed with built in default update parameters?");
            EXPECT_EQ(messages.Requests[0].buttons, MessageButtons::YesNo);
            EXPECT_EQ(messages.Requests[0].icon, MessageIcon::Warning);
        }
    }
}

TEST(UpdateParams, DefaultsAreThePartsValues) {
    const UpdateParameters d = DefaultUpdateParameters();
    EXPECT_EQ(d.ftpdir, "update");
    EXPECT_EQ(d.updateinfo, "merlow_update.inf");
    EXPECT_EQ(d.localversion, "0,0,0,0");
    EXPECT_EQ(d.localdescription, "Local version desciption missing");
    EXPECT_EQ(d.installername, "merlowsetup.exe");
    EXPECT_TRUE(d.ftppassword.isEmpty());
    // Host and login must be set, but their values are not pinned here.
    EXPECT_FALSE(d.ftphost.isEmpty());
    EXPECT_FALSE(d.ftplogin.isEmpty());
}

// The package's machine-wide file: the installed version as four numbers,
// so the package does not offer itself as an update.
TEST(UpdateParams, TheShippedFileDescribesTheInstalledVersion) {
    UpdateKeyDir key;
    const QByteArray shipped = ReadAll(QStringLiteral(MERLOW_BIN_DIR "/../packaging/merlow.conf"));
    // A file with no section reads successfully and gives the defaults, so an empty one is stopped
    // here, where the reason is plain.
    ASSERT_FALSE(shipped.isEmpty());
    key.Write(shipped);
    MessageRecorder messages;
    UpdateParameters reg;
    ASSERT_TRUE(ReadUpdateParameters(key.FilePath(), reg, messages.Handler()));
    EXPECT_TRUE(messages.Texts.isEmpty());
    // The program's version is written with dots and the key's with commas. The copy is needed
    // because replace() changes the string it is called on.
    EXPECT_EQ(reg.localversion, QString(ProgramVersion).replace('.', ','));
    EXPECT_EQ(reg.localdescription, "MERLOW " + ProgramVersion);
    EXPECT_EQ(reg.ftphost, DefaultUpdateParameters().ftphost);
    // The comparison is strict: a version is not newer than itself.
    EXPECT_FALSE(IsNewerVersion(reg.localversion, reg.localversion));
}

TEST(UpdateParams, UnreadableKeyCannotBeOpened) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    UpdateKeyDir key;
    key.Write("[ftpupdate]\nftpdir=x\n");
    // This takes the right to read from the owner as well. The file still exists, so being able to
    // open the key means being able to read it, not just finding it.
    QFile::setPermissions(key.FilePath(), QFileDevice::Permissions());
    EXPECT_FALSE(OpenUpdateKey(key.FilePath()));
}

// Without a usable number after the colon the port is 21, the standard one of FTP. An address such
// as ::1, with more than one colon, stays whole and is not cut at its last part.
TEST(UpdateParams, HostWithAndWithoutPort) {
    EXPECT_EQ(SplitFtpHost("ftp.example.com").host, "ftp.example.com");
    EXPECT_EQ(SplitFtpHost("ftp.example.com").port, 21);
    EXPECT_EQ(SplitFtpHost("127.0.0.1:2121").host, "127.0.0.1");
    EXPECT_EQ(SplitFtpHost("127.0.0.1:2121").port, 2121);
    EXPECT_EQ(SplitFtpHost("host:notaport").port, 21);
    EXPECT_EQ(SplitFtpHost("::1").host, "::1");
}

namespace {

// One row: the installed version, the bytes of the information file, and what must come of them.
// The file is kept as bytes because some rows are about its encoding.
struct InfoCase {
    const char* name;
    QString localversion;
    QByteArray file;
    bool newer;
    UpdateLabels labels; // AppLocalVersion is "installed" throughout
};

const QString kTwoLines = kLatestInstalledText + "\n\r" + kBetaTestText;

} // namespace

// Versions are compared as texts, character by character. 1,1,10,0 and 1,1,9,0 first differ at the
// fifth character, where '1' is below '9', so the 10 does not count as newer. A text that ends
// sooner is the smaller one: 1,1,1 is older than 1,1,1,0.
TEST(UpdateInfo, ReadAndShowCases) {
    // With msga and msgb empty, msgc keeps its line break in front: "\n\rthird". In the second
    // block the empty middle drops out and gives "d\n\rf". A repeated key or section does not
    // replace or extend the first. A lone byte E9 is not valid UTF-8, so that file is read as
    // Windows-1252, where 80 is the euro sign and 96 a dash; the literal is split after \x96
    // because the escape would otherwise take in the 6.
    const InfoCase cases[] = {
        {"newer", "1,1,1,0", "[AppUpdate]\nnewversion=1,1,2,0\ndescription=Release 1.1.2\n", true,
         {"installed", "Release 1.1.2", "", "", "", ""}},
        {"equal", "1,1,1,0", "[AppUpdate]\nnewversion=1,1,1,0\n", false, {"installed", "", "", kTwoLines, "", ""}},
        {"text comparison: 10 < 9", "1,1,9,0", "[AppUpdate]\nnewversion=1,1,10,0\n", false,
         {"installed", "", "", kTwoLines, "", ""}},
        {"no parameters: 1,0,0,0 is newer", "0,0,0,0", "[AppUpdate]\nnewversion=1,0,0,0\n", true,
         {"installed", "", "", "", "", ""}},
        {"no parameters: 0,0,0,0 is not", "0,0,0,0", "[AppUpdate]\nnewversion=0,0,0,0\n", false,
         {"installed", "", "", kTwoLines, "", ""}},
        {"a leading part is smaller", "1,1,1", "[AppUpdate]\nnewversion=1,1,1,0\n", true,
         {"installed", "", "", "", "", ""}},
        {"no section: all empty", "1,1,1,0", "[Other]\nnewversion=9,9,9,9\n", false,
         {"installed", "", "", kTwoLines, "", ""}},
        {"msga and msgb empty, msgc set; second block skips an empty middle", "0",
         "[appupdate]\nNEWVERSION=1\nmsgc=third\nmsgd=d\nmsgf=f\nActionMsg=Do it\n", true,
         {"installed", "", "Do it", "", "\n\rthird", "d\n\rf"}},
        {"whole text after the first =, first of duplicates", "0",
         "\xEF\xBB\xBF; note\r\n[AppUpdate]\r\nnewversion = 1\r\ndescription= a=b; c \"d\" # e \r\n"
         "description=second\r\n[AppUpdate]\r\nmsga=later section\r\n",
         true, {"installed", "a=b; c \"d\" # e", "", "", "", ""}},
        {"Windows-1252 where it is not UTF-8", "0", "[AppUpdate]\nnewversion=1\ndescription=Caf\xE9 \x80 5\x96" "6\n",
         true, {"installed", QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC 5\xE2\x80\x93" "6"), "", "", "", ""}},
        {"UTF-8 stays UTF-8", "0", "[AppUpdate]\nnewversion=1\ndescription=Caf\xC3\xA9\n", true,
         {"installed", QString::fromUtf8("Caf\xC3\xA9"), "", "", "", ""}},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Update.inf");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        // Closed before the reading, since QFile may still hold the written bytes in its buffer.
        file.close();
        UpdateInfo info;
        // The installed version must be set before the reading, which compares it with the new one
        // to fill versionmsg1.
        info.localversion = c.localversion;
        info.localdescription = "installed";
        // True for the file without an [AppUpdate] section as well: its values are simply empty.
        EXPECT_TRUE(ReadUpdateInfo(info, path));
        EXPECT_EQ(IsNewerVersion(info.newversion, info.localversion), c.newer);
        // The text about the latest version is there exactly when nothing newer is offered.
        EXPECT_EQ(info.versionmsg1.isEmpty(), c.newer);
        const UpdateLabels labels = ShowUpdateInfo(info);
        EXPECT_EQ(labels, c.labels) << labels.AppReport1.toStdString() << "|" << labels.AppReport2.toStdString()
                                    << "|" << labels.AppReport3.toStdString() << "|"
                                    << labels.AppNewVersion.toStdString();
    }
}

TEST(UpdateInfo, ClearEmptiesEverything) {
    UpdateInfo info;
    info.msga = "x";
    info.cancelled = true;
    ClearUpdateInfo(info);
    EXPECT_EQ(info, UpdateInfo{});
    // Not even the text about the latest version appears, although two empty versions are equal:
    // ShowUpdateInfo shows what the reading stored and does not compare again.
    EXPECT_EQ(ShowUpdateInfo(info), UpdateLabels{});
}
