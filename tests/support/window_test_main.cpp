#include <QApplication>
#include <gtest/gtest.h>

// For tests of the windows. Test discovery runs the binary without ctest's environment:
// default to the offscreen platform here.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
