// The export window offscreen, and the editor's "Open in another program"
// saving the document and handing it on.
#include "help/HtmlHelp.h"
#include "help/HelpViewer.h"
#include "config/ProgramSettings.h"
#include "summary/Launch.h"
#include "richtext/RtfReader.h"
#include "summary/SummaryEditor.h"
#include "tests/summary/EditorControls.h"
#include "summary/ExportWindow.h"
#include "tests/summary/ExportScript.h"
#include "tests/support/UiHelpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace merlow;
using namespace merlow::config;
using namespace merlow::richtext;
using namespace merlow::summary;

namespace {

// A file that cannot be opened reads as empty, so an empty result alone does not prove that the
// file exists.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sends one key press per character straight to the target and synchronously, so an edit's
// reaction to a character is finished before the next one arrives. setText would put the whole
// text in at once and skip these in-between states.
void Type(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        // The key code is 0 because a line edit inserts the event's text, not its key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

// The export window's controls, found as a user finds them: by what they are.
QLineEdit* Edit(QWidget& window, const char* name) { return window.findChild<QLineEdit*>(name); }
// findChild gives null when no child has this type and object name. The tests use the result at
// once, so a control renamed in the window has to be renamed here too.
QPushButton* Button(QWidget& window, const char* name) { return window.findChild<QPushButton*>(name); }
QLabel* CommandLabel(QWidget& window) { return window.findChild<QLabel*>("RzLabel_Command"); }
QTreeView* FolderTree(QWidget& window) { return window.findChild<QTreeView*>("RzDirectoryTree_Export"); }

// Settings in a private folder, with the home folder in it too: the default
// export folder is home.
struct ExportTest : testing::Test, UiFixture {
    // The old HOME is saved in the initialiser list, before the body replaces it. HOME points to
    // the private folder before the settings are loaded and a window is built, so a lookup of the
    // home folder from then on ends up inside Dir.
    ExportTest() : home(Dir.filePath("home")), oldHome(qgetenv("HOME")) {
        QDir().mkpath(home);
        qputenv("HOME", QFile::encodeName(home));
        (void)Store().Load(stored);
    }
    ~ExportTest() override {
        qputenv("HOME", oldHome);
    }
    // Answers the overwrite question, recording it.
    void AnswerQuestions(MessageAnswer answer) {
        // The lambda holds the answer by value because it is called long after this function has
        // returned. It stays in force until the next call replaces it, as the overwrite test does
        // when it goes from No to Yes.
        Recorder.AnswerWith([answer](const MessageRequest&) { return answer; });
    }
    // Has no trailing slash; the expected paths are built as home + "/name".
    QString home;
    QByteArray oldHome;
    // Filled by the opener that EditorExportTest installs.
    QList<QUrl> opened;
    // A test that needs other export settings changes them here before it builds the window.
    ProgramSettings stored;
};

} // namespace

// With no program in the entry before the file, the file itself becomes the launch target and the
// parameters stay empty.
TEST_F(ExportTest, DefaultsPreviewTheHomeFolderAndExecuteOpensTheFileItself) {
    ExportWindow window(stored.SummaryExport, Boxes());
    // The tests call this between building the window and touching its controls.
    window.TakeSettings();
    window.show();
    EXPECT_EQ(window.windowTitle(), " Export the summary as a *.RTF file to another program");
    EXPECT_EQ(window.size(), QSize(704, 443));
    EXPECT_EQ(window.SelectedFolder(), home);
    EXPECT_EQ(Edit(window, "RzEdit_ExportFile")->text(), "TempSummary.rtf");
    // The preview joins the entry before, the path and the entry after with single spaces. Both
    // entries are empty here, so a space remains at each end.
    EXPECT_EQ(CommandLabel(window)->text(), " " + home + "/TempSummary.rtf ");
    EXPECT_EQ(Button(window, "RzBitBtn_Execute")->toolTip(), "Accept any changes made.");
    EXPECT_EQ(Button(window, "RzBitBtn_Exit")->toolTip(), "Reject any changes made.");

    Button(window, "RzBitBtn_Execute")->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.ExportPath, home + "/TempSummary.rtf");
    EXPECT_EQ(window.LaunchTarget, home + "/TempSummary.rtf");
    EXPECT_EQ(window.LaunchParameters, "");
    // The window itself writes nothing.
    EXPECT_FALSE(QFile::exists(window.ExportPath));
    // The target does not exist yet, so there is no overwrite question to ask.
    EXPECT_TRUE(Messages.isEmpty());
}

// What follows the first dot gives way to ".rtf": "report.doc" becomes "report.rtf" and "a.b.c"
// becomes "a.rtf", not "a.b.rtf". A name without a dot gets the extension added.
TEST_F(ExportTest, EntriesFollowTheFileNameRuleAndThePreviewFollowsThem) {
    ExportWindow window(stored.SummaryExport, Boxes());
    window.TakeSettings();
    window.show();
    Edit(window, "RzEdit_ExportFile")->clear();
    Edit(window, "RzEdit_ExportFile")->setFocus();
    Type(Edit(window, "RzEdit_ExportFile"), "summary");
    EXPECT_EQ(Edit(window, "RzEdit_ExportFile")->text(), "summary.rtf");
    // The 7 letters of "summary" put the cursor just before the added ".rtf". If completing the
    // name moved it to the end, the next letter typed would land behind the extension.
    EXPECT_EQ(Edit(window, "RzEdit_ExportFile")->cursorPosition(), 7);
    // A selected extension would be replaced by the next key.
    EXPECT_FALSE(Edit(window, "RzEdit_ExportFile")->hasSelectedText());

    Edit(window, "RzEdit_ExportFile")->setText("report.doc");
    EXPECT_EQ(Edit(window, "RzEdit_ExportFile")->text(), "report.rtf");
    Edit(window, "RzEdit_ExportFile")->setText("a.b.c");
    EXPECT_EQ(Edit(window, "RzEdit_ExportFile")->text(), "a.rtf");
    Edit(window, "RzEdit_Before")->setText("winword");
    Edit(window, "RzEdit_AFter")->setText("/n");
    EXPECT_EQ(CommandLabel(window)->text(), "winword " + home + "/a.rtf /n");

    Button(window, "RzBitBtn_Execute")->click();
    // The first entry becomes the program and the rest its parameters. The path is quoted there,
    // unlike in the preview, so that a path with spaces stays one argument.
    EXPECT_EQ(window.LaunchTarget, "winword");
    EXPECT_EQ(window.LaunchParameters, "\"" + home + "/a.rtf\" /n");
}

// Runs once with a short path and once with one too long for the question, so that both ways of
// showing the path are covered. In each pass the same window is first refused and then allowed to
// go on.
TEST_F(ExportTest, AnExistingFileIsOverwrittenOnlyAfterYes) {
    const QString deep =
        home + "/calibration reports of the transmitter hall/station four/2026/december/transmitter room";
    QDir().mkpath(deep);
    for (const QString& folder : {home, deep}) {
        SCOPED_TRACE(folder.toStdString());
        const QString path = folder + "/TempSummary.rtf";
        // Creates an empty file; the temporary QFile closes it at the end of the statement.
        QFile(path).open(QIODevice::WriteOnly);
        ExportWindow window(stored.SummaryExport, Boxes());
        window.TakeSettings();
        window.SelectFolder(folder);
        window.show();

        // The second pass would otherwise still hold the questions of the first.
        Messages.clear();
        AnswerQuestions(MessageAnswer::No);
        Button(window, "RzBitBtn_Execute")->click();
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(window.isVisible());
        // After No both results stay empty, so a caller that looks at them finds nothing to save
        // or launch.
        EXPECT_TRUE(window.LaunchTarget.isEmpty());
        EXPECT_TRUE(window.ExportPath.isEmpty());

        AnswerQuestions(MessageAnswer::Yes);
        Button(window, "RzBitBtn_Execute")->click();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.ExportPath, path);
        // Still empty after Yes: the answer permits the overwrite, but the window does not write
        // the file.
        EXPECT_EQ(ReadAll(path), "");

        // The path within 500 pixels of the window's font, folders first to go.
        const QString question = Messages.front();
        // Cutting the fixed text off both ends leaves the path just as the user sees it.
        const QString prefix = "File ", suffix = " exists.\r\nDo you want to overwrite it ?";
        ASSERT_TRUE(question.startsWith(prefix) && question.endsWith(suffix));
        const QString shown = question.mid(prefix.size(), question.size() - prefix.size() - suffix.size());
        EXPECT_LE(window.fontMetrics().horizontalAdvance(shown), 500);
        EXPECT_TRUE(shown.endsWith("/TempSummary.rtf"));
        // The home path fits and is shown whole. The deep one loses its leading folders and starts
        // with "/.../", while the file name at the end is kept.
        if (folder == home)
            EXPECT_EQ(shown, path);
        else
            EXPECT_TRUE(shown.startsWith("/.../")) << shown.toStdString();
    }
}

// The tree fills in the background; the stored folder must still be in view
// once its ancestors have loaded, among many siblings before and after it.
TEST_F(ExportTest, TheStoredFolderIsInViewOnceTheTreeHasLoaded) {
    // The numbers are padded to two digits so that the names sort in numeric order, sibling00 to
    // sibling79. The stored folder's parent, sibling55, then has 55 siblings above it and 24
    // below.
    for (int i = 0; i < 80; ++i)
        QDir(home).mkpath(QStringLiteral("sibling%1").arg(i, 2, 10, QLatin1Char('0')));
    const QString reports = home + "/sibling55/reports";
    QDir().mkpath(reports);
    stored.SummaryExport.Folder = reports;
    ExportWindow window(stored.SummaryExport, Boxes());
    window.TakeSettings();
    QTreeView* tree = FolderTree(window);
    // The siblings' folder loaded in the background, then sorted: the rows
    // have moved under the first scroll.
    bool siblingsLoaded = false, sortedSince = false;
    // The flag is joined with |= so that a later signal for another folder cannot clear it.
    // Comparing QDir objects lets two spellings of the same folder match.
    QObject::connect(static_cast<QFileSystemModel*>(tree->model()), &QFileSystemModel::directoryLoaded,
                     [&](const QString& path) { siblingsLoaded |= QDir(path) == QDir(home); });
    // A sort counts only once the siblings are loaded; an earlier layout change leaves sortedSince
    // false.
    QObject::connect(tree->model(), &QAbstractItemModel::layoutChanged, [&] { sortedSince |= siblingsLoaded; });
    window.show();
    // The whole row has to lie inside the viewport, so a row that is scrolled away or cut off at
    // an edge fails.
    const auto inView = [&] {
        const QModelIndex current = tree->selectionModel()->currentIndex();
        return current.isValid() && tree->viewport()->rect().contains(tree->visualRect(current));
    };
    // An assertion, since without the sort the row could still be in view from the first scroll
    // and the next check would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return sortedSince; }, 5000));
    EXPECT_TRUE(inView());
    EXPECT_EQ(window.SelectedFolder(), reports);
}

TEST_F(ExportTest, WithoutAFolderExecuteWaitsForOne) {
    // Neither "gone" nor "deeper" exists, so home is the nearest folder that the tree can open.
    stored.SummaryExport.Folder = home + "/gone/deeper";
    ExportWindow window(stored.SummaryExport, Boxes());
    window.TakeSettings();
    window.show();
    EXPECT_EQ(window.SelectedFolder(), "");
    EXPECT_FALSE(Button(window, "RzBitBtn_Execute")->isEnabled());
    // Said in place of a preview that would point at the root folder, with
    // the tree open where the folder was.
    EXPECT_EQ(CommandLabel(window)->text(),
              "The folder " + home + "/gone/deeper does not exist: choose the folder to export into.");
    auto* model = qobject_cast<QFileSystemModel*>(FolderTree(window)->model());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(FolderTree(window)->isExpanded(model->index(home)));
    // click() does nothing on a disabled button, so the window has to stay open.
    Button(window, "RzBitBtn_Execute")->click();
    EXPECT_TRUE(window.isVisible());

    // Choosing a folder that exists is enough to enable Execute and bring the preview back.
    window.SelectFolder(Dir.path());
    EXPECT_TRUE(Button(window, "RzBitBtn_Execute")->isEnabled());
    EXPECT_EQ(CommandLabel(window)->text(), " " + Dir.path() + "/TempSummary.rtf ");
}

// A chosen folder deleted while the window is open: nothing else is chosen
// in its place, and the user is told, whether the tree has seen the deletion
// yet (Execute) or later.
TEST_F(ExportTest, ADeletedFolderIsNotReplacedSilently) {
    // The two passes differ in who finds the deletion first, Execute or the tree, and must end in
    // the same state.
    for (const bool waitForTheTree : {false, true}) {
        SCOPED_TRACE(waitForTheTree);
        const QString folder = home + "/reports";
        // The first pass deletes this folder, so the second has to make it again. The neighbour is
        // still there by then, which mkpath accepts.
        QDir().mkpath(folder);
        QDir().mkpath(home + "/reports-next");
        ExportWindow window(stored.SummaryExport, Boxes());
        window.TakeSettings();
        window.SelectFolder(folder);
        window.show();
        ASSERT_EQ(window.SelectedFolder(), folder);
        // The tree hears of a deletion only in a folder it has listed (and so
        // watches); the neighbour's row shows that it has.
        auto* model = qobject_cast<QFileSystemModel*>(FolderTree(window)->model());
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return model->rowCount(model->index(home)) >= 2; }, 5000));
        // When the test does not wait for the tree, no event loop runs between this deletion and
        // the click, so Execute has to notice the missing folder itself.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        if (waitForTheTree)
            EXPECT_TRUE(WaitUntil([&] { return CommandLabel(window)->text().startsWith("The folder"); }, 5000));
        else
            Button(window, "RzBitBtn_Execute")->click();
        EXPECT_EQ(window.SelectedFolder(), "");
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.ExportPath.isEmpty());
        EXPECT_FALSE(Button(window, "RzBitBtn_Execute")->isEnabled());
        EXPECT_EQ(CommandLabel(window)->text(),
                  "The folder " + folder + " does not exist: choose the folder to export into.");
    }
}

// Goes through three windows: one left with Exit alone, one saved and then left with Exit, and one
// built from what the second kept.
TEST_F(ExportTest, ExitKeepsNothingAndSaveKeepsTheEntriesForTheNextExport) {
    ExportSettings kept;
    {
        ExportWindow window(stored.SummaryExport, Boxes());
        window.TakeSettings();
        Edit(window, "RzEdit_Before")->setText("lowriter");
        Button(window, "RzBitBtn_Exit")->click();
        EXPECT_TRUE(window.LaunchTarget.isEmpty());
        EXPECT_TRUE(window.ExportPath.isEmpty());
        EXPECT_FALSE(window.KeptSettings);
    }
    // Leaving with Exit must not create the settings file either.
    EXPECT_FALSE(QFile::exists(StorePath()));

    const QString folder = Dir.filePath("exports");
    QDir().mkpath(folder);
    {
        ExportWindow window(stored.SummaryExport, Boxes());
        window.TakeSettings();
        window.show();
        window.SelectFolder(folder);
        Edit(window, "RzEdit_ExportFile")->setText("station4");
        Edit(window, "RzEdit_Before")->setText("lowriter");
        Edit(window, "RzEdit_AFter")->setText("--norestore");
        // Save leaves the window open, and the Exit that follows does not take back what was
        // saved.
        Button(window, "RzBitBtn_Save")->click();
        EXPECT_TRUE(window.isVisible());
        Button(window, "RzBitBtn_Exit")->click();
        EXPECT_TRUE(window.LaunchTarget.isEmpty());
        ASSERT_TRUE(window.KeptSettings);
        // Copied out because the window is destroyed at the end of this block.
        kept = *window.KeptSettings;
    }
    EXPECT_EQ(kept.Folder, folder);
    // The name is kept as completed by the file name rule, not as it was entered.
    EXPECT_EQ(kept.File, "station4.rtf");
    EXPECT_EQ(kept.Before, "lowriter");
    EXPECT_EQ(kept.After, "--norestore");

    ExportWindow next(kept, Boxes());
    next.TakeSettings();
    EXPECT_EQ(next.SelectedFolder(), folder);
    EXPECT_EQ(CommandLabel(next)->text(), "lowriter " + folder + "/station4.rtf --norestore");
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(ExportTest, HelpShowsTheExportTopicOfTheSummaryHelp) {
    ExportWindow window(stored.SummaryExport, Boxes());
    window.TakeSettings();
    window.show();
    Button(window, "RzBitBtn_Help")->click();
    // Stops the test before the viewer is dereferenced below.
    ASSERT_NE(window.Help().Viewer(), nullptr);
    EXPECT_TRUE(window.Help().ChmFile().endsWith("/Dazezira.chm"));
    EXPECT_EQ(window.Help().Viewer()->CurrentTopic(), "/export.htm");
}

namespace {

struct EditorExportTest : ExportTest {
    // The members are initialised in the order they are declared: seams, help, then editor, which
    // takes both. Moving editor above them would hand it objects that do not exist yet. The stored
    // settings belong to the base class and are loaded before that.
    EditorExportTest()
        : help(nullptr), editor(EditorSettings(), help, Boxes(), nullptr, seams) {
        editor.Editor->textCursor().insertText("Forward calibration of station four");
    }
    // Reads the export back as RTF and compares plain text, so the checks do not depend on the
    // exact bytes written.
    QString DocumentText(const QString& path) {
        QTextDocument doc;
        ReadRtf(ReadAll(path), doc);
        return doc.toPlainText();
    }
    // As the main window opens the editor: with the stored export settings.
    SummaryEditorSettings EditorSettings() const {
        SummaryEditorSettings settings;
        settings.Export = stored.SummaryExport;
        return settings;
    }
    // The opener records what it is given; the export window is shown as
    // each test says.
    std::shared_ptr<SummaryEditorServices> seams = [this] {
        // The object is shared with the editor, so a test can set showExportWindow after the
        // editor has been built and the editor still uses it.
        auto services = std::make_shared<SummaryEditorServices>();
        // Takes the place of the desktop's opener, so no real application starts during the tests.
        services->openDocument = [this](const QUrl& url) { opened.push_back(url); };
        return services;
    }();
    help::HtmlHelp help;
    SummaryEditor editor;
};

} // namespace

TEST_F(EditorExportTest, SavesTheDocumentAndStartsTheProgramWithItsPath) {
    // Spaces, a semicolon and quotes would break the path apart if the command line were read by a
    // shell or split at spaces. The program has to receive it as one argument.
    const QString folder = Dir.filePath("my docs; touch INJECTED \"q\"");
    QDir().mkpath(folder);
    ArgumentRecorder recorder(Dir.path());
    // Takes the place of the modal loop: the entries are made and Execute is clicked before the
    // function returns to the editor. The locals captured by reference are still alive when the
    // command is triggered below.
    seams->showExportWindow = [&](ExportWindow& window) {
        window.SelectFolder(folder);
        Edit(window, "RzEdit_Before")->setText(recorder.Program);
        Edit(window, "RzEdit_AFter")->setText("/n");
        Button(window, "RzBitBtn_Execute")->click();
    };
    // Triggering a disabled action does nothing, and the checks below would then fail for a
    // misleading reason.
    ASSERT_TRUE(editor_controls::Command(editor, "ToolButton_Export")->isEnabled());
    editor_controls::Command(editor, "ToolButton_Export")->trigger();

    const QString path = folder + "/TempSummary.rtf";
    EXPECT_EQ(recorder.Arguments(), QStringList({path, "/n"}));
    EXPECT_EQ(DocumentText(path), "Forward calibration of station four");
    EXPECT_FALSE(QFile::exists(Dir.filePath("INJECTED")));
    // With a program named, the file goes to that program and not to the opener as well.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(EditorExportTest, WithoutAProgramTheSavedFileOpensInItsApplication) {
    // The real modal window, answered from inside its loop.
    OnNextModal([](QWidget* modal) {
        auto* window = qobject_cast<ExportWindow*>(modal);
        ASSERT_NE(window, nullptr);
        Button(*window, "RzBitBtn_Execute")->click();
    });
    // Does not return until the modal window has closed, which is why its answer had to be
    // registered first.
    editor_controls::Command(editor, "ToolButton_Export")->trigger();
    const QString path = home + "/TempSummary.rtf";
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(path));
    EXPECT_EQ(DocumentText(path), "Forward calibration of station four");
}

TEST_F(EditorExportTest, ExitOrAFailedSaveLaunchesNothing) {
    seams->showExportWindow = [](ExportWindow& window) { Button(window, "RzBitBtn_Exit")->click(); };
    editor_controls::Command(editor, "ToolButton_Export")->trigger();
    EXPECT_FALSE(QFile::exists(home + "/TempSummary.rtf"));

    // A folder that is a file cannot be written, whoever runs the test.
    const QString file = Dir.filePath("plain");
    QFile(file).open(QIODevice::WriteOnly);
    seams->showExportWindow = [&](ExportWindow& window) {
        // Fills in the results directly, without Execute, because a plain file cannot be selected
        // as a folder. The editor then tries to save to this path and fails.
        window.ExportPath = window.LaunchTarget = file + "/x.rtf";
    };
    editor_controls::Command(editor, "ToolButton_Export")->trigger();
    // The count covers both exports, so it also shows that Exit brought up no message.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_FALSE(Messages.front().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    // A failed export must not give the document a new name.
    EXPECT_EQ(editor.FileName(), "Untitled");
}

// A file on FAT, NTFS or exFAT volumes carries the execute bit: the exported
// document still opens in its application and is never run.
TEST_F(EditorExportTest, AnExportedFileWithTheExecuteBitIsOpenedAsADocument) {
    const QString path = home + "/TempSummary.rtf";
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // Kept by the save, as a FAT mount would give it anyway.
    old.setPermissions(old.permissions() | QFile::ExeOwner | QFile::ExeUser);
    AnswerQuestions(MessageAnswer::Yes);
    seams->showExportWindow = [](ExportWindow& window) { Button(window, "RzBitBtn_Execute")->click(); };
    editor_controls::Command(editor, "ToolButton_Export")->trigger();
    // If the save dropped the execute bit, the checks below would pass without testing anything.
    ASSERT_TRUE(QFileInfo(path).isExecutable());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(path));
    EXPECT_EQ(DocumentText(path), "Forward calibration of station four");
}

// On a full disk the export says which file failed and why, keeps the old
// file whole and opens nothing.
TEST_F(EditorExportTest, AnExportOntoAFullDiskKeepsTheOldFile) {
    const QString path = home + "/TempSummary.rtf";
    const QByteArray before = "{\\rtf1 the export of last week}";
    // With 0 not a single byte can be written; with 16 the write starts and breaks off partway.
    // The old file has to survive both.
    for (const rlim_t room : {rlim_t(0), rlim_t(16)}) {
        SCOPED_TRACE(room);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(before);
        old.close();
        Messages.clear();
        AnswerQuestions(MessageAnswer::Yes);
        seams->showExportWindow = [](ExportWindow& window) { Button(window, "RzBitBtn_Execute")->click(); };
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit saved = limit;
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the export can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Lowers the soft limit alone. An ordinary process may raise it again up to the hard
        // limit, but could not undo a lowered hard limit.
        limit.rlim_cur = room;
        setrlimit(RLIMIT_FSIZE, &limit);
        editor_controls::Command(editor, "ToolButton_Export")->trigger();
        // Restored before the checks, because the limit applies to every file this process writes,
        // not just the export.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(ReadAll(path), before);
        ASSERT_EQ(Messages.size(), 2); // the overwrite question, then the error
        EXPECT_TRUE(Messages[1].startsWith("Cannot export the summary to " + path + ": ")) << Messages[1].toStdString();
        // Something must follow the colon, namely the reason for the failure.
        EXPECT_GT(Messages[1].size(), QString("Cannot export the summary to " + path + ": ").size());
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(QDir(home).entryList(QDir::Files), QStringList{"TempSummary.rtf"}) << "no temporary file stays";
    }
}
