/*
 * Checks how configured network addresses are read, first one value at a time and then as entries
 * of a port list. A table of values goes through readNetworkAddress, which yields either an
 * address or a reason in German. The list test then passes one configuration to both
 * listPresentPorts and rejectedNetworkPorts, so that the two results can be compared by COM name.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "board/network_address.h"
#include "board/port_list.h"
#include "support/qt_printing.h"
#include "tools/boardview/board_pseudo_terminal.h"

namespace {

struct AddressCase {
    const char* value;
    std::optional<NetworkAddress> address;
    // The fragment is matched as a substring, so the rest of the wording may change without
    // breaking a case.
    const char* problem; // a part of the reason given; empty when the value is good
};

} // namespace

TEST(NetworkAddress, ReadsHostAndPortAndNamesWhatIsWrongWithAMalformedValue) {
    // The edges matter here: 65535 is accepted, 0 and 65536 are not, and 99999999999, too large
    // for 32 bits, must not wrap into a valid port. An IPv6 host needs its brackets in the value
    // but is returned without them.
    const AddressCase cases[] = {
        {"tcp://10.0.0.7:4001", NetworkAddress{QStringLiteral("10.0.0.7"), 4001}, ""},
        {"TCP://anzeige.halle.local:23", NetworkAddress{QStringLiteral("anzeige.halle.local"), 23},
         ""},
        {"tcp://[::1]:4001", NetworkAddress{QStringLiteral("::1"), 4001}, ""},
        {"tcp://127.0.0.1:65535", NetworkAddress{QStringLiteral("127.0.0.1"), 65535}, ""},
        {"tcp://10.0.0.7", std::nullopt, "kein Port"},
        {"tcp://10.0.0.7:", std::nullopt, "kein Port"},
        {"tcp://:4001", std::nullopt, "kein Host"},
        {"tcp://[]:4001", std::nullopt, "kein Host"},
        {"tcp://10.0.0.7:0", std::nullopt, "zwischen 1 und 65535"},
        {"tcp://10.0.0.7:65536", std::nullopt, "zwischen 1 und 65535"},
        {"tcp://10.0.0.7:99999999999", std::nullopt, "zwischen 1 und 65535"},
        {"tcp://10.0.0.7:-1", std::nullopt, "zwischen 1 und 65535"},
        {"tcp://10.0.0.7:40x", std::nullopt, "zwischen 1 und 65535"},
        {"tcp://::1:4001", std::nullopt, "eckige Klammern"},
        {"tcp://halle/anzeige:4001", std::nullopt, "kein Rechnername"},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.value);
        const NetworkAddressReading reading = readNetworkAddress(QString::fromUtf8(c.value));
        EXPECT_EQ(reading.address, c.address);
        EXPECT_TRUE(reading.problem.contains(QString::fromUtf8(c.problem)))
            << reading.problem.toStdString();
        // Every text contains the empty fragment, so for good values only this line proves that no
        // reason was given.
        EXPECT_EQ(reading.problem.isEmpty(), c.address.has_value());
    }
}

// A device server's address is listed under its key like a serial device; a malformed one
// is left out and named with its reason, so that the operator never picks an entry that
// cannot work.
TEST(PortList, ListsWellFormedNetworkAddressesBesideDevicesAndRejectsMalformedOnesWithTheReason) {
    BoardPseudoTerminal board;
    // The position gives the name, counted from COM1. The empty fourth entry uses up COM4 yet
    // appears in neither result, so the last address is still COM7.
    const QStringList configured{
        board.devicePath(),
        QStringLiteral("tcp://:4001"),
        QStringLiteral("tcp://127.0.0.1:4001"),
        QString(),
        QStringLiteral("tcp://anzeige"),
        QStringLiteral("tcp://anzeige:70000"),
        QStringLiteral("tcp://anzeige.halle:23"),
    };

    EXPECT_EQ(listPresentPorts(configured),
              (std::vector<PortEntry>{
                  {QStringLiteral("COM1"), board.devicePath()},
                  {QStringLiteral("COM3"), QStringLiteral("tcp://127.0.0.1:4001")},
                  {QStringLiteral("COM7"), QStringLiteral("tcp://anzeige.halle:23")},
              }));
    const std::vector<RejectedPort> rejected = rejectedNetworkPorts(configured);
    // Stops the test here on a wrong count, since the lines below index three elements.
    ASSERT_EQ(rejected.size(), 3u);
    EXPECT_EQ(rejected[0].name, QStringLiteral("COM2"));
    EXPECT_EQ(rejected[0].value, QStringLiteral("tcp://:4001"));
    EXPECT_TRUE(rejected[0].problem.contains(QStringLiteral("kein Host")));
    EXPECT_EQ(rejected[1].name, QStringLiteral("COM5"));
    EXPECT_TRUE(rejected[1].problem.contains(QStringLiteral("kein Port")));
    EXPECT_EQ(rejected[2].name, QStringLiteral("COM6"));
    EXPECT_TRUE(rejected[2].problem.contains(QStringLiteral("65535")));
    EXPECT_TRUE(rejectedNetworkPorts(std::nullopt).empty());
}
