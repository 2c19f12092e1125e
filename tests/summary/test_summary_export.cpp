// The export's rules without a window: file names, the preview, the launch
// it composes, and the Open action on a real program and through the seam.
#include "summary/Launch.h"
#include "summary/ExportRules.h"
#include "tests/summary/ExportScript.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::summary;

TEST(ExportFileName, EndsInRtfWithinFortyCharactersAndTheCaretBeforeTheDot) {
    const QString x38(38, QLatin1Char('x'));
    const QString x45(45, QLatin1Char('x'));
    const struct {
        QString typed;
        QString name;
        int caret;
    } cases[] = {
        {"report.doc", "report.rtf", 6},
        {"a.b.c", "a.rtf", 1},
        {"summary", "summary.rtf", 7},
        {"summary.rtf", "summary.rtf", 7},
        {"", ".rtf", 0},
        {x45, x45.left(40), 40},                      // no room left for an extension
        {x38, x38 + ".r", 38},                        // the extension is cut, not the name
        {x38.left(37), x38.left(37) + ".rt", 37},
        {x38.left(36), x38.left(36) + ".rtf", 36},
        {x45.left(40) + ".doc", x45.left(40), 40},    // a dot past the limit is not seen
        {x38 + ".doc", x38 + ".r", 38},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const ExportFileName fixed = ExportFileNameRule(c.typed);
        EXPECT_EQ(fixed.Name, c.name);
        EXPECT_EQ(fixed.Caret, c.caret);
        // What the rule puts back into the edit passes it unchanged.
        EXPECT_EQ(ExportFileNameRule(fixed.Name).Name, fixed.Name);
        EXPECT_EQ(ExportFileNameRule(fixed.Name).Caret, fixed.Caret);
    }
}

TEST(ExportCommand, PreviewAndLaunchFollowTheEntries) {
    EXPECT_EQ(WithTrailingSeparator("/home/u"), "/home/u/");
    EXPECT_EQ(WithTrailingSeparator("/home/u/"), "/home/u/");
    EXPECT_EQ(WithTrailingSeparator("/"), "/");

    const struct {
        QString before, folder, after;
        QString preview, target, parameters;
    } cases[] = {
        // Nothing before: the file is opened itself and the preview starts with a space.
        {"", "/home/u/", "", " /home/u/TempSummary.rtf ", "/home/u/TempSummary.rtf", ""},
        {"", "/home/u", "-x", " /home/u/TempSummary.rtf -x", "/home/u/TempSummary.rtf", "-x"},
        {"winword", "/home/u/Docs", "/n", "winword /home/u/Docs/TempSummary.rtf /n", "winword",
         "\"/home/u/Docs/TempSummary.rtf\" /n"},
        {"winword", "/home/u/Docs", "", "winword /home/u/Docs/TempSummary.rtf ", "winword",
         "\"/home/u/Docs/TempSummary.rtf\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preview.toStdString());
        EXPECT_EQ(ExportCommandText(c.before, c.folder, "TempSummary.rtf", c.after), c.preview);
        const ExportLaunch launch = ComposeExportLaunch(c.before, c.folder, "TempSummary.rtf", c.after);
        EXPECT_EQ(launch.ExportPath, WithTrailingSeparator(c.folder) + "TempSummary.rtf");
        EXPECT_EQ(launch.LaunchTarget, c.target);
        EXPECT_EQ(launch.LaunchParameters, c.parameters);
    }
}

TEST(ExportCommand, AnyPathStaysOneArgumentBeforeTheAfterText) {
    for (const QString folder : {"/tmp/a b", "/tmp/it's \"quoted\"", "/tmp/x;y", "/tmp/\"\"", "/tmp/e\"",
                                 "/tmp/$(touch z) `w` *"}) {
        SCOPED_TRACE(folder.toStdString());
        const ExportLaunch launch = ComposeExportLaunch("prog", folder, "n\".rtf", "/n --x");
        EXPECT_EQ(QProcess::splitCommand(launch.LaunchParameters),
                  QStringList({folder + "/n\".rtf", "/n", "--x"}));
    }
}

struct LaunchTest : testing::Test {
    QTemporaryDir dir;
    QList<QUrl> opened;
    // Records what the desktop would open.
    const DocumentOpener recordOpened = [this](const QUrl& url) { opened.push_back(url); };
};

TEST_F(LaunchTest, AProgramGetsThePathAsOneArgumentWithoutAShell) {
    const QString folder = dir.filePath("my docs; touch INJECTED \"q\" $(touch SUB)");
    ASSERT_TRUE(QDir().mkpath(folder));
    ArgumentRecorder recorder(dir.path());
    const ExportLaunch launch = ComposeExportLaunch(recorder.Program, folder, "TempSummary.rtf", "/n");
    Launch(launch.LaunchTarget, launch.LaunchParameters, recordOpened);
    EXPECT_EQ(recorder.Arguments(), QStringList({folder + "/TempSummary.rtf", "/n"}));
    EXPECT_FALSE(QFile::exists(dir.filePath("INJECTED")));
    EXPECT_FALSE(QFile::exists(dir.filePath("SUB")));
    EXPECT_FALSE(QFile::exists("INJECTED"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LaunchTest, ADocumentGoesToTheDesktopAndAMissingProgramToNothing) {
    const QString document = dir.filePath("a b;c.rtf");
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Launch(document, "", recordOpened);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(document));

    // Neither a file nor a program: nothing is opened, nothing is said. A
    // bare name is looked for as a program, not in the current folder.
    Launch(dir.filePath("no-such-program"), "\"x\"", recordOpened);
    const QString current = QDir::currentPath();
    QDir::setCurrent(dir.path());
    Launch("a b;c.rtf", "", recordOpened);
    QDir::setCurrent(current);
    EXPECT_EQ(opened.size(), 1);
}
