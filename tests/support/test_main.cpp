#include <QCoreApplication>

#include "base/UGlobals.h"

#include <gtest/gtest.h>

// Qt's serial and file classes want an application object on the thread.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The tests live outside the program folder; help files and default
    // calibrations are read from it.
    merlow::SetDataFolder(QStringLiteral(MERLOW_BIN_DIR));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
