#include <QApplication>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include "support/own_network.h"
#endif

// For tests of the windows. Test discovery runs the binary without ctest's environment:
// default to the offscreen platform here.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifndef Q_OS_WIN
    // A test re-run in a network namespace of its own finds loopback up, as on any machine,
    // before any fixture listens on it.
    if (insideOwnNetwork() && !bringLoopbackUp())
        return EXIT_FAILURE;
#endif
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
