// The compiled help files of the build and the viewer over them.
#include "help/ChmFile.h"
#include "help/HtmlHelp.h"
#include "help/HelpViewer.h"
#include "tests/support/ToolProcess.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::help;

// A context id is looked up in the map of one help file and gives a topic path with a leading
// slash, which must then lead to a page with content. A file that does not open ends the test,
// while a wrong mapping is recorded and the next case still runs.
TEST(HelpFiles, EveryContextIdTheProgramUsesIsMapped) {
    struct Case {
        const char* file;
        quint32 id;
        const char* topic;
    };
    const Case cases[] = {
        {"Merlow.chm", 2000, "/main.htm"},     {"Merlow.chm", 3060, "/calibration.htm"},
        {"Merlow.chm", 2700, "/summary.htm"},  {"Merlow.chm", 4000, "/update.htm"},
        {"Dazezira.chm", 4530, "/printing.htm"}, {"Dazezira.chm", 2730, "/export.htm"},
    };
    for (const Case& c : cases) {
        ChmFile chm;
        ASSERT_TRUE(chm.Open(ToolPath(c.file))) << c.file;
        EXPECT_EQ(chm.ResolveContext(c.id), c.topic) << c.file << " " << c.id;
        EXPECT_FALSE(chm.Read(c.topic).isEmpty());
    }
    ChmFile chm;
    ASSERT_TRUE(chm.Open(ToolPath("Merlow.chm")));
    // Ids are kept per file: 4530 leads to /printing.htm in Dazezira.chm, so an answer here would
    // mean that the two maps had been mixed.
    EXPECT_TRUE(chm.ResolveContext(4530).isEmpty()) << "mapped only in the other file";
    // The counts are lower bounds, so topics can be added without touching the test. For a list
    // that is too short, value returns a default entry and does not read past the end.
    EXPECT_GE(chm.Contents().size(), 6);
    EXPECT_EQ(chm.Contents().value(1).Depth, 1) << "nested under the main window";
    EXPECT_GE(chm.Index().size(), 10);
    EXPECT_FALSE(QImage::fromData(chm.Read("/images/main-window.png")).isNull());
}

// Every topic the contents or the index names is in the file, and every
// picture and page a topic points to is in it too: chmcmd takes only what
// the project lists, and leaves out the rest without a word.
TEST(HelpFiles, EveryTopicItsPicturesAndLinksAreInTheFile) {
    for (const char* file : {"Merlow.chm", "Dazezira.chm"}) {
        ChmFile chm;
        ASSERT_TRUE(chm.Open(ToolPath(file))) << file;
        QSet<QString> topics;
        for (const QList<HelpEntry>& entries : {chm.Contents(), chm.Index()})
            for (const HelpEntry& e : entries) {
                EXPECT_TRUE(chm.Exists(e.Local)) << file << ": " << qPrintable(e.Name) << " -> " << qPrintable(e.Local);
                topics.insert(e.Local);
            }
        // Group 2 ends before a quote, a hash or a colon, so upload.htm#top gives upload.htm. A
        // target that is only a fragment, such as #top, does not match, since the group needs at
        // least one character.
        static const QRegularExpression target(R"re((src|href)="([^"#:]+)[^"]*")re");
        for (const QString& topic : topics) {
            const QString html = QString::fromUtf8(chm.Read(topic));
            for (const QRegularExpressionMatch& m : target.globalMatch(html)) {
                // Targets are relative to the page that holds them: b.png in /sub/a.htm becomes
                // /sub/b.png, the absolute form that Exists and Read are given here.
                const QString path = QUrl(topic).resolved(QUrl(m.captured(2))).path();
                ASSERT_TRUE(chm.Exists(path)) << file << ": " << qPrintable(topic) << " -> " << qPrintable(path);
                // A link target only has to exist, while a picture must also decode: fromData
                // returns a null image for bytes it cannot read as one.
                if (m.captured(1) == "src") {
                    EXPECT_FALSE(QImage::fromData(chm.Read(path)).isNull()) << qPrintable(path);
                }
            }
        }
    }
}

// The bench features have their topics, nested where a technician looks for
// them, and found in the index by the words of their windows.
TEST(HelpFiles, TheBenchFeaturesHaveTopics) {
    ChmFile chm;
    ASSERT_TRUE(chm.Open(ToolPath("Merlow.chm")));
    // A topic missing from the contents gives -1, so it fails the same comparison with 1 as a
    // topic nested wrongly. The first entry with the path decides.
    auto depthOf = [&](const QString& local) {
        for (const HelpEntry& e : chm.Contents())
            if (e.Local == local)
                return e.Depth;
        return -1;
    };
    for (const char* topic : {"/alarm.htm", "/history.htm", "/logging.htm", "/replay.htm", "/publish.htm",
                              "/refmeter.htm", "/radio.htm"})
        EXPECT_EQ(depthOf(topic), 1) << topic;
    QStringList index;
    for (const HelpEntry& e : chm.Index())
        index << e.Name;
    for (const char* word : {"SWR alarm", "Peak hold", "dBm", "History", "Logging", "Replay", "MQTT",
                             "Reference meter", "Auto capture"})
        EXPECT_TRUE(index.contains(word)) << word;
}

// Depth follows the open UL lists, with the outermost at 0: B sits in a second list and gets 1,
// and C comes after that list has closed and is back at 0. Paths come out absolute with forward
// slashes, but an entry without a Local keeps an empty path and not a lone slash.
TEST(HelpFiles, SitemapNesting) {
    const QByteArray hhc = R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="A">
        <param name="Local" value="a.htm"></OBJECT><UL><LI><OBJECT type="text/sitemap">
        <param name="Name" value="B"><param name="Local" value="sub\b.htm"></OBJECT></UL>
        <LI><OBJECT type="text/sitemap"><param name="Name" value="C"></OBJECT></UL>)";
    const QList<HelpEntry> entries = ParseSitemap(hhc);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].Local, "/a.htm");
    EXPECT_EQ(entries[1].Local, "/sub/b.htm");
    EXPECT_EQ(entries[1].Depth, 1);
    EXPECT_EQ(entries[2].Depth, 0);
    EXPECT_TRUE(entries[2].Local.isEmpty());
}

TEST(HelpViewer, OpensTheTopicOfAContextWithLinksAndPictures) {
    HtmlHelp help(nullptr);
    help.SetChmFile(ToolPath("Merlow.chm"));
    help.ShowContext(3060);
    HelpViewer* viewer = help.Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "HH Window");
    EXPECT_FALSE(viewer->NavigationShown()) << "a single pane until expanded";
    auto* options = viewer->findChild<QToolButton*>("Options");
    ASSERT_NE(options, nullptr) << "expand, back, options and print";
    QStringList entries;
    // Separators are actions too and have no text, hence the empty string before Print in the
    // expected list.
    for (QAction* a : options->menu()->actions())
        entries << a->text();
    EXPECT_EQ(entries, QStringList({"Show tabs", "Back", "Forward", "Home", "Refresh", "", "Print..."}));
    auto* print = viewer->findChild<QAction*>("Print");
    ASSERT_NE(print, nullptr);
    const QImage printIcon = print->icon().pixmap(16).toImage();
    EXPECT_FALSE(printIcon.isNull());
    EXPECT_NE(printIcon, viewer->style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(16).toImage())
        << "Print shows no Save picture";
    viewer->ToggleNavigation();
    EXPECT_TRUE(viewer->NavigationShown());
    EXPECT_EQ(viewer->CurrentTopic(), "/calibration.htm");
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains("Calibrating a direction"));

    // A link as the page writes it, resolved as a click resolves it.
    ASSERT_TRUE(viewer->Browser()->toHtml().contains("upload.htm"));
    // setSource adds to the browser's history, which gives backward a page to return to.
    viewer->Browser()->setSource(viewer->Browser()->source().resolved(QUrl("upload.htm")));
    EXPECT_EQ(viewer->CurrentTopic(), "/upload.htm");
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains("Sending to the module"));
    viewer->Browser()->backward();
    EXPECT_EQ(viewer->CurrentTopic(), "/calibration.htm");

    // The viewer pointer taken earlier is still used here, so a second ShowContext must show its
    // topic in the same window and not in a new one.
    help.ShowContext(2000);
    EXPECT_EQ(viewer->CurrentTopic(), "/main.htm");
    const QVariant picture =
        viewer->Browser()->loadResource(QTextDocument::ImageResource, QUrl("/images/main-window.png"));
    EXPECT_FALSE(picture.value<QImage>().isNull());

    help.ShowContext(9999);
    EXPECT_EQ(viewer->CurrentTopic(), "/main.htm") << "an unmapped id shows the first topic";
    help.Close();
}

// The pictures of a page come out of the help file as the page names them,
// relative to the page, the way the layout asks for them.
TEST(HelpViewer, ShowsThePicturesOfATopic) {
    HtmlHelp help(nullptr);
    help.SetChmFile(ToolPath("Merlow.chm"));
    help.ShowContext(2000);
    HelpViewer* viewer = help.Viewer();
    ASSERT_NE(viewer, nullptr);
    for (const char* topic : {"/main.htm", "/alarm.htm", "/refmeter.htm"}) {
        viewer->ShowTopic(topic);
        ASSERT_EQ(viewer->CurrentTopic(), topic);
        QTextDocument* document = viewer->Browser()->document();
        int pictures = 0;
        // The parsed document keeps a picture as a fragment whose character format is an image
        // format, so the walk goes through the fragments of each block and passes over plain text.
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
            for (auto f = b.begin(); !f.atEnd(); ++f) {
                const QTextCharFormat format = f.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                ++pictures;
                const QString name = format.toImageFormat().name();
                // The document is asked, not the help file, and with the name as it stands in the
                // page, so the lookup of relative names is tested along with the picture.
                const QVariant image = document->resource(QTextDocument::ImageResource, QUrl(name));
                EXPECT_FALSE(image.value<QImage>().isNull()) << topic << " " << qPrintable(name);
            }
        // Without a minimum, a page whose pictures were all dropped would pass, because the loop
        // would have nothing to check.
        EXPECT_GE(pictures, 1) << topic;
    }
    help.Close();
}

// A missing file must not keep the window from being made: ShowContext still yields a viewer, and
// its page is blank.
TEST(HelpViewer, AMissingFileShowsAnEmptyViewer) {
    HtmlHelp help(nullptr);
    help.SetChmFile(ToolPath("NoSuch.chm"));
    help.ShowContext(2000);
    ASSERT_NE(help.Viewer(), nullptr);
    EXPECT_TRUE(help.Viewer()->Browser()->toPlainText().isEmpty());
    help.Close();
}
