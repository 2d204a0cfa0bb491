/*
 * Checks the merging of the system's port names with the configured network boards, and on Windows
 * also how a chosen name is resolved against the finished list. Both are table-driven: each row
 * gives the inputs and the exact entries expected, order included.
 */
#include <gtest/gtest.h>

#include "board/port_list.h"

// The port list as Windows builds it, from the names in the system's table of serial ports
// and the network boards configured in "[ports]": pure, so every build checks it.

namespace {

PortEntry serial(const char* name) {
    return {QString::fromLatin1(name), QStringLiteral("\\\\.\\") + QString::fromLatin1(name)};
}

PortEntry network(const char* name, const char* value) {
    return {QString::fromLatin1(name), QString::fromLatin1(value)};
}

QStringList names(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* name : list)
        result << QString::fromLatin1(name);
    return result;
}

} // namespace

TEST(WindowsPortList, ListsTheSystemsPortsOnceEachInItsOrderThenTheNetworkBoards) {
    // A configured address takes its name from its position: index 1 is COM2 and index 4 is COM5,
    // and empty entries only hold a place. The system wins a clash over a name. An address needs
    // both a host and a port, and the scheme may be in upper case.
    const struct {
        const char* what;
        QStringList system;
        std::optional<QStringList> configured;
        std::vector<PortEntry> expected;
    } cases[] = {
        {"the system's order, unsorted, each name once whatever its letter case",
         names({"COM3", "COM1", "com3", "COM10", "COM1"}),
         std::nullopt,
         {serial("COM3"), serial("COM1"), serial("COM10")}},
        {"no serial port at all", {}, std::nullopt, {}},
        {"network boards after the system's ports, in key order, under their key",
         names({"COM4"}),
         names({"", "tcp://10.0.0.40:4001", "", "", "TCP://anzeige.local:23"}),
         {serial("COM4"), network("COM2", "tcp://10.0.0.40:4001"),
          network("COM5", "TCP://anzeige.local:23")}},
        {"a key the system uses for a serial port stays the serial port",
         names({"COM2"}),
         names({"", "tcp://10.0.0.40:4001"}),
         {serial("COM2")}},
        {"device paths and malformed addresses are not listed; Windows names its own ports",
         names({"COM1"}),
         names({"/dev/ttyUSB0", "tcp://10.0.0.40", "tcp://:4001", "COM7"}),
         {serial("COM1")}},
        {"an empty section adds nothing", names({"COM1"}), QStringList{}, {serial("COM1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(windowsPortList(c.system, c.configured), c.expected);
    }
}

#ifdef Q_OS_WIN

TEST(WindowsPortList, ChoosingComNOpensTheListedEntryOrElseComNByItsDeviceName) {
    const std::vector<PortEntry> ports = {serial("COM3"), network("COM4", "tcp://10.0.0.40:4001")};
    // COM16 is not listed but is a valid name, so it resolves to its own device; COM17 is beyond
    // the range and gives nothing.
    const struct {
        const char* name;
        std::optional<PortEntry> expected;
    } cases[] = {
        {"COM3", serial("COM3")},
        {"COM4", network("COM4", "tcp://10.0.0.40:4001")},
        {"COM16", serial("COM16")},
        {"COM17", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choosablePort(ports, QString::fromLatin1(c.name)), c.expected);
    }
    // Even an empty list leaves a valid name choosable, so a port missing from the system's table
    // can still be tried.
    EXPECT_EQ(choosablePort({}, QStringLiteral("COM2")), serial("COM2"));
}

#endif
