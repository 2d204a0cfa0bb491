#include "board/com_port.h"

#include <utility>

#include <QDeadlineTimer>

#ifndef Q_OS_WIN
#include <cerrno>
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
    return port_.isOpen() && !deviceGone_;
}

bool ComPort::Connect() {
    if (Connected())
        return true;
    if (port_.isOpen())
        closeLostDevice(); // its queued close has not run yet
    port_.setPortName(devicePath());
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    // A real board wants both lines on; a pseudo-terminal standing in for it refuses them.
    port_.setRequestToSend(true);
    port_.setDataTerminalReady(true);
    if (!port_.clear(QSerialPort::AllDirections)) {
        port_.close();
        deviceGone_ = false;
        return false;
    }
    port_.clearError();
    if (lostDevice_) {
        lostDevice_ = false;
        reopenedAfterLoss_ = true;
    }
    return true;
}

void ComPort::SendString(const QByteArray& bytes) {
    if (!Connected())
        return;
    if (writeWithGiveUp(bytes) == SendResult::DeviceGone)
        closeLostDevice();
}

bool ComPort::takeReopenedAfterLoss() {
    return std::exchange(reopenedAfterLoss_, false);
}

void ComPort::onError(QSerialPort::SerialPortError error) {
    // A device that hangs up makes reads return nothing; Qt reports that as a resource error
    // or as a read error depending on a stale errno, and repeats it at every turn of the
    // event loop until the port is closed.
    if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !Connected())
        return;
    deviceGone_ = true;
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
    lostDevice_ = true;
}

#ifdef Q_OS_WIN

ComPort::SendResult ComPort::writeWithGiveUp(const QByteArray& bytes) {
    port_.clearError();
    port_.write(bytes);
    while (port_.bytesToWrite() > 0) {
        if (port_.waitForBytesWritten(sendGiveUpMs))
            continue; // progress restarts the give-up time
        if (port_.error() != QSerialPort::TimeoutError && port_.error() != QSerialPort::NoError)
            return SendResult::DeviceGone;
        port_.clear(QSerialPort::Output);
        return SendResult::GaveUp;
    }
    return SendResult::Done;
}

#else

// Written straight to the descriptor: Qt's own write buffer could drop the unwritten rest
// of a line only together with the driver's queue, which holds earlier lines.
ComPort::SendResult ComPort::writeWithGiveUp(const QByteArray& bytes) {
    const int descriptor = static_cast<int>(port_.handle());
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    QDeadlineTimer giveUp(sendGiveUpMs);
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, static_cast<std::size_t>(left));
        if (written > 0) {
            next += written;
            left -= written;
            giveUp.setRemainingTime(sendGiveUpMs);
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            return SendResult::DeviceGone;
        if (giveUp.hasExpired())
            return SendResult::GaveUp;
        pollfd room{descriptor, POLLOUT, 0};
        if (::poll(&room, 1, static_cast<int>(giveUp.remainingTime())) > 0 &&
            (room.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(room.revents & POLLOUT))
            return SendResult::DeviceGone;
    }
    return SendResult::Done;
}

#endif
