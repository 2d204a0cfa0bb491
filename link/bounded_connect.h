#pragma once

#include <memory>

#include <QString>
#include <QtGlobal>

#include "link/socket_liveness.h"

class HostLookup;
class QTcpSocket;

/// What a bounded connect may wait for and what the connection gets once it is open.
struct ConnectBounds {
    /// The longest wait for the name lookup; a lookup that outlasts it serves a later attempt.
    int lookupTimeoutMs = 250;
    /// The longest wait for the connection itself.
    int connectTimeoutMs = 250;
    /// A host given as an IPv6 address is refused instead of connected to.
    bool ipv4Only = true;
    /// The most unread input the socket holds; what comes beyond it waits in the kernel.
    qint64 readBufferBytes = 0;
    /// The system's send buffer for the connection; 0 leaves the system's default.
    int sendBufferBytes = 0;
    /// How soon the system gives up a peer that stops acknowledging.
    LivenessTimes liveness;
};

/// Why a bounded connect failed.
enum class ConnectFailure {
    None,
    NotIPv4,        ///< an IPv6 address where only IPv4 is taken
    NameUnfinished, ///< the lookup did not answer within its bound
    NameUnknown,    ///< the name has no IPv4 address
    NoConnection,   ///< refused, unreachable or not answered within the connect bound
};

/// A bounded connect's result: the open socket, or the failure and what happened, in German
/// for the host, in the system's words for the connection.
struct BoundedConnection {
    std::unique_ptr<QTcpSocket> socket;
    ConnectFailure failure = ConnectFailure::None;
    QString reason;
};

/// Connects to host:port without a proxy and waits at most the lookup bound, then the connect
/// bound: it runs on the user-interface thread, which a silent name server or a dead address
/// must not hold. The open socket gets the bounds' read-buffer cap, send buffer and dead-link
/// detection.
BoundedConnection connectBounded(HostLookup& lookup, const QString& host, quint16 port,
                                 const ConnectBounds& bounds);
