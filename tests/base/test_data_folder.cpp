// Where the read-only data is found: beside the executable in the build
// tree, in the installed data folder otherwise.
#include "base/ProgramFolders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace merlow;

TEST(DataFolder, BuildTreeFirstThenTheInstalledFolder) {
    QTemporaryDir root;
    const QString build = root.filePath("build/bin"), installed = root.filePath("usr/bin");
    const QString share = root.filePath("usr/share/merlow"), bare = root.filePath("bare/bin");
    for (const QString& folder : {build + "/Caldata", installed, share, bare, root.filePath("build/share/merlow")})
        ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(ResolveDataFolder(build), build + "/") << "data beside the program wins";
    EXPECT_EQ(ResolveDataFolder(installed), share + "/");
    EXPECT_EQ(ResolveDataFolder(bare), bare + "/") << "nothing anywhere: the program's own folder";
}

// The summary's temporary file is named after the time of day, to the
// millisecond, in the temporary folder.
TEST(DataFolder, TheSummaryTempFileIsNamedAfterTheTime) {
    EXPECT_EQ(SummaryTempFileName("/opt/merlow/Temp", QTime(9, 5, 3, 7)), "/opt/merlow/Temp/DATA_090503007.RTF");
}
