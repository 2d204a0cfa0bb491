#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

#include "link/link_error.h"

class HostLookup;
class QTcpSocket;

/// A blocking TCP client for the user-interface thread: connect with a short time-out,
/// write a line, read up to the "#" that ends a reply with a per-wait time-out. The socket, the
/// unread input and the reply limit live in an I/O handler that survives disconnections and is
/// dropped only when an opening fails after its first checks.
/// Bounded against a misbehaving peer: a name lookup waits no longer than the connect, one
/// reply read no longer than replyTimeout in all, a vanished peer breaks the link within
/// seconds, and beyond the reply being read at most three read buffers (3 x readBufferBytes,
/// the socket's own and two in the input) of unread bytes are held; the rest waits in the
/// kernel, where flow control holds a flooding server back.
class TcpClient {
public:
    static constexpr qint64 defaultMaxLineLength = 16384;
    static constexpr qint64 readBufferBytes = 64 * 1024;
    /// The link's time-outs, as the README gives them ("Layout of the code").
    static constexpr int defaultConnectTimeoutMs = 250;
    static constexpr int defaultReadTimeoutMs = 1000;
    static constexpr int defaultReplyTimeoutMs = 5000;

    TcpClient();
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    QString host;
    std::uint16_t port = 0;
    int connectTimeout = defaultConnectTimeoutMs;
    int readTimeout = defaultReadTimeoutMs;
    /// All waits of one reply read together; then the read ends as a read time-out does.
    int replyTimeout = defaultReplyTimeoutMs;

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
    /// Bytes received and not yet read (for tests and diagnostics).
    qint64 bufferedBytes() const;

private:
    struct IOHandler;

    void ensureIOHandler();
    void shutSocket();
    void takeInArrived();

    std::unique_ptr<IOHandler> io_;
    std::unique_ptr<HostLookup> lookup_;
};
