#pragma once

#include <optional>
#include <ostream>

#include <QString>

/// A board behind a serial device server in raw TCP mode: where to connect.
struct NetworkAddress {
    QString host;
    quint16 port = 0;

    bool operator==(const NetworkAddress&) const = default;
};

void PrintTo(const NetworkAddress& address, std::ostream* os);

/// A "tcp://HOST:PORT" value read: the address, or in German why it cannot be one.
struct NetworkAddressReading {
    std::optional<NetworkAddress> address;
    QString problem;
};

/// True for a port value that names a network board ("tcp://", letter case not counting),
/// whether or not the rest is well formed.
bool isNetworkPortValue(const QString& value);

/// Reads "tcp://HOST:PORT" (an IPv6 address in brackets); the port must be 1..65535 and the
/// host must not be empty.
NetworkAddressReading readNetworkAddress(const QString& value);
