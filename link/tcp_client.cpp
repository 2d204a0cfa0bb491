#include "link/tcp_client.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QDeadlineTimer>
#include <QTcpSocket>

#include "link/bounded_connect.h"
#include "link/frame_reader.h"
#include "link/host_lookup.h"

struct TcpClient::IOHandler {
    std::unique_ptr<QTcpSocket> socket;
    FrameReader input{defaultMaxLineLength}; // received, unread bytes and the reply limit
    bool open = false;                       // a socket is held and not shut
    bool closedGracefully = false;           // marked closed by CloseGracefully
    bool peerClosed = false;                 // the stream ended or broke while reading
};

TcpClient::TcpClient() : lookup_(std::make_unique<HostLookup>()) {}
TcpClient::~TcpClient() = default;

void TcpClient::ensureIOHandler() {
    if (!io_)
        io_ = std::make_unique<IOHandler>();
}

qint64 TcpClient::MaxLineLength() const {
    return io_ ? io_->input.limit() : defaultMaxLineLength;
}

void TcpClient::setMaxLineLength(qint64 limit) {
    ensureIOHandler();
    io_->input.setLimit(limit);
}

qint64 TcpClient::bufferedBytes() const {
    return io_ ? io_->input.bufferedBytes() : 0;
}

void TcpClient::Connect() {
    if (Connected())
        throw LinkError(QStringLiteral("Die Verbindung ist bereits offen"));
    if (host.isEmpty())
        throw LinkError(QStringLiteral("Kein Host angegeben"));
    if (port == 0)
        throw LinkError(QStringLiteral("Kein Port angegeben"));
    ensureIOHandler();
    try {
        BoundedConnection opened = connectBounded(*lookup_, host, port,
                                                  {.lookupTimeoutMs = connectTimeout,
                                                   .connectTimeoutMs = connectTimeout,
                                                   .readBufferBytes = readBufferBytes,
                                                   .liveness = LivenessTimes{}});
        if (opened.failure == ConnectFailure::NoConnection)
            throw LinkError(QStringLiteral("Keine Verbindung zu %1:%2 (%3)")
                                .arg(host)
                                .arg(port)
                                .arg(opened.reason));
        if (!opened.socket)
            throw LinkError(opened.reason);
        io_->socket = std::move(opened.socket);
        io_->input.clear();
        io_->open = true;
        io_->closedGracefully = false;
        io_->peerClosed = false;
    } catch (...) {
        io_.reset();
        throw;
    }
    if (OnConnected)
        OnConnected();
}

void TcpClient::shutSocket() {
    if (io_ && io_->socket)
        io_->socket->abort();
    if (io_)
        io_->open = false;
}

void TcpClient::takeInArrived() {
    QTcpSocket& socket = *io_->socket;
    // waitForReadyRead(0) is what lets the socket notice a close that has arrived. A full
    // buffer stops taking in: a server that sends unasked must wait in the kernel.
    while (io_->input.bufferedBytes() < readBufferBytes) {
        io_->input.append(socket.readAll());
        if (socket.state() != QAbstractSocket::ConnectedState || !socket.waitForReadyRead(0))
            break;
    }
    if (socket.state() != QAbstractSocket::ConnectedState) {
        io_->input.append(socket.readAll()); // what came with the close
        io_->peerClosed = true;
    }
}

bool TcpClient::Connected() {
    if (!io_ || !io_->open)
        return false;
    if (io_->closedGracefully || io_->peerClosed) {
        shutSocket();
        return false;
    }
    takeInArrived();
    if (io_->peerClosed) {
        shutSocket();
        return false;
    }
    return true;
}

void TcpClient::WriteLn(const QByteArray& line) {
    if (!io_ || !io_->open || io_->closedGracefully || io_->peerClosed)
        throw LinkError(QStringLiteral("Die Verbindung ist geschlossen"));
    QTcpSocket& socket = *io_->socket;
    const QByteArray bytes = line + "\r\n";
    if (socket.write(bytes) != bytes.size()) {
        const QString reason = socket.errorString();
        shutSocket();
        throw LinkError(QStringLiteral("Senden fehlgeschlagen (%1)").arg(reason));
    }
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(readTimeout)) {
            const QString reason = socket.errorString();
            shutSocket();
            throw LinkError(QStringLiteral("Senden fehlgeschlagen (%1)").arg(reason));
        }
    }
}

QByteArray TcpClient::ReadLn() {
    if (!io_)
        throw LinkError(QStringLiteral("Die Verbindung ist geschlossen"));
    // However the bytes trickle in, the window must get its turn again.
    const QDeadlineTimer replyDeadline(replyTimeout);
    for (;;) {
        if (std::optional<QByteArray> reply = io_->input.takeFrame())
            return *std::move(reply);
        if (!io_->open || io_->closedGracefully || io_->peerClosed)
            throw LinkError(QStringLiteral("Die Verbindung wurde geschlossen"));
        if (replyDeadline.hasExpired())
            return {}; // as a read time-out: the buffered bytes stay

        QTcpSocket& socket = *io_->socket;
        QByteArray arrived = socket.readAll();
        const int wait =
            static_cast<int>(std::min<qint64>(readTimeout, replyDeadline.remainingTime()));
        if (arrived.isEmpty() && socket.state() == QAbstractSocket::ConnectedState &&
            socket.waitForReadyRead(wait))
            arrived = socket.readAll();
        if (!arrived.isEmpty()) {
            io_->input.append(arrived);
            continue;
        }
        if (socket.state() != QAbstractSocket::ConnectedState) {
            io_->peerClosed = true; // the next pass fails, after the buffer was searched
            continue;
        }
        return {}; // the read time-out: no error, the buffered bytes stay
    }
}

void TcpClient::clearInput() {
    if (io_)
        io_->input.clear();
}

void TcpClient::CloseGracefully() {
    if (io_)
        io_->closedGracefully = true;
}

void TcpClient::Disconnect() {
    Connected(); // notices a close by the peer or a graceful mark, and shuts without the event
    if (!io_ || !io_->open)
        return;
    shutSocket();
    if (OnDisconnected)
        OnDisconnected();
}
