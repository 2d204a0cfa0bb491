#include "link/tcp_client.h"

#include <algorithm>
#include <chrono>

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>

#include "link/host_lookup.h"
#include "link/socket_liveness.h"

struct TcpClient::IOHandler {
    std::unique_ptr<QTcpSocket> socket;
    QByteArray input;
    qint64 maxLineLength = DefaultMaxLineLength;
    bool open = false;             // a socket is held and not shut
    bool closedGracefully = false; // marked closed by CloseGracefully
    bool peerClosed = false;       // the stream ended or broke while reading
};

LinkError::LinkError(const QString& message) : std::runtime_error(message.toStdString()) {}

LineLengthError::LineLengthError(qint64 limit)
    : LinkError(QStringLiteral("Die Antwort des Servers ist länger als %1 Bytes").arg(limit)) {}

namespace {

QHostAddress ipv4Literal(const QString& host) {
    QHostAddress literal;
    if (!literal.setAddress(host))
        return {};
    if (literal.protocol() != QAbstractSocket::IPv4Protocol)
        throw LinkError(QStringLiteral("%1 ist keine IPv4-Adresse").arg(host));
    return literal;
}

} // namespace

TcpClient::TcpClient() : lookup_(std::make_unique<HostLookup>()) {}
TcpClient::~TcpClient() = default;

QHostAddress TcpClient::resolveIPv4() {
    if (const QHostAddress literal = ipv4Literal(Host); !literal.isNull())
        return literal;
    // A silent name server must not hold the window: the lookup gets the connect's time, and
    // one that is still running serves the next attempt.
    const HostLookupResult found =
        lookup_->Resolve(Host, std::chrono::milliseconds(ConnectTimeout));
    if (found.outcome == LookupOutcome::Unfinished)
        throw LinkError(QStringLiteral("Der Host %1 wurde nicht rechtzeitig gefunden").arg(Host));
    if (found.outcome == LookupOutcome::Unknown)
        throw LinkError(QStringLiteral("Der Host %1 wurde nicht gefunden").arg(Host));
    return found.address;
}

void TcpClient::ensureIOHandler() {
    if (!io_)
        io_ = std::make_unique<IOHandler>();
}

bool TcpClient::HasIOHandler() const {
    return io_ != nullptr;
}

qint64 TcpClient::MaxLineLength() const {
    return io_ ? io_->maxLineLength : DefaultMaxLineLength;
}

void TcpClient::SetMaxLineLength(qint64 limit) {
    ensureIOHandler();
    io_->maxLineLength = limit;
}

qint64 TcpClient::BufferedBytes() const {
    return io_ ? io_->input.size() : 0;
}

void TcpClient::Connect() {
    if (Connected())
        throw LinkError(QStringLiteral("Die Verbindung ist bereits offen"));
    if (Host.isEmpty())
        throw LinkError(QStringLiteral("Kein Host angegeben"));
    if (Port == 0)
        throw LinkError(QStringLiteral("Kein Port angegeben"));
    ensureIOHandler();
    try {
        const QHostAddress address = resolveIPv4();
        auto socket = std::make_unique<QTcpSocket>();
        socket->setProxy(QNetworkProxy::NoProxy);
        socket->setReadBufferSize(ReadBufferBytes);
        socket->connectToHost(address, Port);
        if (!socket->waitForConnected(ConnectTimeout)) {
            const QString reason = socket->errorString();
            socket->abort();
            throw LinkError(
                QStringLiteral("Keine Verbindung zu %1:%2 (%3)").arg(Host).arg(Port).arg(reason));
        }
        WatchForDeadLink(socket->socketDescriptor());
        io_->socket = std::move(socket);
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
    while (io_->input.size() < ReadBufferBytes) {
        io_->input += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState || !socket.waitForReadyRead(0))
            break;
    }
    if (socket.state() != QAbstractSocket::ConnectedState) {
        io_->input += socket.readAll(); // what came with the close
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
        if (!socket.waitForBytesWritten(ReadTimeout)) {
            const QString reason = socket.errorString();
            shutSocket();
            throw LinkError(QStringLiteral("Senden fehlgeschlagen (%1)").arg(reason));
        }
    }
}

QByteArray TcpClient::ReadLn(char terminator) {
    if (!io_)
        throw LinkError(QStringLiteral("Die Verbindung ist geschlossen"));
    // However the bytes trickle in, the window must get its turn again.
    const QDeadlineTimer replyDeadline(ReplyTimeout);
    qsizetype searched = 0; // the input before this holds no terminator
    for (;;) {
        const qint64 limit = io_->maxLineLength;
        const qsizetype at = io_->input.indexOf(terminator, searched);
        searched = io_->input.size();
        if ((at >= 0 && at > limit) || (at < 0 && io_->input.size() > limit))
            throw LineLengthError(limit);
        if (at >= 0) {
            QByteArray reply = io_->input.left(at);
            io_->input.remove(0, at + 1);
            return reply;
        }
        if (!io_->open || io_->closedGracefully || io_->peerClosed)
            throw LinkError(QStringLiteral("Die Verbindung wurde geschlossen"));
        if (replyDeadline.hasExpired())
            return {}; // as a read time-out: the buffered bytes stay

        QTcpSocket& socket = *io_->socket;
        QByteArray arrived = socket.readAll();
        const int wait =
            static_cast<int>(std::min<qint64>(ReadTimeout, replyDeadline.remainingTime()));
        if (arrived.isEmpty() && socket.state() == QAbstractSocket::ConnectedState &&
            socket.waitForReadyRead(wait))
            arrived = socket.readAll();
        if (!arrived.isEmpty()) {
            io_->input += arrived;
            continue;
        }
        if (socket.state() != QAbstractSocket::ConnectedState) {
            io_->peerClosed = true; // the next pass fails, after the buffer was searched
            continue;
        }
        return {}; // the read time-out: no error, the buffered bytes stay
    }
}

void TcpClient::ClearInput() {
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
