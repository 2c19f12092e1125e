#include <QCoreApplication>

#include <gtest/gtest.h>

// Qt's serial and file classes want an application object on the thread.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
