#include "board/network_port.h"

#include <utility>

#include <QTcpSocket>

#include "board/network_address.h"
#include "link/bounded_connect.h"
#include "link/host_lookup.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <poll.h>
#include <sys/socket.h>
#endif

namespace {

// A device server acknowledges at the TCP level whatever its board does: 10 s without an
// acknowledgement, of a line or of a probe while nothing is due, means it is gone. The system
// checks the bound only when it retransmits, at doubling distances (0.2, 0.6, 1.4, 3.0, 6.2,
// 12.6 s on a fast network): a bound of 6 s ends a dead connection at the first
// retransmission after it, within the 10 s on any network the board's cable can reach.
//
// The board takes about 1 kB a second. A send buffer of a few kB in the network, like a serial
// driver's queue, lets a stopped board show as one within a poll or two instead of after
// megabytes, and keeps what reaches it late to a few seconds. Nothing the device server sends
// means anything to the program; only a little of it is held.
const ConnectBounds boardConnect{
    .lookupTimeoutMs = NetworkPort::connectTimeoutMs,
    .connectTimeoutMs = NetworkPort::connectTimeoutMs,
    .ipv4Only = false,
    .readBufferBytes = 4096,
    .sendBufferBytes = 4096,
    .liveness = {
        .idleSeconds = 4, .probeIntervalSeconds = 2, .probeCount = 3, .unacknowledgedMs = 6000}};

} // namespace

NetworkPort::NetworkPort(GiveUpClock clock, QObject* parent)
    : DevicePort(std::move(clock), parent), lookup_(std::make_unique<HostLookup>()) {}

NetworkPort::~NetworkPort() = default;

void NetworkPort::deviceChosen() {
    retryAfter_ = {}; // another board: no earlier failure stands for it
}

bool NetworkPort::holdsDevice() const {
    return socket_ != nullptr;
}

bool NetworkPort::openDevice() {
    if (!retryAfter_.hasExpired()) {
        report(failureKind_, {}, failureDetail_); // as each line's opening would fail again
        return false;
    }
    return openConnection();
}

// A host that cannot be found fails like a missing device; a device server that refuses or
// does not answer in time like a port that cannot be opened, with the system's words.
bool NetworkPort::openConnection() {
    const NetworkAddressReading reading = readNetworkAddress(devicePath());
    if (!reading.address) {
        failOpening(PortEvent::Kind::Missing,
                    QStringLiteral("Für %1 ist kein Gerät eingetragen").arg(portName()));
        return false;
    }
    BoundedConnection opened =
        connectBounded(*lookup_, reading.address->host, reading.address->port, boardConnect);
    if (!opened.socket) {
        failOpening(opened.failure == ConnectFailure::NoConnection ? PortEvent::Kind::OpenFailed
                                                                   : PortEvent::Kind::Missing,
                    opened.reason);
        return false;
    }
    QTcpSocket* const socket = opened.socket.get();
    connect(socket, &QTcpSocket::readyRead, this, [socket] { socket->readAll(); });
    socket_ = std::move(opened.socket);
    return true;
}

void NetworkPort::failOpening(PortEvent::Kind kind, const QString& detail) {
    failureKind_ = kind;
    failureDetail_ = detail;
    retryAfter_.setRemainingTime(retryPauseMs);
    report(kind, {}, detail);
}

void NetworkPort::closeDevice() {
    if (!socket_)
        return;
    socket_->disconnect(this);
    socket_->abort();
    // Deleted later: a loss can be noticed from inside the socket's own signal.
    socket_.release()->deleteLater();
}

#ifdef Q_OS_WIN

// Asked directly, so that a close, a reset or a dead connection is noticed at the next poll
// whether or not the event loop has run since.
bool NetworkPort::hungUp() const {
    if (socket_->state() != QAbstractSocket::ConnectedState)
        return true;
    WSAPOLLFD connection{static_cast<SOCKET>(socket_->socketDescriptor()), POLLRDNORM, 0};
    return WSAPoll(&connection, 1, 0) > 0 && (connection.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Written straight to the connection, beside the socket's own queue, as on Linux: a line that
// gives up loses its unwritten rest instead of reaching the board late.
SendOutcome NetworkPort::writeLine(const QByteArray& bytes, bool stalled) {
    return writeWithGiveUp(bytes, stalled, sendGiveUpMs,
                           socketTaker(socket_->socketDescriptor(), giveUpClock()), giveUpClock());
}

#else

// Asked directly, so that a close, a reset or a dead connection is noticed at the next poll
// whether or not the event loop has run since.
bool NetworkPort::hungUp() const {
    if (socket_->state() != QAbstractSocket::ConnectedState)
        return true;
    pollfd connection{static_cast<int>(socket_->socketDescriptor()), POLLRDHUP, 0};
    return connection.fd < 0 || (::poll(&connection, 1, 0) > 0 &&
                                 (connection.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)));
}

namespace {

ssize_t sendWithoutSignal(int descriptor, const void* bytes, size_t count) {
    // A connection the device server closed must fail the write, not end the program.
    return ::send(descriptor, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

// Written straight to the connection, as on the serial port: a line that gives up loses its
// unwritten rest instead of reaching the board late, ahead of the lines after it.
SendOutcome NetworkPort::writeLine(const QByteArray& bytes, bool stalled) {
    return writeWithGiveUp(bytes, stalled, sendGiveUpMs,
                           descriptorTaker(static_cast<int>(socket_->socketDescriptor()),
                                           sendWithoutSignal, giveUpClock()),
                           giveUpClock());
}

#endif
