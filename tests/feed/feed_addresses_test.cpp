/*
 * Checks which overlay URLs feedAddresses gives for a listening address and a port. The machine's
 * own addresses are passed in as a list, so the result does not depend on where the test runs.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QStringList>

#include "feed/feed_addresses.h"

// Where the log and the tooltip tell the operator to open the overlay: a wildcard address is
// no address a browser opens, so the machine's own addresses are named in its place.

namespace {

QList<QHostAddress> machine(const QStringList& addresses) {
    QList<QHostAddress> list;
    for (const QString& address : addresses)
        list.append(QHostAddress(address));
    return list;
}

TEST(FeedAddresses, NameTheMachinesOwnAddressesForAWildcardAndAnyOtherAsItIs) {
    const QList<QHostAddress> own =
        machine({QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.20"), QStringLiteral("::1"),
                 QStringLiteral("fe80::1%2"), QStringLiteral("2001:db8::20"),
                 QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.20")});
    // Each wildcard gives addresses of its own family, otherwise in the order of the list. IPv6
    // hosts stand in brackets, which a URL needs to tell their colons from the port's.
    const struct {
        const char* listening;
        QStringList expected;
    } cases[] = {
        {"0.0.0.0",
         {QStringLiteral("http://192.168.1.20:8080/overlay"),
          QStringLiteral("http://10.0.0.5:8080/overlay"),
          QStringLiteral("http://127.0.0.1:8080/overlay")}},
        {"::",
         {QStringLiteral("http://[2001:db8::20]:8080/overlay"),
          QStringLiteral("http://[::1]:8080/overlay")}},
        {"127.0.0.1", {QStringLiteral("http://127.0.0.1:8080/overlay")}},
        {"192.168.1.20", {QStringLiteral("http://192.168.1.20:8080/overlay")}},
        {"::1", {QStringLiteral("http://[::1]:8080/overlay")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(feedAddresses(QString::fromLatin1(c.listening), 8080, own), c.expected)
            << c.listening;
}

TEST(FeedAddresses, AMachineWithoutANetworkIsReachedAtItsLoopback) {
    EXPECT_EQ(feedAddresses(QStringLiteral("0.0.0.0"), 80, {}),
              QStringList{QStringLiteral("http://127.0.0.1:80/overlay")});
    // An IPv4 address does not help the IPv6 wildcard, so loopback is the answer although the list
    // is not empty.
    EXPECT_EQ(feedAddresses(QStringLiteral("::"), 80, machine({QStringLiteral("10.1.1.1")})),
              QStringList{QStringLiteral("http://[::1]:80/overlay")});
}

} // namespace
