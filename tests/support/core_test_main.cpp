#include <QCoreApplication>
#include <gtest/gtest.h>

// For tests that need Qt's event loop (sockets, serial ports, processes) but no window.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
