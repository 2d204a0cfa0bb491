/*
 * Opens a TCP connection in two waits with separate bounds: first the name lookup, then the
 * connect. A host that is already an address skips the lookup. Every failure returns at once
 * without a socket, so a caller holding one knows it is connected.
 */
#include "link/bounded_connect.h"

#include <chrono>
#include <utility>

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>

#include "link/host_lookup.h"

namespace {

BoundedConnection failed(ConnectFailure failure, const QString& reason) {
    return {nullptr, failure, reason};
}

} // namespace

BoundedConnection connectBounded(HostLookup& lookup, const QString& host, quint16 port,
                                 const ConnectBounds& bounds) {
    QHostAddress address;
    if (address.setAddress(host)) {
        // Only a literal needs this check: "::1" parses as an address and is refused here, while
        // the lookup yields IPv4.
        if (bounds.ipv4Only && address.protocol() != QAbstractSocket::IPv4Protocol)
            return failed(ConnectFailure::NotIPv4,
                          QStringLiteral("%1 ist keine IPv4-Adresse").arg(host));
    } else {
        const HostLookupResult found =
            lookup.resolve(host, std::chrono::milliseconds(bounds.lookupTimeoutMs));
        if (found.outcome == LookupOutcome::Unfinished)
            return failed(ConnectFailure::NameUnfinished,
                          QStringLiteral("Der Host %1 wurde nicht rechtzeitig gefunden").arg(host));
        if (found.outcome == LookupOutcome::Unknown)
            return failed(ConnectFailure::NameUnknown,
                          QStringLiteral("Der Host %1 wurde nicht gefunden").arg(host));
        address = found.address;
    }
    auto socket = std::make_unique<QTcpSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(bounds.readBufferBytes);
    socket->connectToHost(address, port);
    if (!socket->waitForConnected(bounds.connectTimeoutMs)) {
        // Copied before abort(), so that the text describes the failed connect.
        const QString reason = socket->errorString();
        socket->abort();
        return failed(ConnectFailure::NoConnection, reason);
    }
    // Needs the descriptor of the connected socket. The result is dropped because a refused option
    // leaves the connection usable.
    watchForDeadLink(socket->socketDescriptor(), bounds.liveness);
    if (bounds.sendBufferBytes > 0)
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption,
                                bounds.sendBufferBytes);
    return {std::move(socket), ConnectFailure::None, {}};
}
