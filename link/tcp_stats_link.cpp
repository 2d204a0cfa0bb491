/*
 * Forwards the StatsLink interface to one owned TcpClient. Connect copies the address and both
 * timeouts into the client before opening it, and the client's events come back through the
 * handlers set in the constructor.
 */
#include "link/tcp_stats_link.h"

#include "link/server_link.h"

TcpStatsLink::TcpStatsLink() {
    // The handler looks at OnConnected when the event fires, so a callback assigned after
    // construction is still called and an unset one is skipped.
    client_.OnConnected = [this] {
        if (OnConnected)
            OnConnected();
    };
    client_.OnDisconnected = [this] {
        if (OnDisconnected)
            OnDisconnected();
    };
}

void TcpStatsLink::Connect(const LinkAddress& address) {
    client_.host = address.host;
    client_.port = address.port;
    client_.connectTimeout = address.connectTimeoutMs;
    client_.readTimeout = address.readTimeoutMs;
    client_.Connect();
}

bool TcpStatsLink::Connected() {
    return client_.Connected();
}

QString TcpStatsLink::ExchangeMessage(const QString& message) {
    // The leading :: picks the free function; without it the name would find this one-argument
    // member.
    return ::ExchangeMessage(client_, message);
}

void TcpStatsLink::CloseLink() {
    ::CloseLink(client_);
}

void TcpStatsLink::dropLink() {
    client_.CloseGracefully();
    client_.Disconnect(); // a connection marked closed is shut without the disconnected event
}

qint64 TcpStatsLink::maxLineLength() const {
    return client_.MaxLineLength();
}

void TcpStatsLink::setMaxLineLength(qint64 limit) {
    client_.setMaxLineLength(limit);
}

qint64 TcpStatsLink::bufferedBytes() const {
    return client_.bufferedBytes();
}
