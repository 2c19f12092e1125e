/*
 * Checks how the program's settings travel between a ProgramSettings value and an INI file. Each
 * test has a fixture with its own temporary folder: it writes the file by hand or saves to it,
 * loads it, and compares the values and often the raw text too. Failures of the store are gathered
 * in a list in the order they occur, so a test can go on after one and compare the texts at the
 * end. A save is told by flags which groups to write, namely Choices, Places and SummaryPrint, and
 * what it was not asked to write must stay as it was. Some tests load into a fresh value after a
 * save, so that nothing left in memory can pass for something stored.
 */
#include "base/ProgramFolders.h"
#include "base/Messages.h"
#include "config/ProgramSettings.h"
#include "settings/KeyStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace merlow;
using namespace merlow::config;
using namespace merlow::settings;

namespace {

// A private store folder, an empty record and what would be shown.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
    }
    // Loads the whole value; nothing is clamped without a screen.
    void Read(ProgramSettings& into) { Say(store_.Load(into, screen_)); }
    // What the owner of the settings would show.
    void Say(const merlow::Result<>& done) {
        // A failure is noted and not asserted, because some tests provoke it and then check that
        // loading still gives usable values.
        if (!done)
            messages_.push_back(done.error());
    }
    QString StoreFile() const { return dir_.filePath("Dalmo/MerLow.conf"); }
    void WriteStore(const QByteArray& ini) {
        // A test may write the store before anything has created its folder.
        QDir().mkpath(dir_.filePath("Dalmo"));
        QFile f(StoreFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
        // The bytes must be out before the time is set, or the later write on closing would
        // replace that time with the present one.
        f.flush();
        // QSettings keeps what it read until the file's time changes.
        f.setFileTime(QDateTime::currentDateTime().addSecs(++edits_), QFileDevice::FileModificationTime);
    }
    // Reads the raw file, so a test sees the spelling and quoting that a load would hide. It gives
    // an empty array when the file cannot be opened.
    QByteArray StoreText() const {
        QFile f(StoreFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    // Must stay below dir_: members are initialised in the order they are declared, and
    // StoreFile() needs the folder's path.
    SettingsStore store_{StoreFile()};
    // Counts the edits and is added to the file time in seconds, so two edits within one second
    // still get different times: now + 1, then now + 2.
    int edits_ = 0;
    QStringList messages_;
    ProgramSettings settings;
    // Empty means that no screen is known, and then positions and sizes are loaded as they stand.
    std::optional<QSize> screen_;
};

} // namespace

TEST_F(SettingsTest, FirstRunGivesEveryDefaultAndCreatesTheKey) {
    ASSERT_FALSE(QFile::exists(StoreFile()));
    // Creating the store must leave a file behind even though no value has been saved yet.
    Say(store_.Create());
    EXPECT_TRUE(QFile::exists(StoreFile()));
    Read(settings);
    EXPECT_EQ(settings.comport, "COM1");
    EXPECT_EQ(settings.fwdcalfile, DataFolder() + "Caldata/Dalmo_default.fwd");
    EXPECT_EQ(settings.refcalfile, DataFolder() + "Caldata/Dalmo_default.ref");
    EXPECT_EQ(settings.SummaryExport.Folder, QDir::homePath() + "/");
    EXPECT_EQ(settings.SummaryExport.File, "TempSummary.rtf");
    EXPECT_TRUE(settings.SummaryExport.Before.isEmpty());
    EXPECT_TRUE(settings.SummaryExport.After.isEmpty());
    EXPECT_TRUE(settings.PrintInColor);
    // The six window positions share one default, unlike the two sizes below.
    for (int32_t v : {settings.mainformleft, settings.mainformtop, settings.calformleft,
                      settings.calformtop, settings.summformleft, settings.summformtop})
        EXPECT_EQ(v, 30);
    EXPECT_EQ(settings.summformwidth, 750);
    EXPECT_EQ(settings.summformheight, 530);
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(SettingsTest, ValueNamesMatchWithoutRegardToCase) {
    settings.comport = "COM5";
    Say(store_.Save(settings, Stored::Choices));
    EXPECT_TRUE(StoreText().contains("comport=COM5"));
    // Emptied so that the value checked next can have come only from the file.
    settings.comport.clear();
    Read(settings);
    EXPECT_EQ(settings.comport, "COM5") << "written as comport, read as Comport";

    // Here both the section and value names are in another case than the program writes, as after
    // an edit by hand.
    WriteStore("[rs232]\nCOMPORT=COM7\n[FILES]\nFwdCalFile=/x/a.fwd\n");
    Read(settings);
    EXPECT_EQ(settings.comport, "COM7");
    EXPECT_EQ(settings.fwdcalfile, "/x/a.fwd");
    settings.comport = "COM2";
    Say(store_.Save(settings, Stored::Choices));
    const QByteArray text = StoreText();
    // The save must replace the old spelling and not add a second line beside it; with two lines
    // it would be unclear which of them a later load takes.
    EXPECT_FALSE(text.contains("COMPORT")) << text.constData();
    EXPECT_EQ(text.count("comport="), 1) << text.constData();
    EXPECT_FALSE(text.contains("[RS232]")) << "the section keeps its stored spelling";
    Read(settings);
    EXPECT_EQ(settings.comport, "COM2");
}

TEST_F(SettingsTest, ScreenClamp) {
    struct Case {
        const char* name;
        int stored;
        QSize screen;
        int read;
    };
    // A position may be at most the screen's size less 100, which keeps part of the window in
    // view: 5000 on a width of 1024 becomes 924, and 669 on a height of 768 becomes 668. A width
    // or height may fill the screen, so 900 becomes 768. There is no lower bound for a position:
    // -20 stays.
    const Case cases[] = {
        {"mainformleft", 5000, {1024, 768}, 924},  {"mainformleft", 924, {1024, 768}, 924},
        {"mainformleft", -20, {1024, 768}, -20},   {"summformtop", 800, {1024, 768}, 668},
        {"summformheight", 900, {1024, 768}, 768}, {"summformwidth", 1024, {1024, 768}, 1024},
        {"calformtop", 669, {1024, 768}, 668},     {"calformleft", 0, {1024, 768}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.stored));
        WriteStore(QByteArray("[coordinates]\n") + c.name + "=" + QByteArray::number(c.stored) + "\n");
        screen_ = c.screen;
        Read(settings);
        // A store opened anew looks at the file and not at the value just loaded, and so shows
        // that the load itself wrote the clamped number back.
        KeyStore key(StoreFile());
        EXPECT_EQ(key.Value("coordinates", c.name).value_or(""), QString::number(c.read))
            << "the clamped value is stored at once";
    }
    EXPECT_EQ(settings.calformleft, 0);

    WriteStore("[coordinates]\nmainformleft=5000\n");
    // The last case left a screen set, which would clamp the 5000 here too.
    screen_.reset();
    Read(settings);
    EXPECT_EQ(settings.mainformleft, 5000) << "no screen, no clamp";
}

TEST_F(SettingsTest, NumbersThatAreNotDecimalReadAsDefaults) {
    // The whole text must be a decimal number that fits an int32. "12px" is not read as 12, "$1F"
    // is not taken as hexadecimal, and 99999999999 is too large; each gives the default of its own
    // value. -7 is a proper number and stays.
    WriteStore("[coordinates]\nmainformtop=abc\nmainformleft=12px\ncalformtop=$1F\n"
               "calformleft=-7\nsummformwidth=99999999999\n[Display]\nPrintInColor=0\n");
    Read(settings);
    EXPECT_EQ(settings.mainformtop, 30);
    EXPECT_EQ(settings.mainformleft, 30);
    EXPECT_EQ(settings.calformtop, 30);
    EXPECT_EQ(settings.calformleft, -7);
    EXPECT_EQ(settings.summformwidth, 750);
    EXPECT_FALSE(settings.PrintInColor);

    // The value in memory now differs from the file, so a save that wrote it would show up as a 1.
    settings.PrintInColor = true;
    Say(store_.Save(settings, Stored::Choices));
    Say(store_.Save(settings, Stored::Places));
    EXPECT_TRUE(StoreText().contains("PrintInColor=0")) << "never written by the program";
}

TEST_F(SettingsTest, StoreThatCannotBeWritten) {
    // A file where the store's folder should be: nothing can be created.
    QFile blocker(dir_.filePath("Dalmo"));
    // A plain file in the way stops the store even when the tests run as root, who would get past
    // a folder without write permission.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Say(store_.Create());
    Read(settings);
    settings.comport = "COM3";
    Say(store_.Save(settings, Stored::Choices));
    Say(store_.Save(settings, Stored::Places));
    Say(store_.Save(settings, Stored::SummaryPrint));
    // Said at the start, and again by every save that does not reach it.
    const QString lost = SaveFailedText(StoreFile());
    // One text from Create and one from each of the three saves. The loads add none: a store that
    // is not there is read as defaults without complaint.
    EXPECT_EQ(messages_, QStringList({kStoreFailedText, lost, lost, lost}));
    // The COM3 set above reached no file, so loading replaces it with the default.
    Read(settings);
    EXPECT_EQ(settings.comport, "COM1") << "the program goes on with defaults";
    EXPECT_EQ(settings.mainformtop, 30);
}

// The summary's print profile goes through the same value; a save writes
// only what it is asked to.
TEST_F(SettingsTest, TheSummaryPrintProfileIsStoredOnlyWhenKept) {
    Read(settings);
    settings.SummaryPrint.PrinterPage.PageFooter.Font.Color = -16777201;
    settings.SummaryPrint.PrinterPage.CenterOnPageV = true;
    Say(store_.Save(settings, Stored::Choices | Stored::Places));
    // The changed footer and centring were in the value that was saved, yet without the
    // SummaryPrint flag not even their section may appear.
    EXPECT_FALSE(StoreText().contains("DxSummaryPrinting")) << StoreText().constData();
    Say(store_.Save(settings, Stored::SummaryPrint));
    EXPECT_TRUE(StoreText().contains("PageFooterFontColor=-16777201"));
    EXPECT_TRUE(StoreText().contains("CenterOnPageV=1"));
    ProgramSettings back;
    Read(back);
    // The whole value is compared, so the earlier save of the other two groups must have left them
    // readable as well.
    EXPECT_EQ(back, settings);
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(SettingsTest, AMalformedSectionLineCostsOnlyItsOwnValues) {
    // The bracket after "coordinates" is missing. The value below it must still be found, and the
    // section after it must not be drawn in.
    const QByteArray ini = "[coordinates\nmainformleft=100\n[RS232]\ncomport=COM4\n";
    // The command-line tool reads the coordinates first; the program opens
    // the key before them. Both read the same.
    for (bool keyFirst : {false, true}) {
        WriteStore(ini);
        // Without a fresh value the second round could pass on what the first one had loaded.
        settings = ProgramSettings();
        if (keyFirst)
            Say(store_.Create());
        Read(settings);
        // Loaded twice on purpose: the first load must not leave the file or the store in a state
        // that reads differently the next time.
        Read(settings);
        EXPECT_EQ(settings.mainformleft, 100) << keyFirst;
        EXPECT_EQ(settings.mainformtop, 30) << keyFirst;
        EXPECT_EQ(settings.summformwidth, 750) << keyFirst;
        EXPECT_EQ(settings.comport, "COM4") << keyFirst;
    }
    // Saving into the malformed section has to work too, and the new value must reach the file.
    settings.mainformtop = 44;
    Say(store_.Save(settings, Stored::Places));
    EXPECT_TRUE(messages_.isEmpty()) << "the save went through";
    EXPECT_TRUE(StoreText().contains("mainformtop=44"));

    QProcess ctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This makes the tool look for its store below the test's folder, where StoreFile() lies, and
    // keeps it away from the settings of whoever runs the tests.
    env.insert("XDG_CONFIG_HOME", dir_.path());
    ctl.setProcessEnvironment(env);
    // The save above has rewritten the file, so the malformed text is put back for the tool to
    // read.
    WriteStore(ini);
    ctl.start(QStringLiteral(MERLOW_BIN_DIR "/merlowctl"), {"settings"});
    ASSERT_TRUE(ctl.waitForFinished(10000));
    const QJsonObject o = QJsonDocument::fromJson(ctl.readAllStandardOutput()).object();
    // The tool prints its settings as JSON and must reach the same results as the load above: the
    // stored 100, and defaults for what the section lacks.
    EXPECT_EQ(o["mainformleft"].toInt(), 100);
    EXPECT_EQ(o["mainformtop"].toInt(), 30);
    EXPECT_EQ(o["summformheight"].toInt(), 530);
}

// A hand-edited value with one quote: the quote is text, every later
// section still reads, and a save keeps sections the program never reads.
TEST_F(SettingsTest, AnUnclosedQuoteStaysInItsOwnValue) {
    struct Case {
        const char* line;
        const char* before; // SummaryExportBefore as read
    };
    // A quote without a partner is part of the text, at the start or in the middle. A pair around
    // the whole value is quoting and is taken off, so the last case reads as the bare word.
    const Case cases[] = {
        {"SummaryExportBefore=\"--title My Summary", "\"--title My Summary"},
        {"SummaryExportBefore=lowriter --title \"My Summary", "lowriter --title \"My Summary"},
        {"SummaryExportBefore=\"lowriter\"", "lowriter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteStore(QByteArray("[Summaries]\n") + c.line +
                   "\nSummaryExportAfter=--x\n[RS232]\ncomport=COM4\n[Files]\nfwdcalfile=/x/a.fwd\n"
                   "[DxSummaryPrinting]\nHeaderLeft=Station\n[Other]\nKeep=this\n");
        settings = ProgramSettings();
        Read(settings);
        EXPECT_EQ(settings.SummaryExport.Before, c.before);
        // The lines after the quote must still be lines of their own; were the quote left open, it
        // could take in this value and the sections below.
        EXPECT_EQ(settings.SummaryExport.After, "--x");
        EXPECT_EQ(settings.comport, "COM4");
        EXPECT_EQ(settings.fwdcalfile, "/x/a.fwd");

        settings.comport = "COM2";
        // The two saves rewrite the file around the odd value, which was itself loaded and is now
        // written back.
        Say(store_.Save(settings, Stored::Choices));
        Say(store_.Save(settings, Stored::Places));
        settings = ProgramSettings();
        Read(settings);
        EXPECT_EQ(settings.SummaryExport.Before, c.before) << "the quote survives a save";
        EXPECT_EQ(settings.comport, "COM2");
        KeyStore key(StoreFile());
        EXPECT_EQ(key.Value("Other", "Keep").value_or(""), "this") << StoreText().constData();
        // The print section is one the program knows, but neither save was asked for it, so its
        // value must stay.
        EXPECT_EQ(key.Value("DxSummaryPrinting", "HeaderLeft").value_or(""), "Station");
    }
    EXPECT_TRUE(messages_.isEmpty());
}

// Hand-edited values that the INI reader would read otherwise are read as
// written, the lines after them stay lines, and they survive a save.
TEST_F(SettingsTest, HandEditedValuesReadAsWrittenThroughASave) {
    struct Case {
        const char* text;   // the Summaries section as edited
        const char* folder; // SummaryExportFolder as read
        const char* before; // SummaryExportBefore as read
    };
    // In an INI file as QSettings reads it, a backslash at the end of a line joins the next line
    // to it, a semicolon outside quotes starts a comment, and a comma makes a list. The first six
    // cases must be read without any of that, whether the line ends in LF or CRLF. In the last two
    // the usual rules hold: a doubled backslash is one, and "a ; note" ends before the semicolon.
    const Case cases[] = {
        {"SummaryExportFolder=C:\\\n", "C:\\", ""},
        {"SummaryExportFolder=C:\\\r\n", "C:\\", ""},
        {"SummaryExportFolder=C:\\data\\\nSummaryExportBefore=x\n", "C:\\data\\", "x"},
        {"SummaryExportFolder=\"C:\\\n", "\"C:\\", ""},
        {"SummaryExportBefore=\"a;b\n", "", "\"a;b"},
        {"SummaryExportBefore=--t \"a;b, c\n", "", "--t \"a;b, c"},
        // What the program wrote reads as before.
        {"SummaryExportFolder=\"C:\\\\\"\nSummaryExportBefore=\"a;b\"\n", "C:\\", "a;b"},
        {"SummaryExportFolder=/srv/x\\\\\nSummaryExportBefore=a ; note\n", "/srv/x\\", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteStore(QByteArray("[Summaries]\n") + c.text + "[RS232]\ncomport=COM4\n[Other]\nKeep=this\n");
        settings = ProgramSettings();
        Read(settings);
        // An empty folder in the table stands for a case that does not set one, and the load then
        // gives the home folder with its slash.
        const QString folder = *c.folder ? QString(c.folder) : QDir::homePath() + "/";
        EXPECT_EQ(settings.SummaryExport.Folder, folder);
        EXPECT_EQ(settings.SummaryExport.Before, c.before);
        // This section follows right after the edited text, so it would be lost if a trailing
        // backslash had joined its heading to the line before.
        EXPECT_EQ(settings.comport, "COM4");

        settings.comport = "COM2";
        Say(store_.Save(settings, Stored::Choices));
        settings = ProgramSettings();
        Read(settings);
        // After the save the value may be written in another form, but it must read as it did
        // before.
        EXPECT_EQ(settings.SummaryExport.Folder, folder) << StoreText().constData();
        EXPECT_EQ(settings.SummaryExport.Before, c.before);
        EXPECT_EQ(settings.comport, "COM2");
        EXPECT_EQ(KeyStore(StoreFile()).Value("Other", "Keep").value_or(""), "this");
    }
    EXPECT_TRUE(messages_.isEmpty());
}

// Values the store's text form must quote or escape come back as they went
// in, through a save and a second one.
TEST_F(SettingsTest, AwkwardValuesRoundTripThroughASave) {
    // Each value holds something that has a meaning in the INI form: a trailing backslash, the
    // comment signs, quotes, spaces at the ends, a list comma, an equals sign, a section heading
    // or a tab. One has letters outside ASCII.
    const QString values[] = {"C:\\",      "C:\\data\\", "a;b",        "\"quoted\"", "\"open",   "Zürich ☃",
                              " spaced ", "a, b",        "=x=", "#hash",      "[section]", "tab\there"};
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        // Starting from the defaults gives the other fields values that a load returns unchanged,
        // so whole values can be compared.
        ProgramSettings given = DefaultSettings();
        given.comport = given.fwdcalfile = given.SummaryExport.Before = value;
        given.Publish.Url = value;
        given.SummaryPrint.PrinterPage.PageFooter.Font.Name = value;
        // The second round saves what the first one read. Escaping that grew with every save, such
        // as a backslash doubled again, would show there.
        for (int save = 0; save < 2; ++save) {
            Say(store_.Save(given, Stored::Choices | Stored::Places | Stored::SummaryPrint));
            ProgramSettings back;
            Read(back);
            EXPECT_EQ(back, given) << StoreText().constData();
            given = back;
        }
    }
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(SettingsTest, ASaveThatFailsIsReported) {
    // The store is created and loaded while writing still works, so the failures below come from
    // the saves alone.
    Say(store_.Create());
    Read(settings);
    ASSERT_TRUE(messages_.isEmpty());
    // No file may grow: every write of the store fails, as on a full disk.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored the write fails with an error instead, and that is what the store has to report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = old;
    // Only the soft limit is lowered; the hard one stays, so that the old value can be set again
    // without special rights.
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
    settings.mainformleft = 123;
    Say(store_.Save(settings, Stored::Places));
    settings.comport = "COM2";
    Say(store_.Save(settings, Stored::Choices));
    // The limit and the handler are put back before the checks, since a test log written to a file
    // would come under the same limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    const QString expected = SaveFailedText(StoreFile());
    EXPECT_EQ(messages_, QStringList({expected, expected}));
    // The failed save must not have left the new position in the file.
    EXPECT_FALSE(StoreText().contains("123"));
}

// The reference meter's offset and averaging are kept with its other
// settings; a value out of range reads as the default.
TEST_F(SettingsTest, ReferenceMeterOffsetAndAveraging) {
    const struct {
        const char* stored;
        double offsetDb;
        int average;
    } cases[] = {
        {"OffsetDb=20.5\nAverage=4\n", 20.5, 4},
        {"OffsetDb=-30\nAverage=100\n", -30, 100},
        {"OffsetDb=100.5\nAverage=0\n", 0, 1},
        {"OffsetDb=abc\nAverage=101\n", 0, 1},
        {"", 0, 1},
    };
    for (const auto& c : cases) {
        WriteStore(QByteArray("[MerlowReference]\nUrl=tcp://meter\n") + c.stored);
        Read(settings);
        EXPECT_EQ(settings.Reference.OffsetDb, c.offsetDb) << c.stored;
        EXPECT_EQ(settings.Reference.Average, c.average) << c.stored;
    }
    settings.Reference.OffsetDb = -12.25;
    settings.Reference.Average = 8;
    Say(store_.Save(settings, Stored::Choices));
    // The offset is stored as a plain decimal number with its sign, the form a user would type by
    // hand.
    EXPECT_TRUE(StoreText().contains("OffsetDb=-12.25")) << StoreText().toStdString();
    EXPECT_TRUE(StoreText().contains("Average=8")) << StoreText().toStdString();
    ProgramSettings back;
    Read(back);
    EXPECT_EQ(back.Reference, settings.Reference);
    EXPECT_TRUE(messages_.isEmpty());
}

// Our own sections take only values in their ranges (a hand-edited value
// never sets an alarm nobody can meet); anything else reads as the default.
// What is saved reads back the same, the history window's frame included.
TEST_F(SettingsTest, OurSectionsTakeOnlyWhatTheyAllow) {
    const struct {
        const char* stored;
        std::function<bool(const ProgramSettings&)> holds;
    } cases[] = {
        {"[MerlowBench]\nAlarmSwr=2.5\n", [](const ProgramSettings& s) { return s.Bench.AlarmSwr == 2.5; }},
        {"[MerlowBench]\nAlarmSwr=0.5\n", [](const ProgramSettings& s) { return s.Bench.AlarmSwr == 3.0; }},
        {"[MerlowBench]\nAlarmSwr=abc\n", [](const ProgramSettings& s) { return s.Bench.AlarmSwr == 3.0; }},
        {"[MerlowBench]\nPeakHoldMs=200\n", [](const ProgramSettings& s) { return s.Bench.PeakHoldMs == 0; }},
        {"[MerlowBench]\nPeakHoldMs=-1\n", [](const ProgramSettings& s) { return s.Bench.PeakHoldMs == -1; }},
        {"[MerlowBench]\nPeakHoldMs=800\n", [](const ProgramSettings& s) { return s.Bench.PeakHoldMs == 800; }},
        {"[MerlowBench]\nHistoryMinutes=0\n", [](const ProgramSettings& s) { return s.Bench.HistoryMinutes == 10; }},
        {"[MerlowBench]\nAlarmOn=0\n", [](const ProgramSettings& s) { return !s.Bench.AlarmOn; }},
        {"[MerlowBench]\nHistoryLeft=10\nHistoryTop=20\nHistoryWidth=300\nHistoryHeight=200\n",
         [](const ProgramSettings& s) { return s.Bench.HistoryPlace == QRect(10, 20, 300, 200); }},
        {"[MerlowPublish]\nRate=61\nOn=1\n",
         [](const ProgramSettings& s) { return s.Publish.Rate == 5 && s.Publish.On; }},
        {"[MerlowPublish]\nRate=60\n", [](const ProgramSettings& s) { return s.Publish.Rate == 60; }},
        {"[MerlowReference]\nUnit=dbm\n",
         [](const ProgramSettings& s) { return s.Reference.Unit == calibration::ReferenceUnit::Dbm; }},
        {"[MerlowReference]\nUnit=volts\n",
         [](const ProgramSettings& s) { return s.Reference.Unit == calibration::ReferenceUnit::Watts; }},
        {"[MerlowReference]\nQuery=\"  \"\n", [](const ProgramSettings& s) { return s.Reference.Query == "MEAS:POW?"; }},
        {"[MerlowRadio]\nPollMs=50\nFollowBand=0\n",
         [](const ProgramSettings& s) { return s.Radio.PollMs == 500 && !s.Radio.FollowBand; }},
        {"[MerlowRadio]\nUrl=rigctld://shack:4532\nPollMs=250\n",
         [](const ProgramSettings& s) { return s.Radio.Url == "rigctld://shack:4532" && s.Radio.PollMs == 250; }},
    };
    for (const auto& c : cases) {
        // This replaces the whole file, so nothing saved in the case before can reach this one.
        WriteStore(c.stored);
        ProgramSettings read;
        Read(read);
        EXPECT_TRUE(c.holds(read)) << c.stored;
        // Once loaded, a refused value is simply the default, and the save must write something
        // that loads as the same value again. This also covers the window frame, which is stored
        // as four separate numbers.
        Say(store_.Save(read, Stored::Choices));
        ProgramSettings back;
        Read(back);
        EXPECT_EQ(back, read) << c.stored << "saved as:\n" << StoreText().toStdString();
    }
    EXPECT_TRUE(messages_.isEmpty());
}
