#include "board/network_port.h"

#include <chrono>
#include <utility>

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>

#include "board/network_address.h"
#include "link/host_lookup.h"
#include "link/socket_liveness.h"

#ifndef Q_OS_WIN
#include <poll.h>
#include <sys/socket.h>
#endif

namespace {

constexpr int sendGiveUpMs = 500;

// A device server acknowledges at the TCP level whatever its board does: 10 s without an
// acknowledgement, of a line or of a probe while nothing is due, means it is gone. The system
// checks the bound only when it retransmits, at doubling distances (0.2, 0.6, 1.4, 3.0, 6.2,
// 12.6 s on a fast network): a bound of 6 s ends a dead connection at the first
// retransmission after it, within the 10 s on any network the board's cable can reach.
const LivenessTimes boardLiveness{
    .idleSeconds = 4, .probeIntervalSeconds = 2, .probeCount = 3, .unacknowledgedMs = 6000};

// The board takes about 1 kB a second. A queue of a few kB in the network, like a serial
// driver's, lets a stopped board show as one within a poll or two instead of after
// megabytes, and keeps what reaches it late to a few seconds.
constexpr int sendBufferBytes = 4096;

// Nothing the device server sends means anything to the program; only a little is held.
constexpr qint64 readBufferBytes = 4096;

} // namespace

NetworkPort::NetworkPort(QObject* parent)
    : QObject(parent), lookup_(std::make_unique<HostLookup>()) {}

NetworkPort::~NetworkPort() = default;

void NetworkPort::setPresentPorts(std::vector<PortEntry> ports) {
    const QString before = devicePath();
    presentPorts_ = std::move(ports);
    if (devicePath() != before)
        retryAfter_ = {}; // another board: no earlier failure stands for it
}

void NetworkPort::selectPortNumber(int number) {
    if (Connected())
        return;
    const QString before = devicePath();
    portNumber_ = number;
    if (devicePath() != before)
        retryAfter_ = {};
}

QString NetworkPort::devicePath() const {
    return devicePathOfPortNumber(presentPorts_, portNumber_);
}

QString NetworkPort::portName() const {
    return QStringLiteral("COM") + QString::number(portNumber_);
}

void NetworkPort::setWatcher(PortWatcher watcher) {
    watcher_ = std::move(watcher);
}

bool NetworkPort::Connected() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState && !hungUp();
}

bool NetworkPort::Connect() {
    if (Connected())
        return true;
    if (socket_) { // closed, reset or dead since the last use
        markLost();
        dropConnection();
    }
    if (!retryAfter_.hasExpired()) {
        report(failureKind_, {}, failureDetail_); // as each line's opening would fail again
        return false;
    }
    if (!openConnection())
        return false;
    stalled_ = false;
    const bool back = std::exchange(lostDevice_, false);
    report(back ? PortEvent::Kind::Reopened : PortEvent::Kind::Opened);
    return true;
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
    const NetworkAddress& target = *reading.address;
    QHostAddress address;
    if (!address.setAddress(target.host)) {
        // A silent name server must not hold the window: the lookup gets the connect's time,
        // and one still running serves the next attempt.
        const HostLookupResult found =
            lookup_->resolve(target.host, std::chrono::milliseconds(connectTimeoutMs));
        if (found.outcome != LookupOutcome::Found) {
            failOpening(PortEvent::Kind::Missing,
                        found.outcome == LookupOutcome::Unfinished
                            ? QStringLiteral("Der Host %1 wurde nicht rechtzeitig gefunden")
                                  .arg(target.host)
                            : QStringLiteral("Der Host %1 wurde nicht gefunden").arg(target.host));
            return false;
        }
        address = found.address;
    }
    auto socket = std::make_unique<QTcpSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(readBufferBytes);
    socket->connectToHost(address, target.port);
    if (!socket->waitForConnected(connectTimeoutMs)) {
        const QString reason = socket->errorString();
        socket->abort();
        failOpening(PortEvent::Kind::OpenFailed, reason);
        return false;
    }
    watchForDeadLink(socket->socketDescriptor(), boardLiveness);
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, sendBufferBytes);
    QTcpSocket* const opened = socket.get();
    connect(opened, &QTcpSocket::readyRead, this, [opened] { opened->readAll(); });
    socket_ = std::move(socket);
    return true;
}

void NetworkPort::failOpening(PortEvent::Kind kind, const QString& detail) {
    failureKind_ = kind;
    failureDetail_ = detail;
    retryAfter_.setRemainingTime(retryPauseMs);
    report(kind, {}, detail);
}

bool NetworkPort::SendString(const QByteArray& bytes) {
    if (!Connected())
        return false;
    const SendResult result = writeWithGiveUp(bytes);
    if (bytesWritten_ > 0)
        report(PortEvent::Kind::Written, bytes.left(bytesWritten_));
    if (result == SendResult::GaveUp)
        report(PortEvent::Kind::GaveUp);
    if (result == SendResult::DeviceGone) {
        markLost();
        dropConnection();
    }
    stalled_ = result == SendResult::GaveUp;
    return result == SendResult::Done;
}

void NetworkPort::dropConnection() {
    if (!socket_)
        return;
    socket_->disconnect(this);
    socket_->abort();
    // Deleted later: a loss can be noticed from inside the socket's own signal.
    socket_.release()->deleteLater();
}

void NetworkPort::markLost() {
    if (!std::exchange(lostDevice_, true))
        report(PortEvent::Kind::Lost);
}

void NetworkPort::report(PortEvent::Kind kind, const QByteArray& bytes,
                         const QString& detail) const {
    if (watcher_)
        watcher_(PortEvent{kind, portName(), devicePath(), bytes, detail});
}

#ifdef Q_OS_WIN

bool NetworkPort::hungUp() const {
    return false; // Windows reports a closed or broken connection through the socket's state
}

SendResult NetworkPort::writeWithGiveUp(const QByteArray& bytes) {
    if (stalled_ && socket_->bytesToWrite() > 0)
        return SendResult::GaveUp;
    socket_->write(bytes);
    bytesWritten_ = bytes.size();
    while (socket_->bytesToWrite() > 0) {
        if (socket_->waitForBytesWritten(sendGiveUpMs))
            continue; // progress restarts the give-up time
        if (socket_->state() != QAbstractSocket::ConnectedState)
            return SendResult::DeviceGone;
        return SendResult::GaveUp;
    }
    return SendResult::Done;
}

#else

// Asked directly, so that a close, a reset or a dead connection is noticed at the next poll
// whether or not the event loop has run since.
bool NetworkPort::hungUp() const {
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
SendResult NetworkPort::writeWithGiveUp(const QByteArray& bytes) {
    const SendOutcome outcome = ::writeWithGiveUp(static_cast<int>(socket_->socketDescriptor()),
                                                  bytes, stalled_, sendGiveUpMs, sendWithoutSignal);
    bytesWritten_ = outcome.written;
    return outcome.result;
}

#endif
