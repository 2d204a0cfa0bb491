#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

#include "link/link_error.h"

class QTcpSocket;

/// A blocking TCP client for the user-interface thread: connect with a short time-out,
/// write a line, read up to the "#" that ends a reply with a per-wait time-out. The socket, the
/// unread input and the reply limit live in an I/O handler that survives disconnections and is
/// dropped only when an opening fails after its first checks.
class TcpClient {
public:
    static constexpr qint64 defaultMaxLineLength = 16384;

    TcpClient();
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    QString host;
    std::uint16_t port = 0;
    int connectTimeout = 250;
    int readTimeout = 1000;

    /// Raised inside Connect once the connection is open.
    std::function<void()> OnConnected;
    /// Raised inside Disconnect while the connection is still open.
    std::function<void()> OnDisconnected;

    /// Opens the connection (IPv4). Throws LinkError on any failure.
    void Connect();
    /// Takes in arrived bytes without waiting; false once the peer closed or the link broke.
    bool Connected();
    /// Writes the bytes and CR LF; returns when all are sent.
    void WriteLn(const QByteArray& line);
    /// Reads up to the "#" that ends a reply; the empty result means the read time-out struck.
    QByteArray ReadLn();
    /// Discards every received, unread byte.
    void clearInput();
    /// Marks the connection closed; the next test or disconnect shuts it without the event.
    void CloseGracefully();
    /// Shuts the connection; raises OnDisconnected only when it was still open.
    void Disconnect();

    qint64 MaxLineLength() const;
    /// Creates the I/O handler when there is none, as setting the property does.
    void setMaxLineLength(qint64 limit);

private:
    struct IOHandler;

    void ensureIOHandler();
    void shutSocket();
    void takeInArrived();

    std::unique_ptr<IOHandler> io_;
};
