#include "tools/boardview/board_listener.h"

#include <algorithm>
#include <utility>

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

#include "tools/boardview/timed_read.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

// A device server buffers little; the writer's own queue does the rest.
constexpr int receiveBufferBytes = 4096;

// Waiting for either the connection held or a new one, in slices: Qt waits on one socket.
constexpr int waitSliceMs = 10;

// A socket-level option on a descriptor, in the types each system's setsockopt takes.
template <typename Value> void setSocketOption(qintptr descriptor, int name, const Value& value) {
#ifdef Q_OS_WIN
    ::setsockopt(static_cast<SOCKET>(descriptor), SOL_SOCKET, name,
                 reinterpret_cast<const char*>(&value), sizeof value);
#else
    ::setsockopt(static_cast<int>(descriptor), SOL_SOCKET, name, &value, sizeof value);
#endif
}

// Set on the listening socket, so that every connection taken inherits it before its first
// byte (the window it announces depends on it).
void limitReceiveBuffer(qintptr descriptor) {
    setSocketOption(descriptor, SO_RCVBUF, receiveBufferBytes);
}

} // namespace

BoardListenerError::BoardListenerError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

BoardListener::BoardListener(const QString& address, quint16 port)
    : address_(address), port_(port) {
    const QHostAddress where(address_);
    if (where.isNull() || where.protocol() != QAbstractSocket::IPv4Protocol)
        throw BoardListenerError(QStringLiteral("\"%1\" ist keine IPv4-Adresse").arg(address_));
    listen();
}

BoardListener::~BoardListener() {
    dropConnection();
    refuseConnections();
}

QString BoardListener::url() const {
    return QStringLiteral("tcp://%1:%2").arg(address_).arg(port_);
}

void BoardListener::onArrival(std::function<void()> arrived) {
    arrived_ = std::move(arrived);
    watchServer();
    watchConnection();
}

// Queued, so that a signal Qt emits inside one of our own reads never runs a read within it.
void BoardListener::tellArrival() {
    if (arrived_ && server_)
        QMetaObject::invokeMethod(server_.get(), arrived_, Qt::QueuedConnection);
}

void BoardListener::watchServer() {
    if (arrived_ && server_)
        QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(),
                         [this] { tellArrival(); });
}

void BoardListener::watchConnection() {
    if (!arrived_ || !connection_)
        return;
    QObject::connect(connection_.get(), &QTcpSocket::readyRead, connection_.get(),
                     [this] { tellArrival(); });
    QObject::connect(connection_.get(), &QTcpSocket::disconnected, connection_.get(),
                     [this] { tellArrival(); });
}

void BoardListener::listen() {
    server_ = std::make_unique<QTcpServer>();
    server_->setProxy(QNetworkProxy::NoProxy);
    if (!server_->listen(QHostAddress(address_), port_)) {
        const QString why = server_->errorString();
        server_.reset();
        throw BoardListenerError(QStringLiteral("Lauschen auf %1:%2 nicht möglich: %3")
                                     .arg(address_)
                                     .arg(port_)
                                     .arg(why));
    }
    limitReceiveBuffer(server_->socketDescriptor());
    port_ = server_->serverPort();
    watchServer();
}

void BoardListener::acceptWaiting() {
    if (!server_)
        return;
    server_->waitForNewConnection(0);
    while (QTcpSocket* taken = server_->nextPendingConnection()) {
        if (connection_)
            drainConnection(kept_);
        taken->setParent(nullptr); // held here, beyond the server's life
        hold(std::unique_ptr<QTcpSocket>(taken));
        ++taken_;
    }
}

// The connection's own buffer stays as small as the system's: what nobody reads waits in the
// network and holds the writer back.
void BoardListener::hold(std::unique_ptr<QTcpSocket> connection) {
    connection->setReadBufferSize(receiveBufferBytes);
    connection_ = std::move(connection);
    watchConnection();
}

bool BoardListener::drainConnection(QByteArray& into) {
    for (;;) {
        into += connection_->readAll();
        if (!connection_->waitForReadyRead(0))
            break;
    }
    into += connection_->readAll();
    return connection_->state() == QAbstractSocket::ConnectedState;
}

QByteArray BoardListener::readAvailable() {
    acceptWaiting();
    QByteArray bytes = std::exchange(kept_, {});
    if (connection_ && !drainConnection(bytes))
        connection_.reset();
    return bytes;
}

// True as soon as the connection held has bytes or has ended, or a new connection waits.
bool BoardListener::waitForInput(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    do {
        const int slice = static_cast<int>(std::min<qint64>(waitSliceMs, deadline.remainingTime()));
        if (connection_) {
            if (connection_->bytesAvailable() > 0 || connection_->waitForReadyRead(slice) ||
                connection_->state() != QAbstractSocket::ConnectedState)
                return true;
        }
        if (server_ && (server_->hasPendingConnections() ||
                        server_->waitForNewConnection(connection_ ? 0 : slice)))
            return true;
        if (!connection_ && !server_)
            return false;
    } while (!deadline.hasExpired());
    return false;
}

// A wake-up without bytes may be a new connection coming in: only a closed one ends the read.
QByteArray BoardListener::readUntilQuiet(int quietMs, int limitMs) {
    return readUntilQuietWithin(
        quietMs, limitMs, [this] { return readAvailable(); },
        [this](int ms) { return waitForInput(ms); }, [this] { return connection_ == nullptr; });
}

QByteArray BoardListener::readBytes(qsizetype count, int limitMs) {
    return readCountWithin(
        count, limitMs, [this] { return readAvailable(); },
        [this](int ms) { return waitForInput(ms); });
}

qint64 BoardListener::sendToWriter(const QByteArray& bytes, int limitMs) {
    acceptWaiting();
    if (!connection_)
        return 0;
    connection_->write(bytes);
    const QDeadlineTimer deadline(limitMs);
    while (connection_->bytesToWrite() > 0 && !deadline.hasExpired() &&
           connection_->waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
    }
    return bytes.size() - connection_->bytesToWrite();
}

void BoardListener::dropConnection(bool reset) {
    if (!connection_)
        return;
    if (reset) {
        // No lingering: the close sends a reset, as a device server that crashes does.
        setSocketOption(connection_->socketDescriptor(), SO_LINGER, linger{1, 0});
    }
    connection_->abort();
    connection_.reset();
}

void BoardListener::refuseConnections() {
    if (!server_)
        return;
    server_->close();
    server_.reset();
}

void BoardListener::listenAgain() {
    if (!server_)
        listen();
}
