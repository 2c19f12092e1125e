#include <QApplication>

#include "base/UGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Window tests run without a display unless a platform is chosen.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // The tests live outside the program folder; help files and default
    // calibrations are read from it.
    merlow::SetDataFolder(QStringLiteral(MERLOW_BIN_DIR));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
