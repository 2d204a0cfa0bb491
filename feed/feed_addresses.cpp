/*
 * Builds the overlay links for a listen address. A specific address gives one link; a wildcard one
 * is expanded to the machine's addresses of its family, sorted into network and loopback lists
 * that are joined at the end.
 */
#include "feed/feed_addresses.h"

namespace {

QString overlayAddress(const QString& host, quint16 port) {
    // A URL needs brackets around an IPv6 host, or its colons would run into the port's: "::1"
    // becomes "[::1]".
    const QString shown = host.contains(u':') ? u'[' + host + u']' : host;
    return QStringLiteral("http://%1:%2/overlay").arg(shown).arg(port);
}

// Addresses a browser on another computer can open: no link-local IPv6 address, which would
// need the interface's zone in the address.
bool reachable(const QHostAddress& address, QAbstractSocket::NetworkLayerProtocol family) {
    return address.protocol() == family && !address.isLinkLocal() && !address.isMulticast();
}

} // namespace

QStringList feedAddresses(const QString& listenAddress, quint16 port,
                          const QList<QHostAddress>& machineAddresses) {
    const QHostAddress listening(listenAddress);
    const bool anyIPv4 = listening == QHostAddress(QHostAddress::AnyIPv4);
    const bool anyIPv6 = listening == QHostAddress(QHostAddress::AnyIPv6);
    // A host name such as "localhost" parses to a null address, matches neither wildcard and is
    // named as given.
    if (!anyIPv4 && !anyIPv6)
        return {overlayAddress(listenAddress, port)};
    const auto family = anyIPv4 ? QAbstractSocket::IPv4Protocol : QAbstractSocket::IPv6Protocol;
    QStringList network;
    QStringList loopback;
    for (const QHostAddress& address : machineAddresses) {
        if (!reachable(address, family))
            continue;
        (address.isLoopback() ? loopback : network)
            .append(overlayAddress(address.toString(), port));
    }
    network.removeDuplicates();
    loopback.removeDuplicates();
    // Even with no machine addresses at all, the list thus has one entry.
    if (loopback.isEmpty())
        loopback.append(
            overlayAddress(anyIPv4 ? QStringLiteral("127.0.0.1") : QStringLiteral("::1"), port));
    return network + loopback;
}
