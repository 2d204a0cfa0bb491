#include "tools/boardview/board_listener.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/boardview/timed_read.h"

namespace {

// A device server buffers little; the writer's own queue does the rest.
constexpr int receiveBufferBytes = 4096;

QString systemText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void setNonBlocking(int descriptor) {
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

} // namespace

BoardListenerError::BoardListenerError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

BoardListener::BoardListener(const QString& address, quint16 port)
    : address_(address), port_(port) {
    listen();
}

BoardListener::~BoardListener() {
    dropConnection();
    refuseConnections();
}

QString BoardListener::url() const {
    return QStringLiteral("tcp://%1:%2").arg(address_).arg(port_);
}

void BoardListener::listen() {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port_);
    if (::inet_pton(AF_INET, address_.toLatin1().constData(), &where.sin_addr) != 1)
        throw BoardListenerError(QStringLiteral("\"%1\" ist keine IPv4-Adresse").arg(address_));
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0)
        throw BoardListenerError(systemText());
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Set before listening, so that every connection taken inherits it.
    ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener_, 4) != 0) {
        const QString why = systemText();
        refuseConnections();
        throw BoardListenerError(QStringLiteral("Lauschen auf %1:%2 nicht möglich: %3")
                                     .arg(address_)
                                     .arg(port_)
                                     .arg(why));
    }
    socklen_t length = sizeof where;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length);
    port_ = ntohs(where.sin_port);
}

void BoardListener::acceptWaiting() {
    if (listener_ < 0)
        return;
    for (;;) {
        const int taken = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (taken < 0)
            return;
        setNonBlocking(taken);
        if (connection_ >= 0) {
            drainConnection(kept_);
            ::close(connection_);
        }
        connection_ = taken;
        ++taken_;
    }
}

bool BoardListener::drainConnection(QByteArray& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(connection_, buffer, sizeof buffer, 0);
        if (got > 0) {
            into.append(buffer, got);
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        return false; // closed by the writer, or broken
    }
}

QByteArray BoardListener::readAvailable() {
    acceptWaiting();
    QByteArray bytes = std::exchange(kept_, {});
    if (connection_ >= 0 && !drainConnection(bytes)) {
        ::close(connection_);
        connection_ = -1;
    }
    return bytes;
}

bool BoardListener::waitForInput(int timeoutMs) const {
    pollfd watch[2] = {{connection_, POLLIN, 0}, {listener_, POLLIN, 0}};
    return ::poll(watch, 2, timeoutMs) > 0;
}

// A wake-up without bytes may be a new connection coming in: only a closed one ends the read.
QByteArray BoardListener::readUntilQuiet(int quietMs, int limitMs) {
    return readUntilQuietWithin(
        quietMs, limitMs, [this] { return readAvailable(); },
        [this](int ms) { return waitForInput(ms); }, [this] { return connection_ < 0; });
}

QByteArray BoardListener::readBytes(qsizetype count, int limitMs) {
    return readCountWithin(
        count, limitMs, [this] { return readAvailable(); },
        [this](int ms) { return waitForInput(ms); });
}

void BoardListener::dropConnection(bool reset) {
    if (connection_ < 0)
        return;
    if (reset) {
        const linger abort{1, 0};
        ::setsockopt(connection_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    ::close(connection_);
    connection_ = -1;
}

void BoardListener::refuseConnections() {
    if (listener_ < 0)
        return;
    ::close(listener_);
    listener_ = -1;
}

void BoardListener::listenAgain() {
    if (listener_ < 0)
        listen();
}
