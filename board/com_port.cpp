#include "board/com_port.h"

#include <utility>

#include <QFile>

#ifndef Q_OS_WIN
#include <poll.h>
#include <unistd.h>
#endif

namespace {

constexpr int sendGiveUpMs = 500;

} // namespace

ComPort::ComPort(QObject* parent) : QObject(parent) {
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // Nothing the board sends means anything to the program.
    connect(&port_, &QSerialPort::readyRead, this, [this] { port_.readAll(); });
    connect(&port_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onError(error); });
}

ComPort::~ComPort() = default;

void ComPort::setPresentPorts(std::vector<PortEntry> ports) {
    presentPorts_ = std::move(ports);
}

void ComPort::selectPortNumber(int number) {
    if (!Connected())
        portNumber_ = number;
}

QString ComPort::devicePath() const {
    return devicePathOfPortNumber(presentPorts_, portNumber_);
}

bool ComPort::Connected() const {
    return port_.isOpen() && !deviceGone_ && !hungUp();
}

bool ComPort::Connect() {
    if (Connected())
        return true;
    if (port_.isOpen()) { // lost: hung up, or its queued close has not run yet
        markLost();
        closeLostDevice();
    }
    port_.setPortName(devicePath());
    if (!port_.open(QIODevice::ReadWrite)) {
        reportOpenFailure();
        return false;
    }
    // A real board wants both lines on; a pseudo-terminal standing in for it refuses them.
    port_.setRequestToSend(true);
    port_.setDataTerminalReady(true);
    if (!port_.clear(QSerialPort::AllDirections)) {
        reportOpenFailure();
        port_.close();
        deviceGone_ = false;
        return false;
    }
    port_.clearError();
    lastOpenFailure_ = {};
    stalled_ = false;
    const bool back = std::exchange(lostDevice_, false);
    report(back ? PortEvent::Kind::Reopened : PortEvent::Kind::Opened);
    return true;
}

bool ComPort::SendString(const QByteArray& bytes) {
    if (!Connected())
        return false;
    const SendResult result = writeWithGiveUp(bytes);
    if (bytesWritten_ > 0)
        report(PortEvent::Kind::Written, bytes.left(bytesWritten_));
    if (result == SendResult::GaveUp)
        report(PortEvent::Kind::GaveUp);
    if (result == SendResult::DeviceGone) {
        closeLostDevice();
        markLost();
    }
    stalled_ = result == SendResult::GaveUp;
    return result == SendResult::Done;
}

void ComPort::setWatcher(PortWatcher watcher) {
    watcher_ = std::move(watcher);
}

QString ComPort::portName() const {
    return QStringLiteral("COM") + QString::number(portNumber_);
}

void ComPort::report(PortEvent::Kind kind, const QByteArray& bytes, const QString& detail) const {
    if (watcher_)
        watcher_(PortEvent{kind, portName(), devicePath(), bytes, detail});
}

void ComPort::reportOpenFailure() {
    lastOpenFailure_ = explainOpenFailure(devicePath(), port_.error(), port_.errorString(),
                                          inspectDeviceAccess(devicePath()));
    switch (lastOpenFailure_.kind) {
    case PortOpenFailureKind::NoDevice:
        report(PortEvent::Kind::Missing, {}, port_.errorString());
        break;
    case PortOpenFailureKind::InUse:
        report(PortEvent::Kind::Busy, {}, port_.errorString());
        break;
    case PortOpenFailureKind::NoPermission: // the text says which group to join
        report(PortEvent::Kind::OpenFailed, {}, lastOpenFailure_.text);
        break;
    default:
        report(PortEvent::Kind::OpenFailed, {}, port_.errorString());
        break;
    }
}

void ComPort::markLost() {
    if (!std::exchange(lostDevice_, true))
        report(PortEvent::Kind::Lost);
}

void ComPort::onError(QSerialPort::SerialPortError error) {
    // A device that hangs up makes reads return nothing; Qt reports that as a resource error
    // or as a read error depending on a stale errno, and repeats it at every turn of the
    // event loop until the port is closed.
    if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !Connected())
        return;
    deviceGone_ = true;
    markLost();
    // Qt reports this from inside its own reading; the port is closed once that has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (deviceGone_)
                closeLostDevice();
        },
        Qt::QueuedConnection);
}

void ComPort::closeLostDevice() {
    port_.close();
    deviceGone_ = false;
}

#ifdef Q_OS_WIN

bool ComPort::hungUp() const {
    return false; // Windows reports a vanished device through the port's errors
}

SendResult ComPort::writeWithGiveUp(const QByteArray& bytes) {
    port_.clearError();
    port_.write(bytes);
    while (port_.bytesToWrite() > 0) {
        if (port_.waitForBytesWritten(sendGiveUpMs))
            continue; // progress restarts the give-up time
        bytesWritten_ = bytes.size() - port_.bytesToWrite();
        if (port_.error() != QSerialPort::TimeoutError && port_.error() != QSerialPort::NoError)
            return SendResult::DeviceGone;
        port_.clear(QSerialPort::Output);
        return SendResult::GaveUp;
    }
    bytesWritten_ = bytes.size();
    return SendResult::Done;
}

#else

// Asked directly, so that a device that vanished while nothing was sent is noticed at the
// next poll whether or not the event loop has delivered Qt's error since.
bool ComPort::hungUp() const {
    if (!port_.isOpen())
        return false;
    pollfd device{static_cast<int>(port_.handle()), 0, 0};
    return ::poll(&device, 1, 0) > 0 && (device.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Written straight to the descriptor: Qt's own write buffer could drop the unwritten rest
// of a line only together with the driver's queue, which holds earlier lines.
SendResult ComPort::writeWithGiveUp(const QByteArray& bytes) {
    const SendOutcome outcome =
        ::writeWithGiveUp(static_cast<int>(port_.handle()), bytes, stalled_, sendGiveUpMs, ::write);
    bytesWritten_ = outcome.written;
    return outcome.result;
}

#endif
