#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Painting and fonts want a GUI application; no windows are opened, so the
// tests need no display unless a platform is chosen (listing the tests runs
// this too).
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
