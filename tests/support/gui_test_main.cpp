#include <QGuiApplication>

#include "base/UGlobals.h"

#include <gtest/gtest.h>

// Painting and fonts want a GUI application; no windows are opened.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    merlow::SetDataFolder(QStringLiteral(MERLOW_BIN_DIR));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
